#pragma once
// The one UserService of the program, created at start-up and shared by every screen.
#include <QString>

#include "cloud_settings.h"

namespace vtn {

class UserService;

// Creates the UserService (owned by the application object, so it goes away with it) and
// registers it. Throws std::logic_error when called twice or before the application object.
void setupLocator(const QString& settingsFile = defaultSettingsFile());
// The registered UserService; throws std::logic_error before setupLocator.
UserService& userService();

}  // namespace vtn
