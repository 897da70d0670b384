/*
 * Starts and drives the service under test for the integration tests. A single PostgreSQL cluster
 * per process is built lazily by PgCluster::instance() the first time a PostgreSQL run asks for
 * its URL. Each ServiceProcess forks the service binary into a fresh temporary data folder, reads
 * the bound port from its log, and sends JSON requests under /webRequest over loopback. CloudTest
 * runs every test once per Backend and skips PostgreSQL runs when the cluster could not start. The
 * free helpers build test payloads: unique addresses, PNG bytes, Base64 and project documents.
 */
#include "cloud_test_support.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace vtn::test {

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the six trailing X characters in place, so the pattern must be a mutable
// std::string passed through data(). An empty return is the only failure signal callers check.
std::string makeTempDir(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// A missing or unreadable file yields an empty string rather than an error, so start() can poll a
// log the child has not written yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binding to port 0 makes the kernel pick an unused loopback port, which getsockname reads back
// before the socket is closed. Returns 0 if either call fails.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Runs a shell command (only our own paths and numbers go in); output lands in `logFile`.
int run(const std::string& command, const std::string& logFile) {
    // Both stdout and stderr are appended to the log. std::system returns a wait status, decoded
    // here to the exit code, or to -1 when the shell did not exit normally.
    const int rc = std::system((command + " >>" + logFile + " 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::optional<Json> parseAnswer(const httplib::Result& res, int* http) {
    // The status is reported before any parsing. Callers see 0 for a transport failure, and the
    // real status even when the body is not JSON.
    if (http) *http = res ? res->status : 0;
    if (!res) return std::nullopt;
    // Parses without exceptions, so invalid JSON comes back as a discarded value. Arrays and
    // scalars are refused too, so callers can always index the result as an object.
    Json j = Json::parse(res->body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

// ---- PostgreSQL -------------------------------------------------------------------------

PgCluster& PgCluster::instance() {
    // Function-local static: built on first use and destroyed at process exit, which stops the
    // server and removes its folder.
    static PgCluster cluster;
    return cluster;
}

PgCluster::PgCluster() {
    // Takes the first version in this list that has both server programs installed; bin_ stays
    // empty if none has.
    for (const char* v : {"17", "16", "15", "14", "13"}) {
        const std::string b = std::string("/usr/lib/postgresql/") + v + "/bin";
        if (fs::exists(b + "/initdb") && fs::exists(b + "/pg_ctl")) {
            bin_ = b;
            break;
        }
    }
    // Every failure path sets reason_ and returns with url_ still empty, which is what available()
    // reports and what makes the destructor skip pg_ctl stop.
    if (bin_.empty()) {
        reason_ = "PostgreSQL server programs (initdb, pg_ctl) are not installed";
        return;
    }
    dir_ = makeTempDir("vtn-pg");
    if (dir_.empty()) {
        reason_ = "cannot create a temporary folder";
        return;
    }
    // PostgreSQL refuses to run as root: hand the folder to the postgres account.
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) {
            reason_ = "running as root and there is no 'postgres' account to run PostgreSQL as";
            return;
        }
        if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            reason_ = "cannot hand the temporary folder to the postgres account";
            return;
        }
        // Prefix for every later server command, so initdb and pg_ctl run under the account that
        // now owns the folder.
        runAs_ = "runuser -u postgres -- ";
    }
    // All setup commands append to one log, whose text is copied into reason_ when a step fails.
    const std::string log = dir_ + "/setup.log";
    const int port = freePort();
    // Trust authentication for the postgres user is why url_ carries no password.
    if (run(runAs_ + bin_ + "/initdb -D " + dir_ +
                "/data -U postgres -A trust -E UTF8 --no-locale --no-sync",
            log) != 0) {
        reason_ = "initdb failed: " + readFile(log);
        return;
    }
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port) +
                                " -k " + dir_ + " -c fsync=off -c max_connections=200";
    // -w -t 60 makes pg_ctl wait up to 60 seconds for the server to accept connections, so exit
    // code 0 means it is ready.
    if (run(runAs_ + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ +
                "/server.log -w -t 60 -o '" + options + "' start",
            log) != 0) {
        // The server's own log is appended because the setup log holds only pg_ctl's side of the
        // failure.
        reason_ = "pg_ctl start failed: " + readFile(log) + readFile(dir_ + "/server.log");
        return;
    }
    // Setting url_ last is what marks success.
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/postgres";
}

PgCluster::~PgCluster() {
    // Only a cluster that started is stopped. Immediate mode skips the orderly shutdown, since the
    // folder is deleted next anyway.
    if (!url_.empty())
        run(runAs_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop", "/dev/null");
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code overload keeps a failed delete from throwing out of a destructor.
        fs::remove_all(dir_, ec);
    }
}

// ---- the service process ----------------------------------------------------------------

ServiceProcess::ServiceProcess(Backend backend, std::vector<std::string> extraArgs)
    : backend_(backend), extra_(std::move(extraArgs)), dataDir_(makeTempDir("vtn-cloud")) {
    // The child starts inside the constructor. If start-up fails, the object still exists with
    // port() 0, and the failure is recorded in the running test.
    start();
}

ServiceProcess::~ServiceProcess() {
    // SIGTERM lets the service shut down normally, and waitpid reaps it. This is skipped after
    // kill() or an early exit, both of which set pid_ to -1.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
}

void ServiceProcess::start() {
    // Each start writes its own numbered log (service-1.log, then service-2.log after one
    // restart), and log() later joins them in order.
    const std::string logPath = dataDir_ + "/service-" + std::to_string(++starts_) + ".log";
    // Port 0 lets the service choose its port, which is then read back from its log below.
    std::vector<std::string> args{VECTRINE_CLOUD_BIN, "--listen", "127.0.0.1:0", "--data", dataDir_,
                                  "--threads",        "8"};
    if (backend_ == Backend::Postgres) {
        args.push_back("--database");
        // The first PostgreSQL run is what starts the shared cluster; SQLite runs pass no
        // --database.
        args.push_back(PgCluster::instance().url());
    }
    args.insert(args.end(), extra_.begin(), extra_.end());
    pid_ = fork();
    // In the child, stdout and stderr go to the log before exec. Exit code 127 marks a failed
    // exec, and _exit skips the parent's destructors.
    if (pid_ == 0) {
        const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        // execv needs mutable char pointers; they point into args, which stays alive in the child
        // until exec replaces the process.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    static const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)/");
    // Polls every 50 ms for at most 200 rounds, about 10 seconds, and stops once a port is found.
    for (int i = 0; i < 200 && port_ == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto m = listening.match(QString::fromStdString(readFile(logPath)));
        if (m.hasMatch()) port_ = m.captured(1).toInt();
        int status = 0;
        // A non-blocking reap catches a child that has already exited, such as one whose exec
        // failed. pid_ then becomes -1 so that kill() and the destructor leave it alone.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
    }
    // ADD_FAILURE records a non-fatal failure in the current test, with the log attached, instead
    // of throwing from the constructor.
    if (port_ == 0) ADD_FAILURE() << "the service did not start:\n" << readFile(logPath);
}

void ServiceProcess::kill() {
    // Repeat calls do nothing, because the first one sets pid_ to -1.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void ServiceProcess::restart() {
    kill();
    // Without this reset, start()'s polling loop would not run and would keep the old port.
    port_ = 0;
    start();
}

std::string ServiceProcess::log() const {
    std::string all;
    // Reads every numbered log from 1 to starts_, so output from before each restart is included.
    for (int i = 1; i <= starts_; ++i)
        all += readFile(dataDir_ + "/service-" + std::to_string(i) + ".log");
    return all;
}

std::optional<Json> ServiceProcess::post(const std::string& path, const Json& body, int* http) {
    return postRaw(path, body.dump(), http);
}

std::optional<Json> ServiceProcess::postRaw(const std::string& path, const std::string& body,
                                            int* http) {
    // A new client for each call. The 60-second timeouts leave room for the multi-megabyte uploads
    // some tests send.
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    client.set_write_timeout(60, 0);
    // Callers pass only the part of the path after /webRequest.
    return parseAnswer(client.Post(("/webRequest" + path).c_str(), body, "application/json"), http);
}

std::optional<Json> ServiceProcess::get(const std::string& pathAndQuery, int* http) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    return parseAnswer(client.Get(("/webRequest" + pathAndQuery).c_str()), http);
}

httplib::Result ServiceProcess::rawGet(const std::string& url) {
    httplib::Client client("127.0.0.1", port_);
    // Thumbnail addresses come back as absolute URLs on this host and port. Removing that prefix
    // turns them into a path; URLs without it are sent unchanged.
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
    return client.Get(url.starts_with(prefix) ? url.substr(prefix.size()).c_str() : url.c_str());
}

std::string ServiceProcess::mailedCode(const std::string& email) const {
    QDir outbox(QString::fromStdString(dataDir_ + "/outbox"));
    // Sorted by file name, descending, and the first file that matches wins.
    const QStringList files = outbox.entryList({"*.txt"}, QDir::Files, QDir::Name | QDir::Reversed);
    // Matches exactly seven ASCII letters or digits after "Code: ".
    static const QRegularExpression code("Code: ([A-Za-z0-9]{7})");
    for (const QString& f : files) {
        QFile file(outbox.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        // Only messages whose first line names exactly this recipient count, so codes mailed to
        // other test accounts are ignored.
        if (!text.startsWith(QString::fromStdString("To: " + email + "\n"))) continue;
        const auto m = code.match(text);
        if (m.hasMatch()) return m.captured(1).toStdString();
    }
    // Empty when no message matches; the tests check for a size of 7.
    return {};
}

// ---- fixture and helpers ----------------------------------------------------------------

void CloudTest::SetUp() {
    // PostgreSQL runs are skipped, not failed, when the shared cluster is unavailable, and the
    // skip shows the reason.
    if (GetParam() == Backend::Postgres && !PgCluster::instance().available())
        GTEST_SKIP() << "PostgreSQL could not be started: " << PgCluster::instance().reason();
    service = startService();
}

std::unique_ptr<ServiceProcess> CloudTest::startService(std::vector<std::string> extra) {
    // Extra services use the same backend as the test parameter. For PostgreSQL that means the
    // same shared database URL.
    return std::make_unique<ServiceProcess>(GetParam(), std::move(extra));
}

Json CloudTest::registerUser(ServiceProcess& s, const std::string& name,
                             const std::string& password) {
    // The confirmation repeats the password, and each call uses a fresh address, so repeated calls
    // never collide.
    const auto answer = s.post("/auth/register", {{"displayName", name},
                                                  {"email", uniqueEmail()},
                                                  {"password", password},
                                                  {"confirmPassword", password}});
    EXPECT_TRUE(answer && (*answer)["status"] == 0) << (answer ? answer->dump() : "no answer");
    // Returns a null Json when there was no answer at all.
    return answer ? (*answer)["user"] : Json();
}

std::string uniqueEmail() {
    // The counter is atomic because some tests post from several threads. The seed is drawn once
    // per process, giving addresses like user123x0 and user123x1 that differ between runs against
    // the shared database.
    static std::atomic<int> counter{0};
    static const unsigned seed = std::random_device{}();
    return "user" + std::to_string(seed) + "x" + std::to_string(counter++) + "@example.com";
}

std::string pngBytes(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(0xff2196f3);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded into memory through the QBuffer; the result is raw PNG bytes, not Base64.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string base64(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// marker is what tests change to tell versions of the same project apart.
Json projectDocument(const std::string& projectId, const std::string& name, int marker) {
    Json config;
    config["projectID"] = projectId;
    config["projectName"] = name;
    config["canvasWidth"] = 1200.0;
    config["canvasHeight"] = 800.5;
    Json doc;
    doc["version"] = 3;
    doc["config"] = config;
    doc["layers"] = Json::array({{{"id", 4829103847561LL},
                                  {"name", "Layer 1"},
                                  {"marker", marker},
                                  {"points", Json::array({Json::array({10.0, 20.25, 0, 1})})}}});
    doc["mirror"] = Json::object();
    return doc;
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    // Gives instantiated test names a readable suffix, for example
    // Sqlite/CloudTest.AccountLife/sqlite.
    return info.param == Backend::Sqlite ? "sqlite" : "postgres";
}

}  // namespace vtn::test
