#pragma once
// The program's one link to the cloud service, and the holder of the client-side session:
// the signed-in record, its encrypted copy on disk, the live-backup switch, the last project
// sent as a live backup and the loading overlay's state.
//
// Every operation that talks to the service returns at once and later calls its callback with a
// Result (a value or a Failure) on the event loop. The HTTP status code is never examined: the
// JSON key "status" alone decides.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "encrypted_shared_prefs.h"
#include "failure.h"
#include "gallery_item.h"
#include "json_text.h"
#include "url_controller.h"
#include "vtn_user.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vtn {

class UserService : public QObject {
    Q_OBJECT

public:
    using Listener = std::function<void()>;
    using ListenerId = quint64;

    // Starts restoring the stored sign-in (getLocalAuth) on the next turn of the event loop, so
    // listeners registered right after construction hear about it.
    explicit UserService(QString settingsFile, QObject* parent = nullptr);
    ~UserService() override;

    // Observers: called once per notification, in registration order, then changed() is emitted.
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    const std::optional<VTNUser>& user() const { return user_; }
    EncryptedSharedPrefs* prefs() const { return prefs_.get(); }
    bool isLoading() const { return isLoading_; }
    const QString& loadingText() const { return loadingText_; }
    bool liveBackupActive() const { return liveBackupActive_; }
    const ordered_json& lastBackup() const { return lastBackup_; }
    // The addresses in use, or why the configured one was refused.
    const Result<URLController>& urls() const { return urls_; }

    void getLocalAuth();
    void loginUser(ordered_json credentials, Callback<VTNUser> done);
    void registerUser(ordered_json details, Callback<VTNUser> done);
    void getUserProfile(Callback<VTNUser> done);
    void logoutUser(Callback<bool> done);
    void updateProfile(ordered_json data, Callback<Nothing> done);
    void setEmailVerified(Callback<Nothing> done = {});
    void sendVerificationMail(Callback<bool> done);
    void confirmWithCode(const QString& code, Callback<bool> done);
    void verifyEmailForPasswordReset(const QString& email, Callback<bool> done);
    void updatePassword(const QString& code, const QString& email, const QString& newPassword,
                        Callback<bool> done);
    void saveFile(ordered_json data, const QString& thumbnail, bool isPublic, Callback<bool> done);
    void getGalleryItems(qint64 lastIndex, Callback<std::vector<GalleryItem>> done);
    void getGalleryItemData(const QString& projectId, Callback<std::optional<ordered_json>> done);
    void getRecentBackup(Callback<std::optional<ordered_json>> done);
    void liveUpdate(ordered_json data, Callback<bool> done);
    void checkIfSaved(const QString& projectId, Callback<bool> done);
    void toggleLiveBackup(bool value, Callback<Nothing> done = {});
    void setLastBackup(ordered_json data);
    void checkVersionUpdates(Callback<std::optional<ordered_json>> done);
    void setLoading(bool value, const QString& text);

signals:
    void changed();
    // getLocalAuth has finished, whatever its outcome.
    void localAuthFinished();

private:
    enum class Method { Get, Post };
    struct Request;

    void notifyListeners();
    void refreshLiveBackupFlag();
    void createSession(const char* op, Method method, const QString& address,
                       std::optional<ordered_json> body, const QString& statusDefault,
                       Callback<VTNUser> done);

    // Sends one request and hands the decoded JSON object to `judge`, or a reason to `other` when
    // there is no usable object (transport error, not JSON, not an object). `judge` may throw a
    // Failure (delivered as it is) or FormatError (a key of the wrong type, handed to `other`).
    template <class T>
    void send(Method method, const QString& address, std::optional<ordered_json> body,
              std::function<Result<T>(const ordered_json&)> judge,
              std::function<Result<T>(const QString&)> other, Callback<T> done);
    QNetworkReply* startRequest(Method method, const QString& address,
                                const std::optional<ordered_json>& body, QString* error);
    // Runs `fn` on the next turn of the event loop (results of calls that need no request).
    void later(std::function<void()> fn);
    // A token-bearing operation without a signed-in user ends as on a transport error: `done`
    // later gets `other`'s result. True when it was so ended.
    template <class T, class Other>
    bool endIfSignedOut(const Other& other, const Callback<T>& done);
    // Token query value, percent-encoded.
    QString tokenQuery() const;

    QString settingsFile_;
    std::unique_ptr<EncryptedSharedPrefs> prefs_;
    Result<URLController> urls_;
    QNetworkAccessManager* network_;

    std::optional<VTNUser> user_;
    bool isLoading_ = false;
    QString loadingText_ = QStringLiteral("Loading");
    bool liveBackupActive_ = false;
    ordered_json lastBackup_ = ordered_json::object();

    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId nextListenerId_ = 1;
};

}  // namespace vtn
