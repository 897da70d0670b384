/*
 * Implements the account side of the server on top of Database: registration, sign-in with a
 * per-address failure count and lockout, bearer tokens, profile reads that renew tokens, and
 * one-time mailed codes for e-mail verification and password reset. Tokens and codes are stored
 * only as digests, while the raw value goes back in the answer or out in the mail. Writes that
 * must agree run inside one Transaction, and rejections are thrown as Refusal with an HTTP-style
 * status. Codes follow a fixed order: newCode stores one, mailCode sends it, and spendCode must
 * succeed before the change it guards is made.
 */
#include "accounts.h"

#include "refusal.h"
#include "secrets.h"

#include <QRegularExpression>

#include <algorithm>

namespace vtn::server {

namespace {

constexpr int kMaxCodeTries = 5;
constexpr int kMaxCodesPerHour = 5;
constexpr qint64 kHourMs = 3600 * 1000;
// Failures allowed before any lockout; lockoutMs returns 0 below this count.
constexpr int kFreeLoginFailures = 5;
// Both the longest lockout and the span after which an old failure count starts over at 1.
constexpr qint64 kFailureWindowMs = 15 * 60 * 1000;

const char* const kPasswordRule =
    "Invalid Password | Valid values include a-z,A-Z,0-9 or [](){}.!#&@";

QString normalisedEmail(const std::string& text) {
    return QString::fromStdString(text).trimmed().toLower();
}

// The editor judges passwords after trimming, and its reset form sends the typed text untrimmed:
// surrounding white space is never part of a password.
std::string trimmedPassword(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// After five failures in a row, each further attempt waits twice as long: 30 s up to 15 min.
qint64 lockoutMs(int failures) {
    // Worked values: 4 failures give 0; 5 give 30000 ms; 6 give 60000; 9 give 480000; 10 give
    // 960000, capped to 900000. Doublings stop at 5, so a larger count cannot overflow the shift.
    if (failures < kFreeLoginFailures) return 0;
    const int doublings = std::min(failures - kFreeLoginFailures, 5);
    return std::min<qint64>(30'000LL << doublings, kFailureWindowMs);
}

enum class CodeCheck { Match, Wrong, Expired, TooManyTries };

// CodeCheck::Wrong has no case of its own and falls to the default 400 answer.
[[noreturn]] void refuseCode(CodeCheck check) {
    switch (check) {
        case CodeCheck::Expired:
            throw Refusal(400, "The code has expired, please request a new one");
        case CodeCheck::TooManyTries:
            throw Refusal(429, "Too many wrong codes, please request a new one");
        default:
            throw Refusal(400, "The code is not correct");
    }
}

}  // namespace

bool isValidPassword(const std::string& password) {
    // Checks the already-trimmed text: 5 to 20 characters, each from the listed set. Any other
    // character, including a space inside the password, fails.
    static const QRegularExpression rule(R"(^[a-zA-Z0-9{}()\[\].!#&@]{5,20}$)");
    return rule.match(QString::fromStdString(password)).hasMatch();
}

bool isValidEmail(const QString& email) {
    static const QRegularExpression shape(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)");
    return email.size() <= 254 && shape.match(email).hasMatch();
}

QString checkedName(const std::string& text, const char* what) {
    const QString name = QString::fromStdString(text).trimmed();
    if (name.isEmpty()) throw Refusal(400, std::string(what) + " cannot be empty");
    // Length is counted in code points through toUcs4, so a character outside the BMP counts once
    // and not as two UTF-16 units.
    if (name.toUcs4().size() > 200) throw Refusal(400, std::string(what) + " is too long");
    // Tab and newline are below 0x20, so a name containing them is refused and not trimmed away.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            throw Refusal(400, std::string(what) + " contains control characters");
    return name;
}

Accounts::Accounts(Database& db, const Settings& settings, Mailer& mailer)
    : db_(db),
      settings_(settings),
      mailer_(mailer),
      dummyHash_(secrets::hashPassword(secrets::randomHex(16))) {}

// Only the digest of the token is stored; the raw value is returned once to the caller. The caller
// must already hold a Transaction. Each issue also prunes this user's expired tokens, so that
// user's rows do not pile up.
std::string Accounts::issueToken(QSqlDatabase& db, const QString& uid, qint64 now) {
    const std::string token = secrets::randomHex(32);
    Statement(db,
              "INSERT INTO tokens (token_hash, uid, created, expires) "
              "VALUES (:hash, :uid, :created, :expires)")
        .bind(":hash", QString::fromStdString(secrets::digest(token)))
        .bind(":uid", uid)
        .bind(":created", now)
        .bind(":expires", now + settings_.tokenLifetimeMs)
        .run();
    Statement(db, "DELETE FROM tokens WHERE uid = :uid AND expires <= :now")
        .bind(":uid", uid)
        .bind(":now", now)
        .run();
    return token;
}

// Columns are read by position, so the SELECT list and the indexes below must change together. A
// null current_project becomes JSON null, not an empty string.
Json Accounts::userRecord(QSqlDatabase& db, const QString& uid, const std::string& token) {
    Statement q(db,
                "SELECT uid, display_name, email, photo_url, signup_via, creation, modified, "
                "disabled, email_verified, current_project FROM users WHERE uid = :uid");
    q.bind(":uid", uid).run();
    if (!q.next()) throw Refusal(401, "Account not found");
    Json user;
    user["uid"] = q.value(0).toString().toStdString();
    user["displayName"] = q.value(1).toString().toStdString();
    user["email"] = q.value(2).toString().toStdString();
    user["photoURL"] = q.value(3).toString().toStdString();
    user["signupVia"] = q.value(4).toString().toStdString();
    user["token"] = token;
    user["creation"] = q.value(5).toLongLong();
    user["modified"] = q.value(6).toLongLong();
    user["disabled"] = q.value(7).toBool();
    user["emailVerified"] = q.value(8).toBool();
    if (q.value(9).isNull())
        user["currentProject"] = nullptr;
    else
        user["currentProject"] = q.value(9).toString().toStdString();
    return user;
}

Json Accounts::registerUser(const std::string& displayName, const std::string& emailText,
                            const std::string& passwordText,
                            const std::optional<std::string>& confirmText) {
    // The confirmation is trimmed the same way, so it is compared with the password in the form
    // that gets stored.
    const std::string password = trimmedPassword(passwordText);
    const std::optional<std::string> confirm =
        confirmText ? std::optional(trimmedPassword(*confirmText)) : std::nullopt;
    // Checks run in this order, and only the first failing one is reported: name, then email
    // shape, then password rule, then confirmation.
    const QString name = checkedName(displayName, "Name");
    const QString email = normalisedEmail(emailText);
    if (!isValidEmail(email)) throw Refusal(400, "Please provide a valid email address");
    if (!isValidPassword(password)) throw Refusal(400, kPasswordRule);
    if (confirm && *confirm != password) throw Refusal(400, "Passwords do not Match");

    // The hash is computed before the transaction opens, so the SQLite writer lock taken by
    // Transaction is not held during it.
    const std::string hash = secrets::hashPassword(password);
    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    const QString uid = QString::fromStdString(secrets::randomHex(16));
    // Used inside the transaction and again in the catch block. The second call runs after tx has
    // rolled back, because tx goes out of scope when the try block exits.
    auto exists = [&] {
        Statement q(db, "SELECT 1 FROM users WHERE email = :email");
        q.bind(":email", email).run();
        return q.next();
    };
    std::string token;
    try {
        Transaction tx(db_, db);
        // A Refusal thrown here leaves tx uncommitted, so its destructor rolls the transaction
        // back.
        if (exists()) throw Refusal(409, "An account with this email already exists");
        Statement(db,
                  "INSERT INTO users (uid, email, display_name, password_hash, photo_url, "
                  "signup_via, email_verified, disabled, current_project, project_clock, "
                  "creation, modified) VALUES (:uid, :email, :name, :hash, '', 'email', FALSE, "
                  "FALSE, NULL, 0, :creation, :modified)")
            .bind(":uid", uid)
            .bind(":email", email)
            .bind(":name", name)
            .bind(":hash", QString::fromStdString(hash))
            .bind(":creation", now)
            .bind(":modified", now)
            .run();
        token = issueToken(db, uid, now);
        tx.commit();
    } catch (const DatabaseError&) {
        // Two registrations of one address at once: the unique index stopped the second.
        if (exists()) throw Refusal(409, "An account with this email already exists");
        // Any other database error propagates unchanged.
        throw;
    }
    // Read after commit on the same connection, so the record reflects the stored row.
    return userRecord(db, uid, token);
}

Json Accounts::login(const std::string& emailText, const std::string& passwordText) {
    const QString email = normalisedEmail(emailText);
    const std::string password = trimmedPassword(passwordText);
    QSqlDatabase db = db_.connection();
    // Phase one counts the attempt and commits before anything about the account is read. A wrong
    // password therefore stays counted, and the answer for an unknown address goes through the
    // same steps.
    const qint64 now = nowMs();
    {
        // Every attempt is counted as a failure before the password is checked (a success clears
        // the count), and the count is read and raised in one transaction: guesses sent all at
        // once cannot pass the check together. PostgreSQL needs the row lock for that; SQLite
        // has one writer at a time anyway.
        Transaction tx(db_, db);
        // Creates a zero row on the first attempt, so the FOR UPDATE below always has a row to
        // lock.
        Statement(db,
                  "INSERT INTO login_failures (email, failures, last_failure) "
                  "VALUES (:email, 0, 0) ON CONFLICT (email) DO NOTHING")
            .bind(":email", email)
            .run();
        Statement q(db, db_.isSqlite() ? QStringLiteral("SELECT failures, last_failure FROM "
                                                        "login_failures WHERE email = :email")
                                       : QStringLiteral("SELECT failures, last_failure FROM "
                                                        "login_failures WHERE email = :email "
                                                        "FOR UPDATE"));
        q.bind(":email", email).run();
        if (q.next()) {
            const int failures = q.value(0).toInt();
            const qint64 last = q.value(1).toLongLong();
            // A fresh row has failures 0 and last 0, so it always passes. With 6 failures and the
            // last one 40 s ago, the lockout is 60000 ms, so the attempt is refused. The refusal
            // throws before the update, so tx rolls back and a locked-out attempt neither raises
            // the count nor moves last_failure.
            if (now - last < lockoutMs(failures))
                throw Refusal(429, "Too many failed attempts, please try again later");
        }
        // If the last failure is older than 15 minutes, the count restarts at 1 instead of
        // growing. For example, 7 failures with the last one 20 minutes ago become 1.
        Statement(db,
                  "UPDATE login_failures SET failures = CASE WHEN last_failure < :windowStart "
                  "THEN 1 ELSE failures + 1 END, last_failure = :now WHERE email = :email")
            .bind(":windowStart", now - kFailureWindowMs)
            .bind(":now", now)
            .bind(":email", email)
            .run();
        tx.commit();
    }
    QString uid;
    std::string hash = dummyHash_;
    bool disabled = false;
    {
        Statement q(db, "SELECT uid, password_hash, disabled FROM users WHERE email = :email");
        q.bind(":email", email).run();
        if (q.next()) {
            uid = q.value(0).toString();
            hash = q.value(1).toString().toStdString();
            disabled = q.value(2).toBool();
        }
    }
    // verifyPassword runs before the uid test, so unknown addresses pay for a verification against
    // dummyHash_ too.
    const bool passwordOk = secrets::verifyPassword(hash, password) && !uid.isEmpty();
    if (!passwordOk) throw Refusal(401, "Invalid email or password");  // already counted
    // Being disabled is only revealed to a caller who gave the right password.
    if (disabled) throw Refusal(403, "This account is disabled");
    // The new hash is computed before the second transaction opens. The rehash, the clearing of
    // the failure count and the new token all commit together.
    const bool rehash = secrets::needsRehash(hash);
    const std::string newHash = rehash ? secrets::hashPassword(password) : std::string();
    Transaction tx(db_, db);
    Statement(db, "DELETE FROM login_failures WHERE email = :email").bind(":email", email).run();
    if (rehash)
        Statement(db, "UPDATE users SET password_hash = :hash WHERE uid = :uid")
            .bind(":hash", QString::fromStdString(newHash))
            .bind(":uid", uid)
            .run();
    const std::string token = issueToken(db, uid, now);
    tx.commit();
    return userRecord(db, uid, token);
}

Session Accounts::authenticate(const std::string* token) {
    // A missing or empty token asks the user to sign in. A malformed one gets the same message as
    // an unknown or expired one, so the format check tells nothing more.
    if (!token || token->empty()) throw Refusal(401, "Please sign in");
    if (token->size() != 64 || !std::all_of(token->begin(), token->end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        throw Refusal(401, "Your session has expired, please sign in again");
    QSqlDatabase db = db_.connection();
    Statement q(db,
                "SELECT t.uid, t.created, u.display_name, u.disabled FROM tokens t "
                "JOIN users u ON u.uid = t.uid WHERE t.token_hash = :hash AND t.expires > :now");
    // Matches on the digest and only among unexpired tokens. The join also fetches the owner's
    // disabled flag, so a disabled account is refused on every request.
    q.bind(":hash", QString::fromStdString(secrets::digest(*token))).bind(":now", nowMs()).run();
    if (!q.next()) throw Refusal(401, "Your session has expired, please sign in again");
    if (q.value(3).toBool()) throw Refusal(403, "This account is disabled");
    // Keeps the token as presented and its creation time; profile uses both to decide on renewal.
    return Session{q.value(0).toString(), q.value(2).toString(), *token, q.value(1).toLongLong()};
}

Json Accounts::profile(const Session& session) {
    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    // Reading the profile is how the client renews its token: past half its life, it gets a
    // fresh one. The old one stays valid until it expires, so requests in flight still pass.
    if (now - session.tokenCreated > settings_.tokenLifetimeMs / 2) {
        Transaction tx(db_, db);
        const std::string token = issueToken(db, session.uid, now);
        tx.commit();
        return userRecord(db, session.uid, token);
    }
    return userRecord(db, session.uid, session.token);
}

void Accounts::rename(const Session& session, const std::string& displayName) {
    const QString name = checkedName(displayName, "Name");
    QSqlDatabase db = db_.connection();
    // The statement reports no error when no row has this uid.
    Statement(db, "UPDATE users SET display_name = :name, modified = :now WHERE uid = :uid")
        .bind(":name", name)
        .bind(":now", nowMs())
        .bind(":uid", session.uid)
        .run();
}

std::optional<std::string> Accounts::newCode(const QString& purpose, const QString& uid) {
    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    Transaction tx(db_, db);
    // If there is no row, or its window began an hour or more ago, a new window starts now with
    // zero sends. Otherwise the stored window and count carry on.
    qint64 windowStart = now;
    int sends = 0;
    {
        Statement q(db, "SELECT window_start, sends FROM codes WHERE purpose = :p AND uid = :uid");
        q.bind(":p", purpose).bind(":uid", uid).run();
        if (q.next() && now - q.value(0).toLongLong() < kHourMs) {
            windowStart = q.value(0).toLongLong();
            sends = q.value(1).toInt();
        }
    }
    // With 5 sends inside the current hour, no code is made and nothing is written; tx rolls back.
    if (sends >= kMaxCodesPerHour) return std::nullopt;
    const std::string code = secrets::randomCode();
    // The upsert replaces any earlier code for this purpose and uid and resets tries to 0, so only
    // the newest code can be spent. The digest covers purpose and uid, so a code cannot be spent
    // for another purpose or account.
    Statement(db,
              "INSERT INTO codes (purpose, uid, code_hash, expires, tries, window_start, sends) "
              "VALUES (:p, :uid, :hash, :expires, 0, :window, :sends) "
              "ON CONFLICT (purpose, uid) DO UPDATE SET code_hash = excluded.code_hash, "
              "expires = excluded.expires, tries = 0, window_start = excluded.window_start, "
              "sends = excluded.sends")
        .bind(":p", purpose)
        .bind(":uid", uid)
        .bind(":hash", QString::fromStdString(secrets::digest(purpose.toStdString() + ":" +
                                                              uid.toStdString() + ":" + code)))
        .bind(":expires", now + settings_.codeLifetimeMs)
        .bind(":window", windowStart)
        .bind(":sends", sends + 1)
        .run();
    tx.commit();
    return code;
}

bool Accounts::spendCode(const QString& purpose, const QString& uid, const std::string& codeText) {
    // The offered text is trimmed and upper-cased before hashing, so the digest matches only if
    // the stored code was hashed in the same form.
    const std::string code = QString::fromStdString(codeText).trimmed().toUpper().toStdString();
    const std::string offered =
        secrets::digest(purpose.toStdString() + ":" + uid.toStdString() + ":" + code);
    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    Transaction tx(db_, db);
    std::string stored;
    {
        Statement q(
            db, "SELECT code_hash, expires, tries FROM codes WHERE purpose = :p AND uid = :uid");
        q.bind(":p", purpose).bind(":uid", uid).run();
        // A missing row, an expired code and a used code, whose expires is set to 0, all get the
        // same Expired answer.
        if (!q.next() || q.value(1).toLongLong() <= now) refuseCode(CodeCheck::Expired);
        // Once 5 tries are recorded, even the right code is refused until a new one is requested.
        if (q.value(2).toInt() >= kMaxCodeTries) refuseCode(CodeCheck::TooManyTries);
        stored = q.value(0).toString().toStdString();
    }
    // The try is counted and committed whether or not the code matches.
    Statement(db, "UPDATE codes SET tries = tries + 1 WHERE purpose = :p AND uid = :uid")
        .bind(":p", purpose)
        .bind(":uid", uid)
        .run();
    // The digests are compared through secrets::sameDigest and not with ==.
    const bool match = secrets::sameDigest(offered, stored);
    if (match)  // used up; the row stays to keep counting mails sent this hour
        Statement(db, "UPDATE codes SET expires = 0 WHERE purpose = :p AND uid = :uid")
            .bind(":p", purpose)
            .bind(":uid", uid)
            .run();
    // The commit keeps the tries increment even when match is false.
    tx.commit();
    return match;
}

void Accounts::mailCode(const QString& to, const QString& subject, const QString& intro,
                        const std::string& code) {
    // The stated lifetime is in whole minutes with a floor of 1. For example, 600000 ms reads as
    // 10, and 30000 ms would give 0 but reads as 1.
    const Mail mail{to, subject,
                    intro + "\n\n    Code: " + QString::fromStdString(code) +
                        QStringLiteral("\n\nThe code is valid for %1 minutes.\n")
                            .arg(std::max<qint64>(1, settings_.codeLifetimeMs / 60000))};
    // By this point the code is already stored and counted as sent, so a failed send still uses up
    // one of the hour's sends.
    if (!mailer_.send(mail)) throw Refusal(500, "The mail could not be sent, please try again");
}

void Accounts::sendVerificationCode(const Session& session) {
    QString email;
    {
        QSqlDatabase db = db_.connection();
        Statement q(db, "SELECT email, email_verified FROM users WHERE uid = :uid");
        q.bind(":uid", session.uid).run();
        if (!q.next()) throw Refusal(401, "Account not found");
        if (q.value(1).toBool()) throw Refusal(409, "Your email is already verified");
        email = q.value(0).toString();
    }
    const auto code = newCode("verify", session.uid);
    if (!code) throw Refusal(429, "Too many codes requested, please try again later");
    mailCode(email, "Vectrine: verify your email",
             "Hi " + session.displayName + ",\n\nEnter this code in Vectrine to verify your email.",
             *code);
}

void Accounts::confirmEmail(const Session& session, const std::string& code) {
    // spendCode itself throws for expired or over-tried codes; a plain mismatch is reported here
    // as a wrong code.
    if (!spendCode("verify", session.uid, code)) refuseCode(CodeCheck::Wrong);
    QSqlDatabase db = db_.connection();
    Statement(db, "UPDATE users SET email_verified = TRUE, modified = :now WHERE uid = :uid")
        .bind(":now", nowMs())
        .bind(":uid", session.uid)
        .run();
}

void Accounts::requestPasswordReset(const std::string& emailText) {
    const QString email = normalisedEmail(emailText);
    // Only the shape of the address is refused openly. An unknown address and a rate-limited
    // request both return quietly.
    if (!isValidEmail(email)) throw Refusal(400, "Please provide a valid email address");
    QString uid;
    {
        QSqlDatabase db = db_.connection();
        Statement q(db, "SELECT uid FROM users WHERE email = :email");
        q.bind(":email", email).run();
        if (!q.next()) return;  // same answer as for a known address
        uid = q.value(0).toString();
    }
    const auto code = newCode("reset", uid);
    if (!code) return;  // rate-limited quietly: the answer must not tell accounts apart
    mailCode(email, "Vectrine: password reset code",
             "Enter this code in Vectrine to choose a new password. If you did not ask for it, "
             "you can ignore this mail.",
             *code);
}

void Accounts::resetPassword(const std::string& emailText, const std::string& code,
                             const std::string& newPasswordText) {
    const std::string newPassword = trimmedPassword(newPasswordText);
    // The new password is checked before any lookup, so a bad password is refused the same way for
    // every address.
    if (!isValidPassword(newPassword)) throw Refusal(400, kPasswordRule);
    const QString email = normalisedEmail(emailText);
    QSqlDatabase db = db_.connection();
    QString uid;
    {
        Statement q(db, "SELECT uid FROM users WHERE email = :email");
        q.bind(":email", email).run();
        // An unknown address gets the same refusal as a wrong code.
        if (!q.next()) refuseCode(CodeCheck::Wrong);  // as for a wrong code
        uid = q.value(0).toString();
    }
    // The code is spent, and its try committed, in its own transaction before the password
    // changes.
    if (!spendCode("reset", uid, code)) refuseCode(CodeCheck::Wrong);
    const std::string hash = secrets::hashPassword(newPassword);
    Transaction tx(db_, db);
    // The code came by mail, so the address is proven; every old session ends.
    Statement(db,
              "UPDATE users SET password_hash = :hash, email_verified = TRUE, modified = :now "
              "WHERE uid = :uid")
        .bind(":hash", QString::fromStdString(hash))
        .bind(":now", nowMs())
        .bind(":uid", uid)
        .run();
    // Deleting every token signs out all sessions. Clearing login_failures lifts any lockout on
    // the address.
    Statement(db, "DELETE FROM tokens WHERE uid = :uid").bind(":uid", uid).run();
    Statement(db, "DELETE FROM login_failures WHERE email = :email").bind(":email", email).run();
    tx.commit();
}

}  // namespace vtn::server
