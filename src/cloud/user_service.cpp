/*
 * Runs the account's cloud operations over Qt networking and keeps the signed-in user, the
 * live-backup switch and the last backup in memory. Each operation builds a body or query and
 * calls send, which starts the request through startRequest. send hands the decoded object to a
 * per-operation judge, or a failure reason to that operation's other function, and calls the
 * callback on a later event-loop turn. Any change of state goes through notifyListeners, which
 * reaches the registered callbacks and the changed signal.
 */
#include "user_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "http_reply.h"
#include "json_deep_equal.h"

namespace vtn {

namespace {

// Sent as the service field or query parameter with login, profile, verification-mail and
// update-check requests.
const char kServiceId[] = "vtn";

enum class Status { Ok, NoBackup, Error };

// Only the integer 0 is success; 2 means "no backup" where that exists; anything else,
// a missing key included, is an error status.
Status statusOf(const ordered_json& body) {
    auto it = body.find("status");
    if (it == body.end() || !it->is_number()) return Status::Error;
    if (*it == 0) return Status::Ok;
    if (*it == 2) return Status::NoBackup;
    return Status::Error;
}

// The service's "message" as the failure text; `fallback` when it sent none. A message that is
// not text is an answer of the wrong shape.
Failure messageOr(const ordered_json& body, const std::optional<QString>& fallback) {
    auto it = body.find("message");
    if (it == body.end() || it->is_null()) {
        if (fallback) return Failure{*fallback};
        // With no fallback, a missing message counts as a malformed answer and is thrown as
        // FormatError rather than returned as a Failure.
        throw FormatError("missing message");
    }
    // A message that is present but not a string makes requireString throw.
    return Failure{QString::fromStdString(requireString(*it, "message"))};
}

void diagnose(const char* op, const QString& reason) {
    qWarning().noquote() << "cloud:" << op << "failed:" << reason;
}

// Percent-encodes every reserved character, so a token or id containing & or = cannot add query
// parameters.
QString queryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

}  // namespace

UserService::UserService(QString settingsFile, QObject* parent)
    : QObject(parent),
      settingsFile_(std::move(settingsFile)),
      prefs_(std::make_unique<EncryptedSharedPrefs>(settingsFile_)),
      urls_(URLController::fromSettings(settingsFile_)),
      network_(new QNetworkAccessManager(this)) {
    // The settings store opens synchronously, so it is ready before any operation can run.
    prefs_->initializeSharedPrefs();
    // A bad address is only logged here; each later send checks urls_ and fails its callback with
    // this same reason.
    if (!urls_.ok()) diagnose("setup", urls_.failure().message);
    // The zero-delay timer reads the stored session after construction returns, so callers can
    // connect to localAuthFinished and add listeners first.
    QTimer::singleShot(0, this, &UserService::getLocalAuth);
}

UserService::~UserService() = default;

UserService::ListenerId UserService::addListener(Listener listener) {
    // Ids come from a counter that only increases, so each call returns an id not handed out
    // before.
    const ListenerId id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UserService::removeListener(ListenerId id) {
    // An unknown or already removed id removes nothing.
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void UserService::notifyListeners() {
    // A copy, so a listener may add or remove listeners while being called.
    const auto current = listeners_;
    for (const auto& [id, listener] : current) listener();
    // Plain listeners run first, then the Qt signal.
    emit changed();
}

void UserService::refreshLiveBackupFlag() {
    // The stored switch counts only while someone is signed in; clearing user_ forces the flag
    // off.
    liveBackupActive_ = user_.has_value() && prefs_->getLiveBackup();
}

void UserService::later(std::function<void()> fn) {
    // The timer has this object as its context, so fn runs on a later event-loop turn and is
    // dropped if the service is destroyed first.
    QTimer::singleShot(0, this, std::move(fn));
}

// Returns true, and schedules done with other's result, when nobody is signed in, so the caller
// can return at once. other decides what that failure looks like; for saveFile it is a plain
// false.
template <class T, class Other>
bool UserService::endIfSignedOut(const Other& other, const Callback<T>& done) {
    if (user_) return false;
    later([other, done] {
        if (done) done(other(QStringLiteral("nobody is signed in")));
    });
    return true;
}

QString UserService::tokenQuery() const {
    // The token is empty when signed out; callers run endIfSignedOut before building their
    // addresses.
    return queryValue(user_ ? user_->token : QString());
}

QNetworkReply* UserService::startRequest(Method method, const QString& address,
                                         const std::optional<ordered_json>& body, QString* error) {
    const QUrl url(address);
    // Also refuses the empty address that callers pass when urls_ failed, since an empty QUrl is
    // invalid.
    if (!URLController::isAllowed(url)) {
        *error = QStringLiteral("address refused");
        return nullptr;
    }
    QNetworkRequest request(url);
    // Redirects must obey the same rule as the configured address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (method == Method::Post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // Every Post caller passes a body, so *body is set here.
        reply = network_->post(request, QByteArray::fromStdString(toJsonText(*body)));
    } else {
        reply = network_->get(request);
    }
    // With the user-verified policy, Qt follows a redirect only after redirectAllowed is emitted;
    // a target failing isAllowed aborts the reply instead, and it finishes as a failed request.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (URLController::isAllowed(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    return reply;
}

template <class T>
void UserService::send(Method method, const QString& address, std::optional<ordered_json> body,
                       std::function<Result<T>(const ordered_json&)> judge,
                       std::function<Result<T>(const QString&)> other, Callback<T> done) {
    // finish tolerates an empty callback, so callers may pass none.
    auto finish = [done](Result<T> result) {
        if (done) done(std::move(result));
    };
    if (!urls_.ok()) {
        // Both early failures go through later, so done never runs inside the call to send.
        later([finish, other, reason = urls_.failure().message] { finish(other(reason)); });
        return;
    }
    QString error;
    QNetworkReply* reply = startRequest(method, address, body, &error);
    if (!reply) {
        later([finish, other, error] { finish(other(error)); });
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [reply, judge, other, finish] {
        // deleteLater rather than delete, because the reply is still read below in this slot.
        reply->deleteLater();
        DecodedReply decoded = decodeReply(reply);
        if (!decoded.object) {
            finish(other(decoded.error));
            return;
        }
        // An optional, because Result has no default constructor.
        std::optional<Result<T>> result;
        try {
            result.emplace(judge(*decoded.object));
        } catch (const Failure& failure) {
            result.emplace(failure);
        } catch (const std::exception& e) {
            result.emplace(other(QString::fromStdString(e.what())));
        }
        finish(std::move(*result));
    });
}

// --- session -------------------------------------------------------------------------------

void UserService::getLocalAuth() {
    // Runs from the constructor's timer. Every path ends in localAuthFinished, either directly or
    // once the profile refresh answers.
    Result<std::optional<QString>> stored = prefs_->getLocalProfile();
    if (!stored.ok()) {
        diagnose("getLocalAuth", stored.failure().message);
        emit localAuthFinished();
        return;
    }
    if (!stored.value()) {
        emit localAuthFinished();
        return;
    }
    // The parser's own messages quote the text around the fault, which may be the token.
    const ordered_json parsed = ordered_json::parse(stored.value()->toStdString(), nullptr, false);
    QString unreadable;
    try {
        // A parse failure becomes a FormatError with fixed text, so the log never carries the
        // stored record.
        if (parsed.is_discarded()) throw FormatError("not JSON");
        user_ = VTNUser::fromJson(parsed);
    } catch (const FormatError& e) {
        unreadable = QString::fromUtf8(e.what());  // names a key, never a value
    } catch (const std::exception&) {
        unreadable = QStringLiteral("not an account record");
    }
    if (!unreadable.isEmpty()) {
        diagnose("getLocalAuth", QStringLiteral("stored sign-in unreadable: ") + unreadable);
        emit localAuthFinished();
        return;
    }
    // Listeners see the stored user before the network refresh, so the session opens even when the
    // service cannot be reached.
    refreshLiveBackupFlag();
    notifyListeners();
    // A refresh that fails keeps the stored record: the session stays open with it.
    getUserProfile([this](Result<VTNUser> r) {
        if (!r.ok()) diagnose("getLocalAuth", r.failure().message);
        emit localAuthFinished();
    });
}

// Shared by login, register and the profile refresh. On status 0, the answer's user object
// replaces the stored record and then the in-memory one. Any other status throws the service's
// message, or statusDefault when the service sent none.
void UserService::createSession(const char* op, Method method, const QString& address,
                                std::optional<ordered_json> body, const QString& statusDefault,
                                Callback<VTNUser> done) {
    auto judge = [this, statusDefault](const ordered_json& res) -> Result<VTNUser> {
        if (statusOf(res) != Status::Ok) throw messageOr(res, statusDefault);
        const ordered_json& member = requireKey(res, "user");
        // Read before storing: a record that cannot be read back must not replace a good one.
        VTNUser parsed = VTNUser::fromJson(member);
        // If the store cannot write, user_ keeps its old value and the caller gets a failure.
        if (!prefs_->updateLocalProfile(QString::fromStdString(toJsonText(member)))) {
            return Failure{QStringLiteral("Problem Creating Session")};
        }
        user_ = std::move(parsed);
        refreshLiveBackupFlag();
        notifyListeners();
        return *user_;
    };
    auto other = [op](const QString& reason) -> Result<VTNUser> {
        diagnose(op, reason);
        // Network and format problems all show one fixed text to the user; the reason goes only to
        // the log.
        return Failure{QStringLiteral("Problem Logging In")};
    };
    send<VTNUser>(method, address, std::move(body), judge, other, std::move(done));
}

void UserService::loginUser(ordered_json credentials, Callback<VTNUser> done) {
    // A non-object is replaced by an empty object so the service key can be added; whatever was
    // passed is dropped.
    if (!credentials.is_object()) credentials = ordered_json::object();
    credentials["service"] = kServiceId;
    // The address is empty when urls_ failed; send reports that failure before the address is
    // used.
    createSession("loginUser", Method::Post, urls_.ok() ? urls_.value().loginUser() : QString(),
                  std::move(credentials), QStringLiteral("Problem Logging In"), std::move(done));
}

void UserService::registerUser(ordered_json details, Callback<VTNUser> done) {
    createSession("registerUser", Method::Post,
                  urls_.ok() ? urls_.value().registerUser() : QString(), std::move(details),
                  QStringLiteral("Problem Registering User"), std::move(done));
}

void UserService::getUserProfile(Callback<VTNUser> done) {
    auto signedOut = [](const QString& reason) -> Result<VTNUser> {
        diagnose("getUserProfile", reason);
        return Failure{QStringLiteral("Problem Logging In")};
    };
    // Signed out, the refresh fails at once without a request.
    if (endIfSignedOut(signedOut, done)) return;
    // Example: token a&b becomes a%26b, giving base/user/profile/?token=a%26b&service=vtn.
    const QString address = urls_.ok() ? urls_.value().userProfile() + QStringLiteral("/?token=") +
                                             tokenQuery() + QStringLiteral("&service=") +
                                             QLatin1String(kServiceId)
                                       : QString();
    createSession("getUserProfile", Method::Get, address, std::nullopt,
                  QStringLiteral("Problem Loading User"), std::move(done));
}

void UserService::logoutUser(Callback<bool> done) {
    auto finish = [done](bool value) {
        if (done) done(value);
    };
    // The stored record is removed first; if that write fails, the session stays open and done
    // gets false.
    if (!prefs_->removeProfile()) {
        later([finish] { finish(false); });
        return;
    }
    // The pause lets the account dialog show its closing state before everything rebuilds.
    QTimer::singleShot(1000, this, [this, finish] {
        // Clearing the user also turns live backup off through refreshLiveBackupFlag.
        user_.reset();
        refreshLiveBackupFlag();
        notifyListeners();
        finish(true);
    });
}

// --- profile and verification --------------------------------------------------------------

void UserService::updateProfile(ordered_json data, Callback<Nothing> done) {
    auto other = [](const QString& reason) -> Result<Nothing> {
        diagnose("updateProfile", reason);
        return Failure{QStringLiteral("Problem Updating Profile")};
    };
    if (endIfSignedOut(other, done)) return;
    ordered_json body = ordered_json::object();
    body["token"] = utf8(user_->token);
    body["data"] = data;
    auto judge = [this, data](const ordered_json& res) -> Result<Nothing> {
        if (statusOf(res) != Status::Ok) return Failure{QStringLiteral("Problem Updating Profile")};
        // The user may have signed out while the request ran; the thrown FormatError reaches
        // other's failure.
        if (!user_) throw FormatError("signed out meanwhile");
        // The new name is read back from the sent data, which must be an object with a string
        // displayName. Otherwise requireKey or requireString throws, and the caller gets other's
        // failure although the service answered 0.
        const QString name = QString::fromStdString(
            requireString(requireKey(requireObject(data, "data"), "displayName"), "displayName"));
        user_->displayName = name;
        prefs_->updateLocalProfile(QString::fromStdString(toJsonText(user_->toJson())));
        refreshLiveBackupFlag();
        notifyListeners();
        return Nothing{};
    };
    send<Nothing>(Method::Post, urls_.ok() ? urls_.value().userProfile() : QString(),
                  std::move(body), judge, other, std::move(done));
}

void UserService::setEmailVerified(Callback<Nothing> done) {
    // Local only: no request is sent, and with nobody signed in done still gets success.
    if (user_) {
        user_->emailVerified = true;
        prefs_->updateLocalProfile(QString::fromStdString(toJsonText(user_->toJson())));
        notifyListeners();
    }
    later([done] {
        if (done) done(Nothing{});
    });
}

void UserService::sendVerificationMail(Callback<bool> done) {
    auto other = [](const QString& reason) -> Result<bool> {
        diagnose("sendVerificationMail", reason);
        return Failure{QStringLiteral("Problem Initiating Request")};
    };
    if (endIfSignedOut(other, done)) return;
    ordered_json body = ordered_json::object();
    body["service"] = kServiceId;
    body["token"] = utf8(user_->token);
    // Any nonzero status yields false rather than a failure; only transport or format problems
    // fail.
    send<bool>(
        Method::Post, urls_.ok() ? urls_.value().sendVerificationMail() : QString(),
        std::move(body),
        [](const ordered_json& res) -> Result<bool> { return statusOf(res) == Status::Ok; }, other,
        std::move(done));
}

void UserService::confirmWithCode(const QString& code, Callback<bool> done) {
    auto other = [](const QString& reason) -> Result<bool> {
        diagnose("confirmWithCode", reason);
        return Failure{QStringLiteral("Problem Confirming Code")};
    };
    if (endIfSignedOut(other, done)) return;
    ordered_json body = ordered_json::object();
    body["code"] = utf8(code);
    body["token"] = utf8(user_->token);
    send<bool>(
        Method::Post, urls_.ok() ? urls_.value().confirmWithCode() : QString(), std::move(body),
        [](const ordered_json& res) -> Result<bool> { return statusOf(res) == Status::Ok; }, other,
        std::move(done));
}

// Needs no sign-in: the address is built only from the email.
void UserService::verifyEmailForPasswordReset(const QString& email, Callback<bool> done) {
    ordered_json body = ordered_json::object();
    body["email"] = utf8(email);
    send<bool>(
        Method::Post, urls_.ok() ? urls_.value().verifyEmail() : QString(), std::move(body),
        [](const ordered_json& res) -> Result<bool> {
            if (statusOf(res) == Status::Ok) return true;
            // Here a nonzero status fails with the service's message, which must then be present.
            throw messageOr(res, std::nullopt);
        },
        [](const QString& reason) -> Result<bool> {
            diagnose("verifyEmailForPasswordReset", reason);
            return Failure{QStringLiteral("Problem Initiating Request")};
        },
        std::move(done));
}

void UserService::updatePassword(const QString& code, const QString& email,
                                 const QString& newPassword, Callback<bool> done) {
    ordered_json body = ordered_json::object();
    body["email"] = utf8(email);
    body["code"] = utf8(code);
    body["newPassword"] = utf8(newPassword);
    send<bool>(
        Method::Post, urls_.ok() ? urls_.value().resetPassword() : QString(), std::move(body),
        [](const ordered_json& res) -> Result<bool> {
            if (statusOf(res) == Status::Ok) return true;
            throw messageOr(res, std::nullopt);
        },
        // Nothing is written here: the request carried a new password.
        [](const QString&) -> Result<bool> {
            return Failure{QStringLiteral("Problem Initializing Request")};
        },
        std::move(done));
}

// --- projects ------------------------------------------------------------------------------

void UserService::saveFile(ordered_json data, const QString& thumbnail, bool isPublic,
                           Callback<bool> done) {
    const QString text = QStringLiteral("Saving to Gallery");
    // The loading state is set first and cleared in finally. finally wraps done, so every path
    // clears it, the signed-out one included.
    setLoading(true, text);
    Callback<bool> finally = [this, done, text](Result<bool> r) {
        setLoading(false, text);
        if (done) done(std::move(r));
    };
    auto other = [](const QString& reason) -> Result<bool> {
        diagnose("saveFile", reason);
        // Transport problems report false rather than a failure, the same as a refused save.
        return false;
    };
    if (endIfSignedOut(other, finally)) return;
    ordered_json body = ordered_json::object();
    body["token"] = utf8(user_->token);
    body["data"] = std::move(data);
    body["thumbnail"] = utf8(thumbnail);
    body["public"] = isPublic;
    send<bool>(
        Method::Post, urls_.ok() ? urls_.value().gallery() : QString(), std::move(body),
        [](const ordered_json& res) -> Result<bool> { return statusOf(res) == Status::Ok; }, other,
        std::move(finally));
}

void UserService::getGalleryItems(qint64 lastIndex, Callback<std::vector<GalleryItem>> done) {
    using Items = std::vector<GalleryItem>;
    auto other = [](const QString& reason) -> Result<Items> {
        diagnose("getGalleryItems", reason);
        return Failure{QStringLiteral("Could not load Gallery")};
    };
    if (endIfSignedOut(other, done)) return;
    const QString address = urls_.ok() ? urls_.value().gallery() + QStringLiteral("?token=") +
                                             tokenQuery() + QStringLiteral("&lastIndex=") +
                                             QString::number(lastIndex)
                                       : QString();
    send<Items>(
        Method::Get, address, std::nullopt,
        [](const ordered_json& res) -> Result<Items> {
            if (statusOf(res) != Status::Ok)
                return Failure{QStringLiteral("Could not load Gallery")};
            Items items;
            // Entries are read in the service's order. One malformed entry throws, and the whole
            // page then fails through other.
            for (const auto& file : requireArray(requireKey(res, "files"), "files")) {
                items.push_back(GalleryItem::fromJson(file));
            }
            return items;
        },
        other, std::move(done));
}

void UserService::getGalleryItemData(const QString& projectId,
                                     Callback<std::optional<ordered_json>> done) {
    using Data = std::optional<ordered_json>;
    // Unlike the other operations, this failure reason is not logged.
    auto other = [](const QString&) -> Result<Data> {
        return Failure{QStringLiteral("Could not load Item")};
    };
    if (endIfSignedOut(other, done)) return;
    const QString address = urls_.ok()
                                ? urls_.value().galleryItem() + QStringLiteral("/?token=") +
                                      tokenQuery() + QStringLiteral("&pid=") + queryValue(projectId)
                                : QString();
    send<Data>(
        Method::Get, address, std::nullopt,
        [](const ordered_json& res) -> Result<Data> {
            if (statusOf(res) != Status::Ok) return Failure{QStringLiteral("Could not load Item")};
            auto it = res.find("data");
            // A missing or null data means the project has no content: success with nullopt.
            if (it == res.end() || it->is_null()) return Data{};
            return Data(requireObject(*it, "data"));
        },
        other, std::move(done));
}

void UserService::getRecentBackup(Callback<std::optional<ordered_json>> done) {
    using Data = std::optional<ordered_json>;
    const QString text = QStringLiteral("Loading Backup");
    auto other = [](const QString& reason) -> Result<Data> {
        diagnose("getRecentBackup", reason);
        return Failure{QStringLiteral("Could not get Backup!")};
    };
    if (endIfSignedOut(other, done)) return;
    // Without a current project there is nothing to fetch: success with nullopt, and no loading
    // state is shown.
    if (!user_->currentProject) {
        later([done] {
            if (done) done(Data{});
        });
        return;
    }
    setLoading(true, text);
    Callback<Data> finally = [this, done, text](Result<Data> r) {
        setLoading(false, text);
        if (done) done(std::move(r));
    };
    const QString address = urls_.ok() ? urls_.value().liveBackup() + QStringLiteral("/?token=") +
                                             tokenQuery() + QStringLiteral("&pid=") +
                                             queryValue(*user_->currentProject)
                                       : QString();
    send<Data>(
        Method::Get, address, std::nullopt,
        [this](const ordered_json& res) -> Result<Data> {
            switch (statusOf(res)) {
                case Status::Ok:
                    // lastBackup_ is the baseline liveUpdate compares against, so a fetched backup
                    // is not sent straight back. NoBackup sets an empty object instead, so the
                    // next liveUpdate sends unless its data is also an empty object.
                    lastBackup_ = requireObject(requireKey(res, "data"), "data");
                    return Data(lastBackup_);
                case Status::NoBackup:
                    lastBackup_ = ordered_json::object();
                    return Data(lastBackup_);
                case Status::Error:
                    break;
            }
            return Failure{QStringLiteral("Could not get Backup!")};
        },
        other, std::move(finally));
}

void UserService::liveUpdate(ordered_json data, Callback<bool> done) {
    auto other = [](const QString& reason) -> Result<bool> {
        diagnose("liveUpdate", reason);
        return false;
    };
    // Runs every few seconds: an unchanged drawing is not sent again.
    if (!liveBackupActive_ || jsonDeepEqual(data, lastBackup_)) {
        // Both skips report false without a request.
        later([done] {
            if (done) done(false);
        });
        return;
    }
    if (endIfSignedOut(other, done)) return;
    ordered_json body = ordered_json::object();
    body["token"] = utf8(user_->token);
    body["data"] = data;
    auto judge = [this, data](const ordered_json& res) -> Result<bool> {
        if (statusOf(res) != Status::Ok) return false;
        if (!user_) throw FormatError("signed out meanwhile");
        std::optional<QString> projectId;
        // The project id comes from data.config.projectID when present and not null. Any other
        // shape leaves projectId empty, so data without config clears the current project.
        if (auto config = data.find("config"); config != data.end() && config->is_object()) {
            if (auto id = config->find("projectID"); id != config->end() && !id->is_null()) {
                projectId = QString::fromStdString(requireString(*id, "projectID"));
            }
        }
        // The baseline moves only after the service accepted, so a failed send is tried again with
        // the same data on the next call.
        lastBackup_ = data;
        user_->currentProject = projectId;
        prefs_->updateLocalProfile(QString::fromStdString(toJsonText(user_->toJson())));
        return true;
    };
    send<bool>(Method::Post, urls_.ok() ? urls_.value().liveBackup() : QString(), std::move(body),
               judge, other, std::move(done));
}

void UserService::checkIfSaved(const QString& projectId, Callback<bool> done) {
    auto other = [](const QString& reason) -> Result<bool> {
        diagnose("checkIfSaved", reason);
        return false;
    };
    if (endIfSignedOut(other, done)) return;
    const QString address = urls_.ok()
                                ? urls_.value().checkIfSaved() + QStringLiteral("?token=") +
                                      tokenQuery() + QStringLiteral("&pid=") + queryValue(projectId)
                                : QString();
    send<bool>(
        Method::Get, address, std::nullopt,
        [](const ordered_json& res) -> Result<bool> { return statusOf(res) == Status::Ok; }, other,
        std::move(done));
}

void UserService::toggleLiveBackup(bool value, Callback<Nothing> done) {
    // The in-memory flag changes only after the stored switch was written, and it does so even
    // when nobody is signed in. done gets Nothing in either case.
    if (prefs_->updateLiveBackup(value)) {
        liveBackupActive_ = value;
        notifyListeners();
    }
    later([done] {
        if (done) done(Nothing{});
    });
}

void UserService::setLastBackup(ordered_json data) {
    // Replaces the baseline that liveUpdate compares new data against.
    lastBackup_ = std::move(data);
}

void UserService::checkVersionUpdates(Callback<std::optional<ordered_json>> done) {
    using Data = std::optional<ordered_json>;
    const QString address = urls_.ok() ? urls_.value().checkUpdates() +
                                             QStringLiteral("?service=") + QLatin1String(kServiceId)
                                       : QString();
    send<Data>(
        Method::Get, address, std::nullopt,
        [](const ordered_json& res) -> Result<Data> {
            // A nonzero status reads as no update available. A transport problem reaches other,
            // which also gives nullopt.
            if (statusOf(res) != Status::Ok) return Data{};
            auto it = res.find("data");
            if (it == res.end() || it->is_null()) return Data{};
            return Data(requireObject(*it, "data"));
        },
        [](const QString& reason) -> Result<Data> {
            diagnose("checkVersionUpdates", reason);
            return Data{};
        },
        std::move(done));
}

// Each start and end notifies listeners; the text stays as the last caller set it.
void UserService::setLoading(bool value, const QString& text) {
    isLoading_ = value;
    loadingText_ = text;
    notifyListeners();
}

}  // namespace vtn
