/*
 * Shared helpers for cloud tests. TempSettings points settings at a private ini file, sets the
 * auth-key environment variable and clears the cloud URL one. ScriptedPeer runs an httplib server
 * on its own thread. It answers every GET and POST from per-path or fallback answers and logs each
 * request under a mutex, so the test thread can script it and read the log. sampleUser builds a
 * fixed user record around a given token.
 */
#include "cloud_test_support.h"

#include <QSettings>
#include <QTcpServer>

#include "cloud_settings.h"

namespace vtn::test {

TempSettings::TempSettings() : file_(dir_.filePath(QStringLiteral("settings/Vectrine.ini"))) {
    qputenv(kAuthKeyEnv, kTestKey);
    // Cleared so a URL from the surrounding environment cannot leak into tests.
    qunsetenv(kCloudUrlEnv);
}

TempSettings::~TempSettings() {
    // Both are unset rather than restored to earlier values.
    qunsetenv(kAuthKeyEnv);
    qunsetenv(kCloudUrlEnv);
}

// Each call opens the file, writes and syncs, so another QSettings on the same file sees the value
// at once.
void TempSettings::set(const char* key, const QVariant& value) const {
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(QLatin1String(key), value);
    s.sync();
}

QVariant TempSettings::raw(const char* key) const {
    QSettings s(file_, QSettings::IniFormat);
    return s.value(QLatin1String(key));
}

int unusedLoopbackPort() {
    QTcpServer probe;
    // Port 0 lets the OS choose; 0 is returned when listening fails.
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

ScriptedPeer::ScriptedPeer() {
    // Runs on server threads; the answer is copied under the lock so a concurrent answer() cannot
    // change it mid-reply.
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(
                {req.method, req.target, req.body, req.get_header_value("Content-Type")});
            // Answers match on the path without the query, while the log keeps the full target.
            auto it = byPath_.find(req.path);
            a = it != byPath_.end() ? it->second : fallback_;
        }
        res.status = a.httpStatus;
        if (!a.location.empty()) {
            res.set_header("Location", a.location);
            // Qt now and then sends a redirected request a second time when the redirect came
            // over a kept-alive connection; closing it keeps the count of requests exact.
            res.set_header("Connection", "close");
        }
        res.set_content(a.body, a.contentType.c_str());
    };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    // Binding before the thread starts makes port_ known when the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so do not hand the peer out before that.
    while (!server_.is_running()) std::this_thread::yield();
}

ScriptedPeer::~ScriptedPeer() {
    server_.stop();
    thread_.join();
}

QString ScriptedPeer::base() const {
    return QStringLiteral("http://127.0.0.1:%1/webRequest").arg(port_);
}

void ScriptedPeer::answer(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    byPath_[path] = std::move(a);
}

// Per-path answers are dropped so the fallback applies to every path.
void ScriptedPeer::answerAll(Answer a) {
    std::lock_guard lock(mutex_);
    byPath_.clear();
    fallback_ = std::move(a);
}

std::vector<ScriptedPeer::Seen> ScriptedPeer::seen() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return seen_;
}

void ScriptedPeer::forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
}

// ordered_json keeps the keys in the order written here when serialized.
ordered_json sampleUser(const std::string& token) {
    return ordered_json{{"uid", "u-1"},
                        {"displayName", "Zoë Ångström"},
                        {"email", "zoe@example.com"},
                        {"photoURL", ""},
                        {"signupVia", "email"},
                        {"token", token},
                        {"creation", 1672531200000},
                        {"modified", 1672531200000},
                        {"disabled", false},
                        {"emailVerified", false},
                        {"currentProject", nullptr}};
}

}  // namespace vtn::test
