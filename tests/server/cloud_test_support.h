#pragma once
// Runs the real vectrine-cloud binary on a free loopback port and talks HTTP to it; starts a
// throwaway PostgreSQL cluster for the PostgreSQL runs.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vtn::test {

using Json = nlohmann::ordered_json;

enum class Backend { Sqlite, Postgres };

// A private PostgreSQL 15 cluster on 127.0.0.1, started once per test process.
class PgCluster {
public:
    static PgCluster& instance();
    bool available() const { return !url_.empty(); }
    const std::string& reason() const { return reason_; }
    std::string url() const { return url_; }
    ~PgCluster();

private:
    PgCluster();
    std::string dir_, bin_, url_, reason_, runAs_;
};

class ServiceProcess {
public:
    // Starts the service with its own data folder (kept across restart()).
    ServiceProcess(Backend backend, std::vector<std::string> extraArgs = {});
    ~ServiceProcess();

    void kill();     // SIGKILL, no chance to tidy up
    void restart();  // start again on the same data folder and database
    int port() const { return port_; }
    const std::string& dataDir() const { return dataDir_; }
    std::string log() const;  // everything it printed

    // Requests under the base path; the answer's JSON object, or nullopt when there was no
    // answer or it was not JSON. `http` receives the HTTP status (0 without an answer).
    std::optional<Json> post(const std::string& path, const Json& body, int* http = nullptr);
    std::optional<Json> postRaw(const std::string& path, const std::string& body,
                                int* http = nullptr);
    std::optional<Json> get(const std::string& pathAndQuery, int* http = nullptr);
    httplib::Result rawGet(const std::string& url);

    // The newest code mailed to `email`, read from the outbox.
    std::string mailedCode(const std::string& email) const;

private:
    void start();
    Backend backend_;
    std::vector<std::string> extra_;
    std::string dataDir_;
    pid_t pid_ = -1;
    int port_ = 0;
    int starts_ = 0;
};

// Fixture for suites that run once per storage engine.
class CloudTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    std::unique_ptr<ServiceProcess> startService(std::vector<std::string> extra = {});

    // Registers a fresh account; returns its "user" record.
    Json registerUser(ServiceProcess& s, const std::string& name = "Test User",
                      const std::string& password = "secret1");
    std::unique_ptr<ServiceProcess> service;
};

std::string uniqueEmail();
// A small valid PNG, Base64 encoded, and its raw bytes.
std::string pngBytes(int side = 4);
std::string base64(const std::string& bytes);
// A project document as the editor writes it.
Json projectDocument(const std::string& projectId, const std::string& name, int marker = 0);

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

}  // namespace vtn::test
