#pragma once
// The real cloud service, started from the build on a free loopback port for one test suite.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vtn::test {

class CloudProcess {
public:
    explicit CloudProcess(const QStringList& extraArgs = {});
    ~CloudProcess();

    bool running() const { return process_.state() == QProcess::Running && !base_.isEmpty(); }
    // Why it is not running.
    const QString& error() const { return error_; }
    // "http://127.0.0.1:PORT/webRequest"
    const QString& base() const { return base_; }
    // The code of the newest mail to `email` in the service's outbox; empty when none.
    QString latestCode(const QString& email) const;

private:
    QTemporaryDir data_;
    QProcess process_;
    QString base_;
    QString error_;
};

}  // namespace vtn::test
