/*
 * Turns each HTTP request into a JSON reply. install registers one handler for every GET and POST
 * path. handle strips the base path and trailing slashes, treats HEAD as GET and calls route.
 * route dispatches on method and path, reads bodies and query values through helpers that throw
 * Refusal, and passes the caller's token to accounts_ before using projects_. handle turns every
 * Refusal, DatabaseError or other exception into a JSON refusal, so route may throw anywhere. open
 * must run before any request, because accounts_ is created there.
 */
#include "http_api.h"

#include "refusal.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <regex>

namespace vtn::server {

namespace {

const char* const kJsonType = "application/json; charset=utf-8";
constexpr int kMaxJsonDepth = 64;

// Parses a request body; anything but a JSON object, or nesting deeper than any project
// needs (deep nesting would exhaust the stack when the document is written back), is refused.
Json parseBody(const std::string& body) {
    Json parsed;
    try {
        // The callback sees the depth of each value as it is parsed, so an over-deep body stops
        // parsing with its own message; returning true keeps every value.
        parsed = Json::parse(body, [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxJsonDepth) throw Refusal(400, "The request nests too deeply");
            return true;
        });
    } catch (const Json::exception&) {
        throw Refusal(400, "The request body is not valid JSON");
    }
    // Arrays, strings and numbers parse fine but are refused here, so every caller can look up
    // members by key.
    if (!parsed.is_object()) throw Refusal(400, "The request body must be a JSON object");
    return parsed;
}

// Shared lookup for the typed readers below: a missing key is a 400 that names the key, e.g.
// Missing "email".
const Json& member(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end()) throw Refusal(400, std::string("Missing \"") + key + "\"");
    return *it;
}

std::string text(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (!v.is_string()) throw Refusal(400, std::string("\"") + key + "\" must be text");
    return v.get<std::string>();
}

// An absent key gives nullopt, but a present value that is not text is still refused through text.
std::optional<std::string> optionalText(const Json& body, const char* key) {
    if (!body.contains(key)) return std::nullopt;
    return text(body, key);
}

