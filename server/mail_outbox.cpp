/*
 * Delivers mail by writing each message as a text file in a folder, and masks addresses for log
 * lines.
 */
#include "mail_outbox.h"

#include "database.h"
#include "secrets.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace vtn::server {

OutboxMailer::OutboxMailer(QString folder) : folder_(std::move(folder)) {}

bool OutboxMailer::send(const Mail& mail) {
    if (!QDir().mkpath(folder_)) return false;
    // Millisecond time plus random hex keeps the names of messages written in the same millisecond
    // apart.
    const QString name =
        QStringLiteral("%1-%2.txt").arg(nowMs()).arg(QString::fromStdString(secrets::randomHex(6)));
    QSaveFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString text = "To: " + mail.to + "\nSubject: " + mail.subject + "\n\n" + mail.body;
    file.write(text.toUtf8());
    // Without a successful commit nothing appears in the folder, and the caller gets false.
    if (!file.commit()) return false;
    // The log names the message, never its content: the code stays in the file.
    std::printf("mail to %s (%s) written to outbox/%s\n", qPrintable(maskAddress(mail.to)),
                qPrintable(mail.subject), qPrintable(name));
    std::fflush(stdout);
    return true;
}

QString maskAddress(const QString& address) {
    const int at = address.indexOf('@');
    // at is -1 without an @ and 0 when the address starts with one; both give *** alone. a@b gives
    // a***@b.
    if (at <= 0) return "***";
    return address.left(1) + "***" + address.mid(at);
}

}  // namespace vtn::server
