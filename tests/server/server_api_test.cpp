// The service's whole contract over HTTP: accounts, cloud projects, backups, the build record
// and every kind of refusal. Runs on SQLite and on PostgreSQL.
#include "cloud_test_support.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <thread>

namespace vtn::test {
namespace {

// A 4 x 4 PNG built once and used as the valid thumbnail throughout.
const std::string kPng = pngBytes();

// What the editor's account record reader insists on.
void expectUserRecord(const Json& user) {
    // ASSERT in a void helper only returns from the helper; the test itself keeps running.
    ASSERT_TRUE(user.is_object());
    const std::vector<std::string> order{"uid",       "displayName",   "email",         "photoURL",
                                         "signupVia", "token",         "creation",      "modified",
                                         "disabled",  "emailVerified", "currentProject"};
    std::vector<std::string> keys;
    // Json is ordered_json, which keeps keys in the order they were parsed, so this compares the
    // exact field order of the answer.
    for (auto it = user.begin(); it != user.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, order);
    for (const char* k : {"uid", "displayName", "email", "photoURL", "signupVia", "token"})
        EXPECT_TRUE(user[k].is_string()) << k;
    EXPECT_TRUE(user["creation"].is_number_integer());
    EXPECT_TRUE(user["modified"].is_number_integer());
    EXPECT_TRUE(user["disabled"].is_boolean());
    EXPECT_TRUE(user["emailVerified"].is_boolean());
    EXPECT_TRUE(user["currentProject"].is_null() || user["currentProject"].is_string());
}

// Same exact-order check for gallery entries. The thumbnail must also be an absolute URL on this
// service's own port.
void expectGalleryItem(const Json& item, int port) {
    const std::vector<std::string> order{"name",   "projectID", "thumbnail", "uid",
                                         "public", "creator",   "modified"};
    std::vector<std::string> keys;
    for (auto it = item.begin(); it != item.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, order);
    for (const char* k : {"name", "projectID", "thumbnail", "uid", "creator"})
        EXPECT_TRUE(item[k].is_string()) << k;
    EXPECT_TRUE(item["public"].is_boolean());
    EXPECT_TRUE(item["modified"].is_number_integer());
    EXPECT_TRUE(item["thumbnail"].get<std::string>().starts_with(
        "http://127.0.0.1:" + std::to_string(port) + "/webRequest/vtn/thumbnail/"));
}

// Returns the answer's integer status field. It returns -1 when there was no answer, no field, or
// a non-integer field, so a missing answer never equals an expected status.
int statusOf(const std::optional<Json>& answer) {
    return answer && answer->contains("status") && (*answer)["status"].is_number_integer()
               ? (*answer)["status"].get<int>()
               : -1;
}

TEST_P(CloudTest, AccountLife) {
    ServiceProcess& s = *service;
    const std::string email = uniqueEmail();
    auto reg = s.post("/auth/register", {{"displayName", "Ada"},
                                         {"email", email},
                                         {"password", "first#1"},
                                         {"confirmPassword", "first#1"}});
    ASSERT_EQ(statusOf(reg), 0) << reg->dump();
    expectUserRecord((*reg)["user"]);
    EXPECT_EQ((*reg)["user"]["emailVerified"], false);
    EXPECT_EQ((*reg)["user"]["currentProject"], nullptr);
    // The registration token is 64 characters long.
    EXPECT_EQ((*reg)["user"]["token"].get<std::string>().size(), 64u);

    auto login =
        s.post("/auth/login", {{"email", email}, {"password", "first#1"}, {"service", "vtn"}});
    ASSERT_EQ(statusOf(login), 0);
    expectUserRecord((*login)["user"]);
    const std::string token = (*login)["user"]["token"];
    // Login issues a new token instead of returning the one from registration.
    EXPECT_NE(token, (*reg)["user"]["token"]);

    // Both /user/profile/ with the trailing slash and /user/profile without it are exercised.
    auto profile = s.get("/user/profile/?token=" + token + "&service=vtn");
    ASSERT_EQ(statusOf(profile), 0);
    expectUserRecord((*profile)["user"]);
    EXPECT_EQ((*profile)["user"]["email"], email);
    EXPECT_EQ((*profile)["user"]["token"], token);

    ASSERT_EQ(statusOf(s.post("/user/profile",
                              {{"token", token}, {"data", {{"displayName", "Ada L."}}}})),
              0);
    EXPECT_EQ((*s.get("/user/profile?token=" + token + "&service=vtn"))["user"]["displayName"],
              "Ada L.");

    // E-mail verification with a code from the outbox; a wrong code first.
    ASSERT_EQ(
        statusOf(s.post("/user/sendVerificationMail", {{"service", "vtn"}, {"token", token}})), 0);
    const std::string code = s.mailedCode(email);
    ASSERT_EQ(code.size(), 7u);
    // A code that is sure to be wrong but has the right length: all Bs if the real code happens to
    // be all As, otherwise all As.
    const std::string wrong = code == "AAAAAAA" ? "BBBBBBB" : "AAAAAAA";
    // Refusal is status 1.
    EXPECT_EQ(statusOf(s.post("/user/confirmWithCode", {{"code", wrong}, {"token", token}})), 1);
    EXPECT_EQ(statusOf(s.post("/user/confirmWithCode", {{"code", code}, {"token", token}})), 0);
    EXPECT_EQ((*s.get("/user/profile/?token=" + token + "&service=vtn"))["user"]["emailVerified"],
              true);
    // A code works once.
    EXPECT_EQ(statusOf(s.post("/user/confirmWithCode", {{"code", code}, {"token", token}})), 1);

    // Password reset; an unknown address gets the same answer.
    auto unknown = s.post("/auth/verifyEmail", {{"email", uniqueEmail()}});
    EXPECT_EQ(statusOf(unknown), 0);
    ASSERT_EQ(statusOf(s.post("/auth/verifyEmail", {{"email", email}})), 0);
    // A verification message and a reset message now both exist for this address. mailedCode reads
    // names in descending order and must return the reset code.
    const std::string resetCode = s.mailedCode(email);
    ASSERT_EQ(resetCode.size(), 7u);
    // The space breaks the password rule, and the exact message text is checked as part of the
    // contract.
    auto badRule = s.post("/auth/resetPassword",
                          {{"email", email}, {"code", resetCode}, {"newPassword", "no spaces"}});
    EXPECT_EQ(statusOf(badRule), 1);
    EXPECT_EQ((*badRule)["message"],
              "Invalid Password | Valid values include a-z,A-Z,0-9 or [](){}.!#&@");
    ASSERT_EQ(
        statusOf(s.post("/auth/resetPassword",
                        {{"email", email}, {"code", resetCode}, {"newPassword", "second@2"}})),
        0);
    // The reset replaced the old password.
    EXPECT_EQ(statusOf(s.post("/auth/login", {{"email", email}, {"password", "first#1"}})), 1);
    EXPECT_EQ(statusOf(s.post("/auth/login", {{"email", email}, {"password", "second@2"}})), 0);
    // The reset ended the old sessions.
    EXPECT_EQ(statusOf(s.get("/user/profile/?token=" + token + "&service=vtn")), 1);

    // Secrets never reach the log.
    const std::string log = s.log();
    // Each secret is searched for verbatim across the logs of every start.
    for (const std::string& secret :
         {std::string("first#1"), std::string("second@2"), token, code, resetCode})
        EXPECT_EQ(log.find(secret), std::string::npos) << "log carries a secret";
    // Shows that requests really were logged, so the absence checks above prove something.
    EXPECT_NE(log.find("POST /webRequest/auth/login 200"), std::string::npos);
}

TEST_P(CloudTest, ProjectsAndGalleryPaging) {
    ServiceProcess& s = *service;
    const Json user = registerUser(s, "Painter");
    const std::string token = user["token"];
    // Nothing stored yet.
    auto empty = s.get("/vtn/gallery?token=" + token + "&lastIndex=0");
    ASSERT_EQ(statusOf(empty), 0);
    EXPECT_TRUE((*empty)["files"].empty());
    // checkIfSaved answers 1 for a project that is not stored.
    EXPECT_EQ(statusOf(s.get("/vtn/checkIfSaved?token=" + token + "&pid=p0")), 1);

    // 25 projects, p0 to p24: even indices are public, and each marker equals its index.
    for (int i = 0; i < 25; ++i) {
        const Json doc =
            projectDocument("p" + std::to_string(i), "Project " + std::to_string(i), i);
        ASSERT_EQ(statusOf(s.post("/vtn/gallery", {{"token", token},
                                                   {"data", doc},
                                                   {"thumbnail", base64(kPng)},
                                                   {"public", i % 2 == 0}})),
                  0)
            << i;
    }
    // Saving again updates in place and moves the project to the front.
    ASSERT_EQ(statusOf(s.post("/vtn/gallery", {{"token", token},
                                               {"data", projectDocument("p3", "Renamed", 99)},
                                               {"thumbnail", base64(kPng)},
                                               {"public", true}})),
              0);

    std::vector<Json> items;
    long long lastIndex = 0;
    // Pages hold 10 items: 25 items come as 10, 10 and 5, then an empty page. Each next request
    // passes the modified value of the last item seen, so a page holds only older items.
    for (std::size_t expected : {10u, 10u, 5u, 0u}) {
        auto page =
            s.get("/vtn/gallery?token=" + token + "&lastIndex=" + std::to_string(lastIndex));
        ASSERT_EQ(statusOf(page), 0);
        ASSERT_EQ((*page)["files"].size(), expected) << "page after " << lastIndex;
        for (const Json& item : (*page)["files"]) {
            expectGalleryItem(item, s.port());
            items.push_back(item);
        }
        // The cursor stays as it is after the empty page.
        if (expected) lastIndex = (*page)["files"].back()["modified"];
    }
    ASSERT_EQ(items.size(), 25u);
    // p3 was saved last, so it comes first; the others follow newest first, from p24 down to p0.
    EXPECT_EQ(items[0]["projectID"], "p3");
    EXPECT_EQ(items[0]["name"], "Renamed");
    EXPECT_EQ(items[0]["public"], true);
    EXPECT_EQ(items[1]["projectID"], "p24");
    EXPECT_EQ(items[24]["projectID"], "p0");
    EXPECT_EQ(items[24]["creator"], "Painter");
    EXPECT_EQ(items[24]["uid"], user["uid"]);
    // Strictly decreasing modified values mean no two saves share a timestamp, so cursor paging
    // cannot skip or repeat an entry.
    for (std::size_t i = 1; i < items.size(); ++i)
        EXPECT_GT(items[i - 1]["modified"], items[i]["modified"]);

    // One project's data, exactly as sent (numbers keep their form).
    auto item = s.get("/vtn/galleryItem/?token=" + token + "&pid=p7");
    ASSERT_EQ(statusOf(item), 0);
    // p7 is private, but its owner reads it back equal to the document that was sent.
    EXPECT_EQ((*item)["data"], projectDocument("p7", "Project 7", 7));
    EXPECT_EQ(statusOf(s.get("/vtn/checkIfSaved?token=" + token + "&pid=p7")), 0);

    // The thumbnail is served at its address, as stored.
    auto png = s.rawGet(items[3]["thumbnail"]);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(png->body, kPng);
    // A well-formed but unknown thumbnail name gets 404.
    auto guessed = s.rawGet("/webRequest/vtn/thumbnail/" + std::string(64, 'a') + ".png");
    ASSERT_TRUE(guessed);
    EXPECT_EQ(guessed->status, 404);

    // Another account sees public projects only.
    const std::string other = registerUser(s, "Other")["token"];
    // p8 has an even index, so it is public; p7 is private.
    EXPECT_EQ(statusOf(s.get("/vtn/galleryItem/?token=" + other + "&pid=p8")), 0);  // public
    EXPECT_EQ(statusOf(s.get("/vtn/galleryItem/?token=" + other + "&pid=p7")), 1);  // private
    // checkIfSaved is per account: another account's public project does not count as saved for
    // this one.
    EXPECT_EQ(statusOf(s.get("/vtn/checkIfSaved?token=" + other + "&pid=p8")), 1);
    // The gallery lists only the caller's own projects.
    EXPECT_TRUE((*s.get("/vtn/gallery?token=" + other + "&lastIndex=0"))["files"].empty());
}

TEST_P(CloudTest, LiveBackup) {
    ServiceProcess& s = *service;
    const std::string token = registerUser(s)["token"];
    auto none = s.get("/vtn/liveBackup/?token=" + token + "&pid=live1");
    // Status 2, unlike refusal 1, means no backup exists for this project.
    EXPECT_EQ(statusOf(none), 2);
    // The second write replaces the first: each read returns the marker of the version just
    // written.
    for (int version : {1, 2}) {
        ASSERT_EQ(statusOf(s.post(
                      "/vtn/liveBackup",
                      {{"token", token}, {"data", projectDocument("live1", "Live", version)}})),
                  0);
        auto back = s.get("/vtn/liveBackup/?token=" + token + "&pid=live1");
        ASSERT_EQ(statusOf(back), 0);
        EXPECT_EQ((*back)["data"], projectDocument("live1", "Live", version));
    }
    // Writing a live backup also sets the account's currentProject to that project id.
    EXPECT_EQ((*s.get("/user/profile/?token=" + token + "&service=vtn"))["user"]["currentProject"],
              "live1");
    // Backups are per account.
    const std::string other = registerUser(s)["token"];
    // The same pid under another account still finds nothing.
    EXPECT_EQ(statusOf(s.get("/vtn/liveBackup/?token=" + other + "&pid=live1")), 2);
}

// The editor uploads a snapshot of the whole canvas (up to 1920 x 1920) with the reference picture
// behind the drawing; noise is the worst such picture for PNG, and must still be stored.
TEST_P(CloudTest, ASnapshotOfTheLargestCanvasIsStored) {
    QImage canvas(1920, 1920, QImage::Format_ARGB32);
    // The fixed seed makes the image, and the size of its PNG, the same in every run.
    QRandomGenerator noise(7);
    for (int y = 0; y < canvas.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(canvas.scanLine(y));
        // Each pixel is opaque, with its colour taken from the top 24 bits of a 32-bit random
        // draw.
        for (int x = 0; x < canvas.width(); ++x) line[x] = 0xff000000u | (noise.generate() >> 8);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(canvas.save(&buffer, "PNG"));
    // Checks the premise of the test: the noise must compress badly enough to exceed 10 MB.
    ASSERT_GT(png.size(), 10 * 1024 * 1024) << "not a worst case: " << png.size();

    ServiceProcess& s = *service;
    const std::string token = registerUser(s)["token"];
    // Base64 makes the request body about a third larger than the PNG, and it must still be
    // accepted.
    auto saved = s.post("/vtn/gallery", {{"token", token},
                                         {"data", projectDocument("big1", "Photo")},
                                         {"thumbnail", png.toBase64().toStdString()},
                                         {"public", false}});
    ASSERT_EQ(statusOf(saved), 0) << (saved ? saved->dump() : "no answer");
    auto page = s.get("/vtn/gallery?token=" + token + "&lastIndex=0");
    ASSERT_EQ(statusOf(page), 0);
    // The only project sits at index 0.
    auto back = s.rawGet((*page)["files"][0]["thumbnail"]);
    ASSERT_TRUE(back);
    // EXPECT_TRUE on == keeps gtest from printing megabytes of bytes when the check fails.
    EXPECT_TRUE(back->body == png.toStdString());
}

TEST_P(CloudTest, BuildRecord) {
    EXPECT_EQ(statusOf(service->get("/checkUpdates?service=vtn")), 1);  // no record configured
    // QTemporaryFile deletes the file when it goes out of scope, so it exists for the whole life
    // of the second service.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const Json record = {
        {"version", 9},
        {"strict", false},
        {"name", "v2.6.0"},
        {"links", {{"windows", "https://example.com/w"}, {"macos", "https://example.com/m"}}}};
    file.write(QByteArray::fromStdString(record.dump()));
    // The write is flushed so the service, a separate process, reads the complete JSON.
    file.flush();
    // A second service reads the record; the one from SetUp keeps running beside it.
    auto withRecord = startService({"--build-record", file.fileName().toStdString()});
    auto answer = withRecord->get("/checkUpdates?service=vtn");
    ASSERT_EQ(statusOf(answer), 0);
    // The record comes back unchanged.
    EXPECT_EQ((*answer)["data"], record);
}

// Names with SQL metacharacters and text from beyond ASCII come back exactly.
TEST_P(CloudTest, NamesStoredIntact) {
    ServiceProcess& s = *service;
    // Each name is used as display name, project name and project id.
    for (const std::string name : {"Robert'); DROP TABLE users;--", "a\"b\\c;d%e_f",
                                   "Zoë Ünal 東京 🎨", "' OR '1'='1", "$1 :name ?"}) {
        SCOPED_TRACE(name);
        const Json user = registerUser(s, name);
        EXPECT_EQ(user["displayName"], name);
        const std::string token = user["token"];
        ASSERT_EQ(statusOf(s.post("/vtn/gallery", {{"token", token},
                                                   {"data", projectDocument(name, name)},
                                                   {"thumbnail", base64(kPng)},
                                                   {"public", false}})),
                  0);
        const auto page = s.get("/vtn/gallery?token=" + token + "&lastIndex=0");
        ASSERT_EQ(statusOf(page), 0);
        ASSERT_EQ((*page)["files"].size(), 1u);
        EXPECT_EQ((*page)["files"][0]["name"], name);
        EXPECT_EQ((*page)["files"][0]["projectID"], name);
        EXPECT_EQ((*page)["files"][0]["creator"], name);
        // The id contains quotes, spaces, percent signs and non-ASCII text, so the query is built
        // with httplib's encoder rather than by joining strings.
        httplib::Params q{{"token", token}, {"pid", name}};
        const auto item = s.get("/vtn/galleryItem/?" + httplib::detail::params_to_query_str(q));
        ASSERT_EQ(statusOf(item), 0);
        EXPECT_EQ((*item)["data"], projectDocument(name, name));
        // Shows the name also survives being edited, not only being created.
        ASSERT_EQ(statusOf(s.post("/user/profile",
                                  {{"token", token}, {"data", {{"displayName", name + "!"}}}})),
                  0);
        EXPECT_EQ((*s.get("/user/profile/?token=" + token + "&service=vtn"))["user"]["displayName"],
                  name + "!");
    }
}

TEST_P(CloudTest, Refusals) {
    ServiceProcess& s = *service;
    const std::string email = uniqueEmail();
    // Registered by hand, not through registerUser, so the test knows both the address and the
    // password.
    const Json user = (*s.post("/auth/register", {{"displayName", "Owner"},
                                                  {"email", email},
                                                  {"password", "right1"},
                                                  {"confirmPassword", "right1"}}))["user"];
    const std::string token = user["token"];
    const std::string otherToken = registerUser(s)["token"];
    ASSERT_EQ(statusOf(s.post("/vtn/gallery", {{"token", token},
                                               {"data", projectDocument("mine", "Mine")},
                                               {"thumbnail", base64(kPng)},
                                               {"public", false}})),
              0);
    const Json doc = projectDocument("x1", "X");
    // A valid PNG start followed by 15 MB of zeros, expected to be refused with 413.
    const std::string bigPng = std::string(kPng) + std::string(15 * 1024 * 1024, '\0');

    // Each case gives a label for the trace, the HTTP method, the path with its query, the raw
    // body (empty for GET) and the expected HTTP status.
    struct Case {
        const char* what;
        const char* method;
        std::string path;
        std::string body;
        int http;
    };
    // Every case must produce a JSON object with status 1 and a string message; only the HTTP
    // status differs.
    const std::vector<Case> cases = {
        {"wrong password", "POST", "/auth/login",
         Json{{"email", email}, {"password", "wrong1"}}.dump(), 401},
        {"unknown address", "POST", "/auth/login",
         Json{{"email", uniqueEmail()}, {"password", "right1"}}.dump(), 401},
        {"address taken", "POST", "/auth/register",
         Json{{"displayName", "B"}, {"email", email}, {"password", "right1"}}.dump(), 409},
        {"password rule", "POST", "/auth/register",
         Json{{"displayName", "B"}, {"email", uniqueEmail()}, {"password", "abc"}}.dump(), 400},
        {"passwords differ", "POST", "/auth/register",
         Json{{"displayName", "B"},
              {"email", uniqueEmail()},
              {"password", "abcde"},
              {"confirmPassword", "abcdf"}}
             .dump(),
         400},
        {"bad e-mail", "POST", "/auth/register",
         Json{{"displayName", "B"}, {"email", "not-an-address"}, {"password", "abcde"}}.dump(),
         400},
        {"empty name", "POST", "/auth/register",
         Json{{"displayName", "  "}, {"email", uniqueEmail()}, {"password", "abcde"}}.dump(), 400},
        {"unknown token", "GET", "/user/profile/?token=" + std::string(64, '0') + "&service=vtn",
         "", 401},
        {"no token", "GET", "/vtn/gallery?lastIndex=0", "", 401},
        {"malformed token", "POST", "/vtn/liveBackup",
         Json{{"token", "' OR 1=1 --"}, {"data", doc}}.dump(), 401},
        {"another's private project", "GET", "/vtn/galleryItem/?token=" + otherToken + "&pid=mine",
         "", 404},
        {"malformed JSON", "POST", "/auth/login", "{\"email\": \"a@b.c\", ", 400},
        {"not an object", "POST", "/auth/login", "[1, 2]", 400},
        {"email as number", "POST", "/auth/login",
         Json{{"email", 5}, {"password", "right1"}}.dump(), 400},
        {"public as text", "POST", "/vtn/gallery",
         Json{{"token", token}, {"data", doc}, {"thumbnail", base64(kPng)}, {"public", "yes"}}
             .dump(),
         400},
        {"data as text", "POST", "/vtn/liveBackup", Json{{"token", token}, {"data", "{}"}}.dump(),
         400},
        {"project id as number", "POST", "/vtn/liveBackup",
         Json{{"token", token}, {"data", {{"config", {{"projectID", 12}}}}}}.dump(), 400},
        {"token as number", "POST", "/user/profile",
         Json{{"token", 7}, {"data", {{"displayName", "x"}}}}.dump(), 400},
        {"lastIndex not a number", "GET", "/vtn/gallery?token=" + token + "&lastIndex=abc", "",
         400},
        {"negative lastIndex", "GET", "/vtn/gallery?token=" + token + "&lastIndex=-5", "", 400},
        {"thumbnail not PNG", "POST", "/vtn/gallery",
         Json{{"token", token},
              {"data", doc},
              {"thumbnail", base64("GIF89a not a png at all")},
              {"public", true}}
             .dump(),
         400},
        {"thumbnail not Base64", "POST", "/vtn/gallery",
         Json{{"token", token}, {"data", doc}, {"thumbnail", "%%%"}, {"public", true}}.dump(), 400},
        {"truncated PNG", "POST", "/vtn/gallery",
         Json{{"token", token},
              {"data", doc},
              {"thumbnail", base64(kPng.substr(0, kPng.size() - 20))},
              {"public", true}}
             .dump(),
         400},
        {"thumbnail over 15 MB", "POST", "/vtn/gallery",
         Json{{"token", token}, {"data", doc}, {"thumbnail", base64(bigPng)}, {"public", true}}
             .dump(),
         413},
        {"nesting too deep", "POST", "/vtn/liveBackup",
         "{\"token\":\"" + token + "\",\"data\":" + std::string(5000, '[') +
             std::string(5000, ']') + "}",
         400},
        {"unknown address", "GET", "/vtn/nothing", "", 404},
        {"outside the base path", "GET", "/../etc/passwd", "", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int http = 0;
        // Bodies other than GET go out as raw text, so malformed JSON reaches the service as
        // written.
        const auto answer = std::string(c.method) == "GET" ? s.get(c.path, &http)
                                                           : s.postRaw(c.path, c.body, &http);
        // ASSERT ends the loop at the first case that gets no JSON answer.
        ASSERT_TRUE(answer) << "no JSON answer";
        EXPECT_EQ(statusOf(answer), 1) << answer->dump();
        EXPECT_TRUE((*answer)["message"].is_string());
        EXPECT_EQ(http, c.http);
    }
    // None of the refused saves stored anything.
    EXPECT_EQ((*s.get("/vtn/gallery?token=" + token + "&lastIndex=0"))["files"].size(), 1u);

    // A 25 MB body is cut off: a 413 answer, or the connection closed before the upload ends.
    int http = 0;
    const std::string huge =
        "{\"token\":\"" + token + "\",\"data\":\"" + std::string(25 * 1024 * 1024, 'x') + "\"}";
    const auto answer = s.postRaw("/vtn/liveBackup", huge, &http);
    if (answer) {
        EXPECT_EQ(http, 413);
        EXPECT_EQ(statusOf(answer), 1);
    } else {
        // With no answer, parseAnswer reported 0.
        EXPECT_EQ(http, 0);
    }
    EXPECT_EQ(statusOf(s.get("/user/profile/?token=" + token + "&service=vtn")), 0)
        << "service still answers";
}

TEST_P(CloudTest, CodesExpireAndAllowFiveTries) {
    // The 1200 ms sleep below outlasts a lifetime of 1, so the code has expired by the time it is
    // used.
    auto shortCodes = startService({"--code-lifetime", "1"});
    ServiceProcess& s = *shortCodes;
    const std::string token = registerUser(s)["token"];
    // Reads back the generated address, which mailedCode needs.
    const std::string email =
        (*s.get("/user/profile/?token=" + token + "&service=vtn"))["user"]["email"];
    ASSERT_EQ(
        statusOf(s.post("/user/sendVerificationMail", {{"service", "vtn"}, {"token", token}})), 0);
    const std::string expired = s.mailedCode(email);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(statusOf(s.post("/user/confirmWithCode", {{"code", expired}, {"token", token}})), 1);

    // Five wrong tries use the code up: the right one is refused on the sixth.
    ServiceProcess& l = *service;
    const std::string token2 = registerUser(l)["token"];
    const std::string email2 =
        (*l.get("/user/profile/?token=" + token2 + "&service=vtn"))["user"]["email"];
    ASSERT_EQ(
        statusOf(l.post("/user/sendVerificationMail", {{"service", "vtn"}, {"token", token2}})), 0);
    const std::string code = l.mailedCode(email2);
    const std::string wrong = code == "AAAAAAA" ? "BBBBBBB" : "AAAAAAA";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf(l.post("/user/confirmWithCode", {{"code", wrong}, {"token", token2}})),
                  1);
    // On the sixth try, even the right code is refused.
    EXPECT_EQ(statusOf(l.post("/user/confirmWithCode", {{"code", code}, {"token", token2}})), 1);
    EXPECT_EQ((*l.get("/user/profile/?token=" + token2 + "&service=vtn"))["user"]["emailVerified"],
              false);
    // Reset codes follow the same rule.
    ASSERT_EQ(statusOf(l.post("/auth/verifyEmail", {{"email", email2}})), 0);
    const std::string reset = l.mailedCode(email2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf(l.post("/auth/resetPassword",
                                  {{"email", email2}, {"code", wrong}, {"newPassword", "newpw1"}})),
                  1);
    // Reset codes follow the same five-then-refused pattern.
    EXPECT_EQ(statusOf(l.post("/auth/resetPassword",
                              {{"email", email2}, {"code", reset}, {"newPassword", "newpw1"}})),
              1);
}

// The editor judges a password after trimming, and its reset form sends the typed text as it is:
// surrounding spaces are not part of the password, wherever they arrive.
TEST_P(CloudTest, PasswordsAreJudgedAndKeptWithoutSurroundingSpaces) {
    ServiceProcess& s = *service;
    const std::string email = uniqueEmail();
    ASSERT_EQ(statusOf(s.post("/auth/register", {{"displayName", "Pad"},
                                                 {"email", email},
                                                 {"password", " padded1 "},
                                                 {"confirmPassword", " padded1 "}})),
              0);
    ASSERT_EQ(statusOf(s.post("/auth/verifyEmail", {{"email", email}})), 0);
    // The spaces around the address and code, and the spaces and tab in the new password, are all
    // sent untrimmed.
    auto reset = s.post("/auth/resetPassword", {{"email", " " + email + " "},
                                                {"code", " " + s.mailedCode(email) + " "},
                                                {"newPassword", "  fresh#2\t"}});
    ASSERT_EQ(statusOf(reset), 0) << reset->dump();
    const struct {
        const char* password;
        int status;
    } logins[] = {{"padded1", 1}, {"fresh#2", 0}, {" fresh#2 ", 0}, {"  fresh#2\t", 0}};
    for (const auto& l : logins)
        EXPECT_EQ(statusOf(s.post("/auth/login", {{"email", email}, {"password", l.password}})),
                  l.status)
            << "'" << l.password << "'";
}

TEST_P(CloudTest, RepeatedFailedLoginsAreSlowedDown) {
    ServiceProcess& s = *service;
    const std::string email = uniqueEmail();
    // Registration succeeds here without confirmPassword.
    ASSERT_EQ(statusOf(s.post("/auth/register",
                              {{"displayName", "L"}, {"email", email}, {"password", "right1"}})),
              0);
    // Five wrong passwords; the sixth attempt is refused with 429 even with the right password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(statusOf(s.post("/auth/login", {{"email", email}, {"password", "wrong1"}})), 1);
    int http = 0;
    auto locked = s.post("/auth/login", {{"email", email}, {"password", "right1"}}, &http);
    EXPECT_EQ(statusOf(locked), 1);
    EXPECT_EQ(http, 429);
}

// Guesses sent all at once must not slip through together before the first ones are counted.
TEST_P(CloudTest, SimultaneousFailedLoginsAreCountedToo) {
    ServiceProcess& s = *service;
    const std::string email = uniqueEmail();
    ASSERT_EQ(statusOf(s.post("/auth/register",
                              {{"displayName", "P"}, {"email", email}, {"password", "right1"}})),
              0);
    // One slot per thread, and each thread writes only its own element, so no lock is needed.
    std::vector<int> http(16, 0);
    std::vector<std::thread> guesses;
    for (std::size_t i = 0; i < http.size(); ++i)
        guesses.emplace_back([&, i] {
            s.post("/auth/login", {{"email", email}, {"password", "wrong" + std::to_string(i)}},
                   &http[i]);
        });
    for (auto& t : guesses) t.join();
    std::string answers;
    for (int code : http) answers += std::to_string(code) + " ";
    // A burst of new connections can overflow httplib's short listen queue, and such a request
    // may then go unanswered (0); it never reached the service, so it was not counted either.
    const auto checked = std::count(http.begin(), http.end(), 401);
    const auto slowed = std::count(http.begin(), http.end(), 429);
    const auto unanswered = std::count(http.begin(), http.end(), 0);
    EXPECT_EQ(checked, 5) << "password checks: " << answers;
    EXPECT_EQ(checked + slowed + unanswered, 16) << answers;
}

TEST_P(CloudTest, ExpiredTokensAreRefused) {
    // A token lifetime of 1 expires during the 1200 ms sleep, so the same request succeeds before
    // it and is refused after.
    auto shortTokens = startService({"--token-lifetime", "1"});
    const std::string token = registerUser(*shortTokens)["token"];
    EXPECT_EQ(statusOf(shortTokens->get("/vtn/gallery?token=" + token + "&lastIndex=0")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(statusOf(shortTokens->get("/vtn/gallery?token=" + token + "&lastIndex=0")), 1);
}

// Two instantiations with one value each, named Sqlite and Postgres, so each backend can be
// filtered on its own.
INSTANTIATE_TEST_SUITE_P(Sqlite, CloudTest, ::testing::Values(Backend::Sqlite), backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, CloudTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace vtn::test
