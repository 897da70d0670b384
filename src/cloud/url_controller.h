#pragma once
// The cloud service's addresses: one base address (a deployment setting) plus fixed paths.
#include <QString>
#include <QUrl>

#include "failure.h"

namespace vtn {

class URLController {
public:
    static constexpr char kDefaultBase[] = "http://127.0.0.1:8765/webRequest";

    // VECTRINE_CLOUD_URL, else the settings file's cloud/url, else the local service.
    static Result<URLController> fromSettings(const QString& settingsFile);
    // Refuses anything but https, and plain http to a host other than this machine: tokens and
    // passwords must never cross a network in the clear.
    static Result<URLController> fromBase(const QString& base);
    // The same rule for any address a request is about to reach (redirects included).
    static bool isAllowed(const QUrl& url);

    const QString& base() const { return base_; }

    QString loginUser() const { return base_ + QStringLiteral("/auth/login"); }
    QString registerUser() const { return base_ + QStringLiteral("/auth/register"); }
    QString verifyEmail() const { return base_ + QStringLiteral("/auth/verifyEmail"); }
    QString resetPassword() const { return base_ + QStringLiteral("/auth/resetPassword"); }
    QString userProfile() const { return base_ + QStringLiteral("/user/profile"); }
    QString sendVerificationMail() const {
        return base_ + QStringLiteral("/user/sendVerificationMail");
    }
    QString confirmWithCode() const { return base_ + QStringLiteral("/user/confirmWithCode"); }
    QString gallery() const { return base_ + QStringLiteral("/vtn/gallery"); }
    QString galleryItem() const { return base_ + QStringLiteral("/vtn/galleryItem"); }
    QString liveBackup() const { return base_ + QStringLiteral("/vtn/liveBackup"); }
    QString checkIfSaved() const { return base_ + QStringLiteral("/vtn/checkIfSaved"); }
    QString checkUpdates() const { return base_ + QStringLiteral("/checkUpdates"); }

private:
    explicit URLController(QString base) : base_(std::move(base)) {}
    QString base_;
};

}  // namespace vtn
