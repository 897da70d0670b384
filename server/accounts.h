#pragma once
// Accounts, sign-in tokens and e-mail codes.
#include "database.h"
#include "mail_outbox.h"
#include "settings.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vtn::server {

using Json = nlohmann::ordered_json;

// The account a valid token belongs to.
struct Session {
    QString uid;
    QString displayName;
    std::string token;  // as presented, for answers that carry the user record
    qint64 tokenCreated = 0;
};

bool isValidPassword(const std::string& password);
bool isValidEmail(const QString& email);
// Names: 1 to 200 characters after trimming, no control characters. Returns the trimmed name
// or throws a Refusal.
QString checkedName(const std::string& text, const char* what);

class Accounts {
public:
    Accounts(Database& db, const Settings& settings, Mailer& mailer);

    // Each returns the account record ("user") with a token, or throws a Refusal.
    Json registerUser(const std::string& displayName, const std::string& email,
                      const std::string& password, const std::optional<std::string>& confirm);
    Json login(const std::string& email, const std::string& password);
    Json profile(const Session& session);

    // Throws a Refusal for a missing, unknown or expired token.
    Session authenticate(const std::string* token);

    void rename(const Session& session, const std::string& displayName);
    void sendVerificationCode(const Session& session);
    void confirmEmail(const Session& session, const std::string& code);
    // Answers the same whether or not the address has an account.
    void requestPasswordReset(const std::string& email);
    void resetPassword(const std::string& email, const std::string& code,
                       const std::string& newPassword);

private:
    std::string issueToken(QSqlDatabase& db, const QString& uid, qint64 now);
    Json userRecord(QSqlDatabase& db, const QString& uid, const std::string& token);
    // Makes a fresh code for (purpose, uid) unless too many were sent lately; returns it.
    std::optional<std::string> newCode(const QString& purpose, const QString& uid);
    // Spends one try of the stored code; true when it matches (the code is then used up).
    bool spendCode(const QString& purpose, const QString& uid, const std::string& code);
    void mailCode(const QString& to, const QString& subject, const QString& intro,
                  const std::string& code);

    Database& db_;
    const Settings& settings_;
    Mailer& mailer_;
    std::string dummyHash_;  // verified against for unknown addresses, so timing tells nothing
};

}  // namespace vtn::server
