#include "settings.h"

#include <QUrl>

namespace vtn::server {

namespace {

struct Option {
    const char* flag;
    const char* env;
    const char* arg;
    const char* help;
};

const Option kOptions[] = {
    {"--listen", "VECTRINE_CLOUD_LISTEN", "ADDRESS:PORT",
     "address to listen on (default 127.0.0.1:8765; port 0 picks a free one)"},
    {"--data", "VECTRINE_CLOUD_DATA", "DIR",
     "data folder: SQLite database and mail outbox (default: the user's data folder)"},
    {"--database", "VECTRINE_CLOUD_DATABASE", "URL",
     "PostgreSQL connection, postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?sslmode=...]\n"
     "                        (default: SQLite in the data folder)"},
    {"--build-record", "VECTRINE_CLOUD_BUILD_RECORD", "FILE",
     "JSON file with the newest build's record (version, strict, name, links)"},
    {"--base-path", "VECTRINE_CLOUD_BASE_PATH", "PATH",
     "path prefix of the API (default /webRequest)"},
    {"--public-url", "VECTRINE_CLOUD_PUBLIC_URL", "URL",
     "address clients use to reach the service, for thumbnail links\n"
     "                        (default: http:// + the request's Host header)"},
    {"--threads", "VECTRINE_CLOUD_THREADS", "N",
     "worker threads, one per open connection (default 64)"},
    {"--code-lifetime", "VECTRINE_CLOUD_CODE_LIFETIME", "SECONDS",
     "lifetime of e-mail codes (default 900)"},
    {"--token-lifetime", "VECTRINE_CLOUD_TOKEN_LIFETIME", "SECONDS",
     "lifetime of sign-in tokens (default 2592000, 30 days)"},
};

bool parseListen(const QString& text, Settings& s) {
    const int colon = text.lastIndexOf(':');
    if (colon <= 0) return false;
    QString host = text.left(colon);
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = text.mid(colon + 1).toInt(&ok);
    if (!ok || port < 0 || port > 65535 || host.isEmpty()) return false;
    s.host = host.toStdString();
    s.port = port;
    return true;
}

bool parseSeconds(const QString& text, qint64& outMs) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v <= 0 || v > 10LL * 365 * 24 * 3600) return false;
    outMs = v * 1000;
    return true;
}

// Applies one setting; false when the value is unusable.
bool apply(const std::string& flag, const QString& value, Settings& s) {
    if (flag == "--listen") return parseListen(value, s);
    if (flag == "--data") {
        s.dataDir = value;
        return !value.isEmpty();
    }
    if (flag == "--database") {
        const QUrl url(value);
        s.databaseUrl = value;
        return url.isValid() && (url.scheme() == "postgresql" || url.scheme() == "postgres");
    }
    if (flag == "--build-record") {
        s.buildRecordFile = value;
        return true;
    }
    if (flag == "--base-path") {
        QString p = value;
        while (p.endsWith('/')) p.chop(1);
        if (!p.isEmpty() && !p.startsWith('/')) return false;
        s.basePath = p.toStdString();
        return true;
    }
    if (flag == "--public-url") {
        QString p = value;
        while (p.endsWith('/')) p.chop(1);
        const QUrl url(p);
        s.publicUrl = p.toStdString();
        return url.isValid() && (url.scheme() == "http" || url.scheme() == "https");
    }
    if (flag == "--threads") {
        bool ok = false;
        s.threads = value.toInt(&ok);
        return ok && s.threads >= 1 && s.threads <= 1024;
    }
    if (flag == "--code-lifetime") return parseSeconds(value, s.codeLifetimeMs);
    if (flag == "--token-lifetime") return parseSeconds(value, s.tokenLifetimeMs);
    return false;
}

}  // namespace

std::string helpText() {
    std::string t =
        "Usage: vectrine-cloud [options]\n"
        "The Vectrine cloud service: accounts, cloud projects, live backups and the build\n"
        "record, as JSON over HTTP.\n\nOptions (environment equivalent in brackets):\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  ") + o.flag + " " + o.arg;
        if (left.size() < 24) left.resize(24, ' ');
        t += left + o.help + "\n                        [" + o.env + "]\n";
    }
    t += "  --help                show this text\n";
    return t;
}

SettingsOutcome parseSettings(const QStringList& args, const EnvLookup& env) {
    Settings s;
    SettingsOutcome out;
    for (const Option& o : kOptions) {
        const QString v = env(o.env);
        if (!v.isEmpty() && !apply(o.flag, v, s)) {
            out.message = std::string("invalid value in ") + o.env + "\n";
            out.exitCode = 2;
            return out;
        }
    }
    for (int i = 0; i < args.size(); ++i) {
        QString flag = args[i];
        if (flag == "--help" || flag == "-h") {
            out.message = helpText();
            return out;
        }
        QString value;
        bool hasValue = false;
        if (const int eq = flag.indexOf('='); flag.startsWith("--") && eq > 0) {
            value = flag.mid(eq + 1);
            flag = flag.left(eq);
            hasValue = true;
        }
        const Option* known = nullptr;
        for (const Option& o : kOptions)
            if (flag == o.flag) known = &o;
        if (!known) {
            out.message = "unknown option " + flag.toStdString() + "\n" + helpText();
            out.exitCode = 2;
            return out;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                out.message = "option " + flag.toStdString() + " needs a value\n";
                out.exitCode = 2;
                return out;
            }
            value = args[++i];
        }
        if (!apply(flag.toStdString(), value, s)) {
            out.message = "invalid value for " + flag.toStdString() + "\n";
            out.exitCode = 2;
            return out;
        }
    }
    out.settings = s;
    return out;
}

}  // namespace vtn::server
