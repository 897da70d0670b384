/*
 * Holds the single UserService in function-local statics; setupLocator must run once, after the
 * application object exists. The QPointer turns null when the application deletes the service, so
 * a later userService call throws. registered() stays true, so setupLocator never runs a second
 * time.
 */
#include "locator.h"

#include <QCoreApplication>
#include <QPointer>

#include <stdexcept>

#include "user_service.h"

namespace vtn {

namespace {

QPointer<UserService>& instance() {
    static QPointer<UserService> service;
    return service;
}

bool& registered() {
    static bool done = false;
    return done;
}

}  // namespace

void setupLocator(const QString& settingsFile) {
    if (registered()) throw std::logic_error("the UserService is already registered");
    if (!QCoreApplication::instance()) throw std::logic_error("setupLocator needs the application");
    instance() = new UserService(settingsFile, QCoreApplication::instance());
    registered() = true;
}

UserService& userService() {
    if (!instance()) throw std::logic_error("setupLocator has not run");
    return *instance();
}

}  // namespace vtn
