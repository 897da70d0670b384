/*
 * Reports the desktop platform chosen at compile time from Qt's OS macros, and opens addresses
 * through QDesktopServices.
 */
#include "platform.h"

#include <QDesktopServices>
#include <QUrl>

namespace vtn {

bool isDesktop() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

QString getPlatform() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("macos");
#endif
}

bool launchURL(const QString& url) {
    const QUrl u(url);
    // An address with no scheme, such as a bare host name, is refused before the system is asked.
    if (!u.isValid() || u.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(u);
}

}  // namespace vtn
