#pragma once
// Shared pieces of the cloud tests: a temporary settings location, waiting for a callback on the
// event loop, and a small scripted HTTP peer on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "failure.h"
#include "json_text.h"

namespace vtn::test {

// Bytes 00..0f as Base64: the key every test store uses unless a test says otherwise.
inline constexpr char kTestKey[] = "AAECAwQFBgcICQoLDA0ODw==";

// A private settings file with the test key in the environment and no address override.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    const QString& file() const { return file_; }
    QString dir() const { return dir_.path(); }
    void set(const char* key, const QVariant& value) const;
    // The raw stored value of a key, as another reader of the file sees it.
    QVariant raw(const char* key) const;

private:
    QTemporaryDir dir_;
    QString file_;
};

// Runs the event loop until `start`'s callback has delivered its result. The long safety timeout
// only keeps a broken build from hanging; it is not part of any assertion.
template <class T, class Start>
Result<T> await(Start start) {
    std::optional<Result<T>> out;
    QEventLoop loop;
    start([&](Result<T> r) {
        out.emplace(std::move(r));
        loop.quit();
    });
    if (!out) {
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!out) {
        ADD_FAILURE() << "no result delivered";
        return Failure{QStringLiteral("<no result>")};
    }
    return std::move(*out);
}

// A free loopback port nobody listens on (bound, then released).
int unusedLoopbackPort();

// An HTTP peer on 127.0.0.1 that answers from a script and records what it was asked.
class ScriptedPeer {
public:
    struct Answer {
        Answer(std::string body = {}, std::string contentType = "application/json; charset=utf-8",
               int httpStatus = 200, std::string location = {})
            : body(std::move(body)),
              contentType(std::move(contentType)),
              httpStatus(httpStatus),
              location(std::move(location)) {}
        std::string body;
        std::string contentType;
        int httpStatus;
        std::string location;  // sent as a Location header when set
    };
    struct Seen {
        std::string method;
        std::string target;  // path and query exactly as sent
        std::string body;
        std::string contentType;
    };

    ScriptedPeer();
    ~ScriptedPeer();

    QString base() const;
    // The answer for one path (without the query); other paths get the default answer.
    void answer(const std::string& path, Answer a);
    void answerAll(Answer a);
    std::vector<Seen> seen() const;
    void forget();

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> byPath_;
    Answer fallback_{R"({"status":1})"};
    std::vector<Seen> seen_;
};

// A complete account record as the service sends it.
ordered_json sampleUser(const std::string& token = "tok-1");

}  // namespace vtn::test
