#pragma once
#include <QString>

namespace vtn {

// True on Windows, Linux and macOS.
bool isDesktop();
// "windows" on Windows, otherwise "macos" (Linux included: the save flow and the update check
// treat every non-Windows desktop alike).
QString getPlatform();
// Opens the address in the default browser; false when the platform cannot.
bool launchURL(const QString& url);

}  // namespace vtn
