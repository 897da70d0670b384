/*
 * Starts the built cloud service as a child process on a loopback port with a fresh temporary data
 * directory, waits for it to print its listening URL, and stores either that URL in base_ or a
 * reason in error_. The finished handler overwrites error_ whenever the process ends, so error()
 * also explains a later stop. The destructor stops the process, first politely and then by force.
 * latestCode reads the mail files the service writes into the same data directory.
 */
#include "cloud_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vtn::test {

CloudProcess::CloudProcess(const QStringList& extraArgs) {
    const QString program = QStringLiteral(VECTRINE_BIN_DIR "/vectrine-cloud");
    if (!QFileInfo::exists(program)) {
        error_ = program + QStringLiteral(" is not built");
        return;
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before start, so an exit during the startup wait is reported too.
    QObject::connect(&process_, &QProcess::finished, [this](int code, QProcess::ExitStatus how) {
        error_ = how == QProcess::CrashExit
                     ? QStringLiteral("vectrine-cloud crashed")
                     : QStringLiteral("vectrine-cloud ended with exit code %1").arg(code);
    });
    // Port 0: the service picks a free loopback port and names it on its first line.
    process_.start(program, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                        QStringLiteral("--data"), data_.path()} +
                                extraArgs);
    // The capture keeps any path after the port, so base_ can hold a full URL such as one ending
    // in /webRequest.
    const QRegularExpression ready(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+\\S*)"));
    QByteArray seen;
    // Only keeps a broken service from hanging the suite.
    QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        // A line may already be buffered, so only wait when none is. After a 500 ms wait the loop
        // rechecks the deadline and the process state.
        if (!process_.canReadLine() && !process_.waitForReadyRead(500)) continue;
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine();
            seen += line;
            const auto m = ready.match(QString::fromUtf8(line));
            if (m.hasMatch()) {
                base_ = m.captured(1);
                return;
            }
        }
    }
    // Reached when the deadline passes or the process ends without a ready line; everything read
    // so far is included.
    error_ = QStringLiteral("vectrine-cloud did not start: ") + QString::fromUtf8(seen);
}

CloudProcess::~CloudProcess() {
    // Nothing to stop if the binary was missing or the process already ended.
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(30'000)) {
        process_.kill();
        process_.waitForFinished(30'000);
    }
}

QString CloudProcess::latestCode(const QString& email) const {
    QDir outbox(QDir(data_.path()).filePath(QStringLiteral("outbox")));
    // Names start with the time in milliseconds: newest last.
    QStringList names = outbox.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    const QRegularExpression code(QStringLiteral("Code: (\\S+)"));
    // Walking the sorted names backwards means the first match is the newest mail.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        QFile file(outbox.filePath(*it));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.startsWith(QStringLiteral("To: ") + email + QLatin1Char('\n'))) continue;
        const auto m = code.match(text);
        if (m.hasMatch()) return m.captured(1);
    }
    return {};
}

}  // namespace vtn::test
