#pragma once
// Service settings: command-line options, each with an environment equivalent.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace vtn::server {

struct Settings {
    std::string host = "127.0.0.1";  // never all interfaces unless asked
    int port = 8765;                 // 0 picks a free port (printed at start)
    QString dataDir;                 // database, outbox; empty means the user's data folder
    QString databaseUrl;             // postgresql://…; empty means SQLite in dataDir
    QString buildRecordFile;         // JSON record of the newest build; empty means none
    std::string basePath = "/webRequest";
    std::string publicUrl;  // how clients reach us (thumbnail addresses); empty: from Host
    int threads = 64;
    qint64 codeLifetimeMs = 15 * 60 * 1000;
    qint64 tokenLifetimeMs = 30LL * 24 * 3600 * 1000;
};

struct SettingsOutcome {
    std::optional<Settings> settings;  // absent: print `message` and exit with `exitCode`
    std::string message;
    int exitCode = 0;
};

using EnvLookup = std::function<QString(const char* name)>;

// `args` without the program name. Options win over the environment.
SettingsOutcome parseSettings(const QStringList& args, const EnvLookup& env);
std::string helpText();

}  // namespace vtn::server
