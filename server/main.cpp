// vectrine-cloud: the cloud service of Vectrine, on loopback unless told otherwise.
#include "http_api.h"
#include "secrets.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <pthread.h>
#include <sys/socket.h>
#include <csignal>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    using namespace vtn::server;
    // Qt SQL finds its drivers through the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vectrine-cloud");

    const SettingsOutcome outcome = parseSettings(
        app.arguments().mid(1), [](const char* name) { return qEnvironmentVariable(name); });
    if (!outcome.settings) {
        std::fputs(outcome.message.c_str(), outcome.exitCode == 0 ? stdout : stderr);
        return outcome.exitCode;
    }
    Settings settings = *outcome.settings;
    if (settings.dataDir.isEmpty())
        settings.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir().mkpath(settings.dataDir)) {
        std::fprintf(stderr, "cannot create the data folder %s\n", qPrintable(settings.dataDir));
        return 1;
    }
    if (!secrets::initialise()) {
        std::fprintf(stderr, "libsodium could not be initialised\n");
        return 1;
    }

    // SIGINT and SIGTERM end the service through one waiting thread; the workers never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Service service(settings);
    try {
        service.open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open the storage: %s\n", e.what());
        return 1;
    }

    httplib::Server server;
    const int threads = settings.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    service.install(server);

    // The library listens with a backlog of 5: a burst of new connections while every worker is
    // busy (password hashing keeps both cores so) would find the queue full and go unanswered.
    // Keep its socket so the backlog can be raised once it is bound; Linux takes a second listen().
    socket_t listening = INVALID_SOCKET;
    server.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
        listening = sock;
    });

    int port = settings.port;
    if (port == 0)
        port = server.bind_to_any_port(settings.host);
    else if (!server.bind_to_port(settings.host, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", settings.host.c_str(), settings.port);
        return 1;
    }
    if (listening != INVALID_SOCKET) ::listen(listening, SOMAXCONN);
    const bool v6 = settings.host.find(':') != std::string::npos;
    std::printf("vectrine-cloud listening on http://%s%s%s:%d%s (storage: %s, data: %s)\n",
                v6 ? "[" : "", settings.host.c_str(), v6 ? "]" : "", port,
                settings.basePath.c_str(), qPrintable(service.storageDescription()),
                qPrintable(settings.dataDir));
    std::fflush(stdout);

    std::thread signalWaiter([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    if (signalWaiter.joinable()) {
        // Wake the waiter if the server ended on its own.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
    }
    std::printf("vectrine-cloud stopped\n");
    return ok ? 0 : 1;
}
