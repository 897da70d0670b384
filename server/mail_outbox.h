#pragma once
// Outgoing mail. There is no mail server to talk to, so each message becomes one text file in
// the outbox folder; an SMTP sender can take its place behind `Mailer`.
#include <QString>

namespace vtn::server {

struct Mail {
    QString to;
    QString subject;
    QString body;
};

class Mailer {
public:
    virtual ~Mailer() = default;
    virtual bool send(const Mail& mail) = 0;
};

class OutboxMailer : public Mailer {
public:
    explicit OutboxMailer(QString folder);
    // Writes the message atomically (readers never see half a file), readable by us only.
    bool send(const Mail& mail) override;

private:
    QString folder_;
};

// "someone@example.com" -> "s***@example.com", for log lines.
QString maskAddress(const QString& address);

}  // namespace vtn::server
