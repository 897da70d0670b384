/*
 * Builds and checks the cloud base address. fromSettings takes the first non-empty source among
 * the environment variable, the settings file and the built-in default. fromBase then trims it,
 * strips trailing slashes, parses it strictly and applies isAllowed, the rule each request also
 * passes.
 */
#include "url_controller.h"

#include <QHostAddress>

#include "cloud_settings.h"

namespace vtn {

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    // setAddress fails on a host name, so apart from localhost only literal loopback addresses
    // pass.
    return address.setAddress(host) && address.isLoopback();
}

}  // namespace

bool URLController::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

Result<URLController> URLController::fromBase(const QString& base) {
    QString trimmed = base.trimmed();
    while (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return Failure{QStringLiteral("The cloud address setting is not a valid address")};
    }
    if (!isAllowed(url)) {
        return Failure{QStringLiteral("The cloud address \"%1\" is refused: only https is allowed, "
                                      "or http to this computer")
                           .arg(url.toString(QUrl::RemoveUserInfo))};
    }
    return URLController(trimmed);
}

Result<URLController> URLController::fromSettings(const QString& settingsFile) {
    QString base = qEnvironmentVariable(kCloudUrlEnv).trimmed();
    if (base.isEmpty()) base = readSetting(settingsFile, kCloudUrlSetting);
    if (base.isEmpty()) base = QLatin1String(kDefaultBase);
    return fromBase(base);
}

}  // namespace vtn