bool flag(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (!v.is_boolean()) throw Refusal(400, std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}

const Json& object(const Json& body, const char* key) {
    const Json& v = member(body, key);
    if (!v.is_object()) throw Refusal(400, std::string("\"") + key + "\" must be an object");
    return v;
}

std::string param(const httplib::Request& req, const char* key) {
    if (!req.has_param(key)) throw Refusal(400, std::string("Missing \"") + key + "\"");
    return req.get_param_value(key);
}

// The request log must not carry capabilities: thumbnail names are secrets of their own.
std::string loggablePath(const std::string& path) {
    std::string out;
    const std::string marker = "/vtn/thumbnail/";
    const auto at = path.find(marker);
    const std::string shown =
        at == std::string::npos ? path : path.substr(0, at + marker.size()) + "...";
    // Keeps at most 200 characters and turns anything outside printable ASCII into '?', so a
    // request cannot break or forge a log line; /api/vtn/thumbnail/abc.png is logged as
    // /api/vtn/thumbnail/...
    for (char c : shown.substr(0, 200)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Set by the pre-routing handler, then read back and cleared by the logger on the same thread; the
// default value means no start was recorded.
thread_local std::chrono::steady_clock::time_point tRequestStart{};

}  // namespace

// A finished answer of HTTP status, body and content type. Its JSON bodies carry status 0 on
// success and 1 on refusal; the missing-backup answer uses 2.
struct Service::Reply {
    int http = 200;
    std::string body;
    std::string type = kJsonType;

    // status is set before the members of j are copied in, so the result reads {"status":0,
    // ...members of j}.
    static Reply ok(Json j = Json::object()) {
        Json out;
        out["status"] = 0;
        for (auto& [k, v] : j.items()) out[k] = v;
        return {200, out.dump(), kJsonType};
    }
    // Stored project text goes out as stored, without a parse and re-dump.
    static Reply withData(int status, const std::string& data) {
        // The text is pasted between the braces unchecked, so it must be a complete JSON value;
        // Projects stores it from a dump of a parsed document.
        return {200, "{\"status\":" + std::to_string(status) + ",\"data\":" + data + "}",
                kJsonType};
    }
    static Reply refused(int http, const std::string& message) {
        Json out;
        out["status"] = 1;
        out["message"] = message;
        return {http, out.dump(), kJsonType};
    }
};

// Members initialise in declaration order, so settings_ is filled before db_ and mailer_ read its
// fields; accounts_ stays null until open.
Service::Service(Settings settings)
    : settings_(std::move(settings)),
      db_(settings_.databaseUrl, settings_.dataDir),
      mailer_(QDir(settings_.dataDir).filePath("outbox")),
      projects_(db_) {}

Service::~Service() = default;

void Service::open() {
    db_.open();
    accounts_ = std::make_unique<Accounts>(db_, settings_, mailer_);
}

std::string Service::thumbnailBase(const httplib::Request& req) const {
    std::string base = settings_.publicUrl;
    if (base.empty()) {
        // Accepts a host name or IPv4 address, or a bracketed IPv6 address, each with an optional
        // port. A Host header with anything else, such as a slash or a space, falls back to the
        // configured host and port, so the header cannot put a path or stray characters into
        // thumbnail links.
        static const std::regex safeHost(
            R"([A-Za-z0-9.\-]+(:[0-9]+)?|\[[0-9A-Fa-f:.]+\](:[0-9]+)?)");
        const std::string host = req.get_header_value("Host");
        base = "http://" + (std::regex_match(host, safeHost)
                                ? host
                                : settings_.host + ":" + std::to_string(settings_.port));
    }
    return base + settings_.basePath + "/vtn/thumbnail";
}

Service::Reply Service::buildRecord(const httplib::Request& req) {
    // The service parameter is optional, but any value other than vtn is refused.
    if (req.has_param("service") && req.get_param_value("service") != "vtn")
        throw Refusal(404, "Unknown service");
    if (settings_.buildRecordFile.isEmpty()) throw Refusal(404, "No build information");
    QFile file(settings_.buildRecordFile);
    // A missing or unreadable file, or one over 1 MiB, counts as unavailable (503), unlike the
    // case where no file is configured (404).
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        throw Refusal(503, "No build information");
    const QByteArray bytes = file.readAll();
    // Parsing without exceptions yields a discarded value on bad input, which then fails the
    // object check below.
    const Json record =
        Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!record.is_object()) throw Refusal(503, "No build information");
    Json out;
    out["data"] = record;
    return Reply::ok(out);
}

Service::Reply Service::route(const std::string& method, const std::string& path,
                              const httplib::Request& req) {
    const bool get = method == "GET";
    const bool post = method == "POST";
    // A token in the body is optional here; authenticate receives null for a missing one and
    // decides.
    auto bodyToken = [](const Json& body) -> std::optional<std::string> {
        const auto it = body.find("token");
        if (it == body.end()) return std::nullopt;
        if (!it->is_string()) throw Refusal(400, "\"token\" must be text");
        return it->get<std::string>();
    };
    auto session = [&](const std::optional<std::string>& token) {
        return accounts_->authenticate(token ? &*token : nullptr);
    };
    auto queryToken = [&]() -> std::optional<std::string> {
        if (!req.has_param("token")) return std::nullopt;
        return req.get_param_value("token");
    };

    if (post && path == "/auth/login") {
        const Json body = parseBody(req.body);
        return Reply::ok({{"user", accounts_->login(text(body, "email"), text(body, "password"))}});
    }
    if (post && path == "/auth/register") {
        const Json body = parseBody(req.body);
        return Reply::ok(
            {{"user", accounts_->registerUser(text(body, "displayName"), text(body, "email"),
                                              text(body, "password"),
                                              optionalText(body, "confirmPassword"))}});
    }
    // The reply is the same whatever the address, so this route does not tell callers whether an
    // account exists, as long as requestPasswordReset returns normally.
    if (post && path == "/auth/verifyEmail") {
        const Json body = parseBody(req.body);
        accounts_->requestPasswordReset(text(body, "email"));
        return Reply::ok({{"message", "If an account uses this address, a code is on its way"}});
    }
    if (post && path == "/auth/resetPassword") {
        const Json body = parseBody(req.body);
        accounts_->resetPassword(text(body, "email"), text(body, "code"),
                                 text(body, "newPassword"));
        return Reply::ok({{"message", "Your password has been updated"}});
    }
    if (get && path == "/user/profile")
        return Reply::ok({{"user", accounts_->profile(session(queryToken()))}});
    if (post && path == "/user/profile") {
        const Json body = parseBody(req.body);
        const Session s = session(bodyToken(body));
        accounts_->rename(s, text(object(body, "data"), "displayName"));
        return Reply::ok();
    }
    if (post && path == "/user/sendVerificationMail") {
        const Json body = parseBody(req.body);
        accounts_->sendVerificationCode(session(bodyToken(body)));
        return Reply::ok();
    }
    if (post && path == "/user/confirmWithCode") {
        const Json body = parseBody(req.body);
        const Session s = session(bodyToken(body));
        accounts_->confirmEmail(s, text(body, "code"));
        return Reply::ok();
    }
    if (post && path == "/vtn/gallery") {
        const Json body = parseBody(req.body);
        const Session s = session(bodyToken(body));
        // The returned stamp is the value stored as the project's modified time and later used as
        // the gallery cursor.
        const qint64 modified =
            projects_.save(s, object(body, "data"), text(body, "thumbnail"), flag(body, "public"));
        return Reply::ok({{"modified", modified}});
    }
    if (get && path == "/vtn/gallery") {
        const Session s = session(queryToken());
        const std::string raw = param(req, "lastIndex");
        // stoll must consume the whole text and give a non-negative value. 12 passes; 12abc stops
        // with used 2 and is refused; -1 is refused; an empty value throws inside stoll and leaves
        // lastIndex at -1, so it is refused too. 0 asks for the first page.
        std::size_t used = 0;
        long long lastIndex = -1;
        try {
            lastIndex = std::stoll(raw, &used);
        } catch (const std::exception&) {
        }
        if (used != raw.size() || lastIndex < 0)
            throw Refusal(400, "\"lastIndex\" must be a whole number");
        return Reply::ok({{"files", projects_.galleryPage(s, lastIndex, thumbnailBase(req))}});
    }
    if (get && path == "/vtn/galleryItem") {
        const Session s = session(queryToken());
        return Reply::withData(0, projects_.projectData(s, param(req, "pid")));
    }
    if (post && path == "/vtn/liveBackup") {
        const Json body = parseBody(req.body);
        const Session s = session(bodyToken(body));
        projects_.storeBackup(s, object(body, "data"));
        return Reply::ok();
    }
    if (get && path == "/vtn/liveBackup") {
        const Session s = session(queryToken());
        // A missing backup is not an error: it is answered with HTTP 200 and status 2, so clients
        // can tell it from a refusal.
        if (auto data = projects_.backup(s, param(req, "pid"))) return Reply::withData(0, *data);
        Json out;
        out["status"] = 2;
        out["message"] = "No backup stored";
        return {200, out.dump(), kJsonType};
    }
    if (get && path == "/vtn/checkIfSaved") {
        const Session s = session(queryToken());
        if (!projects_.isSaved(s, param(req, "pid"))) throw Refusal(404, "Project not saved");
        return Reply::ok();
    }
    if (get && path == "/checkUpdates") return buildRecord(req);
    if (get && path.starts_with("/vtn/thumbnail/") && path.ends_with(".png")) {
        // Strips the 15 characters of /vtn/thumbnail/ and the 4 of .png, so /vtn/thumbnail/abc.png
        // gives abc. An unknown or malformed name falls through to the 404 below.
        const std::string name = path.substr(15, path.size() - 15 - 4);
        if (auto png = projects_.thumbnail(name)) return {200, png->toStdString(), "image/png"};
    }
    throw Refusal(404, "Unknown address");
}

Service::Reply Service::handle(const httplib::Request& req) {
    // Paths are matched with and without a trailing slash ("/user/profile/?token=…").
    std::string path = req.path;
    const std::string& base = settings_.basePath;
    // The base must be followed by a slash or end the path: with base /api, /api/x passes and
    // /apix is refused.
    if (!path.starts_with(base) || (path.size() > base.size() && path[base.size()] != '/'))
        return Reply::refused(404, "Unknown address");
    path.erase(0, base.size());
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // route sees HEAD as GET, so a HEAD request finds the same answers.
    const std::string method = req.method == "HEAD" ? "GET" : req.method;
    try {
        return route(method, path, req);
    } catch (const Refusal& r) {
        return Reply::refused(r.http, r.what());
    } catch (const DatabaseError& e) {
        // Database details go only to stderr; the client gets a generic 500.
        std::fprintf(stderr, "database error: %s\n", e.what());
        return Reply::refused(500, "The service could not complete the request");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return Reply::refused(500, "The service could not complete the request");
    }
}

void Service::install(httplib::Server& server) {
    // kMaxBodyBytes (20 MiB) and ten-second read and write timeouts bound how long one connection
    // can hold a worker.
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    // httplib gives each open connection a worker thread, so idle keep-alive connections are
    // let go quickly.
    server.set_keep_alive_timeout(2);
    server.set_keep_alive_max_count(100);
    server.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});

    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = handle(req);
        res.status = reply.http;
        // Thumbnail names change on every save, so a day of private caching cannot serve a stale
        // image under the same address; every other reply keeps the default no-store.
        if (reply.type == "image/png") res.set_header("Cache-Control", "private, max-age=86400");
        res.set_content(std::move(reply.body), reply.type.c_str());
    };
    server.Get(".*", handler);
    server.Post(".*", handler);

    // Only records the start time; returning Unhandled lets normal routing go on.
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Whatever httplib refuses itself (oversized body, unknown method) still answers JSON.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A response that already has a body is left alone; only empty error answers get the
            // JSON refusal.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const std::string message = res.status == 413   ? "The request is too large"
                                        : res.status == 404 ? "Unknown address"
                                                            : "The request could not be handled";
            res.set_content(Reply::refused(res.status, message).body, kJsonType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // Exceptions that escape the handler itself get the same generic JSON 500 as handle's
            // catch-all.
            res.status = 500;
            res.set_content(Reply::refused(500, "The service could not complete the request").body,
                            kJsonType);
        });
    // One line per request: time, method, path without the query (the query carries tokens),
    // status and milliseconds.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        const auto start = tRequestStart;
        tRequestStart = {};
        char ms[32] = "-";
        if (start != std::chrono::steady_clock::time_point{})
            std::snprintf(
                ms, sizeof ms, "%.1f",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        char when[32];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        // Uses UTC through the reentrant gmtime_r, since workers log concurrently.
        gmtime_r(&t, &tm);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        // The method goes through the same filter as the path, so it is capped and cleaned as
        // well.
        std::printf("%s %s %s %d %sms\n", when, loggablePath(req.method).c_str(),
                    loggablePath(req.path).c_str(), res.status, ms);
        std::fflush(stdout);
    });
}

}  // namespace vtn::server
