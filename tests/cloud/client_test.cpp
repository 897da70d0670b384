// UserService against a scripted peer on loopback: the exact requests, and every answer a real
// service rarely gives (error statuses, broken bodies, wrong types, other charsets, no service).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>

#include "client_outcome.h"
#include "cloud_settings.h"
#include "cloud_test_support.h"
#include "encrypted_shared_prefs.h"
#include "locator.h"
#include "user_service.h"

namespace vtn {
namespace {

using test::run;
using test::ScriptedPeer;

// Each test gets a fresh temporary settings file and a scripted peer on loopback; services are
// built against that file.
class ClientTest : public ::testing::Test {
protected:
    // The refused case further down changes this setting and then builds a new service, so the
    // address is written here before any service exists.
    void SetUp() override { settings.set(kCloudUrlSetting, peer.base()); }

    // The sign-in a previous run left behind.
    void storeRecord(const ordered_json& user) {
        // Writes through the same encrypted store and settings file the service reads at start-up,
        // imitating an earlier run. ASSERT is allowed here because the helper returns void.
        EncryptedSharedPrefs prefs(settings.file());
        prefs.initializeSharedPrefs();
        ASSERT_TRUE(prefs.updateLocalProfile(QString::fromStdString(toJsonText(user))));
    }
    QString storedRecord() const {
        EncryptedSharedPrefs prefs(settings.file());
        prefs.initializeSharedPrefs();
        auto r = prefs.getLocalProfile();
        return r.ok() && r.value() ? *r.value() : QStringLiteral("<none>");
    }

    // A service whose start-up restore has finished.
    std::unique_ptr<UserService> start() {
        // Waits up to 60 seconds for the start-up restore to finish.
        auto service = std::make_unique<UserService>(settings.file());
        QSignalSpy restored(service.get(), &UserService::localAuthFinished);
        EXPECT_TRUE(restored.wait(60'000));
        // Clears the requests recorded during the restore, such as the refresh at start. Later
        // checks of peer.seen() then count only what the test itself caused.
        peer.forget();
        return service;
    }

    // Signed in from the stored record (the refresh at start is refused by the peer's default
    // answer, which keeps the stored record), working on project "p1".
    ordered_json signedInUser(const std::string& token = "tok-1") {
        ordered_json user = test::sampleUser(token);
        user["currentProject"] = "p1";
        return user;
    }
    // The stored record with currentProject "p1" makes the backup and item operations below target
    // p1.
    std::unique_ptr<UserService> startSignedIn(const std::string& token = "tok-1") {
        storeRecord(signedInUser(token));
        auto service = start();
        // This is EXPECT, not ASSERT, because the helper returns a value.
        EXPECT_TRUE(service->user().has_value());
        return service;
    }

    test::TempSettings settings;
    ScriptedPeer peer;
};

// --- the requests ---------------------------------------------------------------------------

struct RequestCase {
    // One request to check: how to start it, and the method, target and body the peer must
    // receive.
    const char* name;
    std::function<void(UserService&, std::function<void()>)> call;
    const char* method;
    const char* target;
    const char* body;  // nullptr: a GET without body or Content-Type
};

// Adapts a typed result callback into a plain signal of completion and drops the result; these
// cases only look at the request sent.
template <class T>
std::function<void(Result<T>)> then(std::function<void()> done) {
    return [done](Result<T>) { done(); };
}

// A stored token of "t+k/1=" must appear as "t%2Bk%2F1%3D" in each query.
TEST_F(ClientTest, SendsEachRequestExactly) {
    // A token and ids with characters that must be percent-encoded in a query.
    ordered_json user = signedInUser("t+k/1=");
    // The space must reach the backup query as "p%201".
    user["currentProject"] = "p 1";
    storeRecord(user);
    auto service = start();
    ASSERT_TRUE(service->user().has_value());
    // Live backup has to be on, or liveUpdate sends nothing and its case would see no request.
    service->toggleLiveBackup(true);

    const std::string t = R"("token":"t+k/1=")";
    const std::string q = "token=t%2Bk%2F1%3D";
    const RequestCase cases[] = {
        {"login",
         [](UserService& s, auto d) {
             // The expected body shows the given keys kept in order, with "service":"vtn" appended
             // after them.
             s.loginUser({{"email", "a@b.c"}, {"password", "pw"}, {"remember", true}},
                         then<VTNUser>(d));
         },
         "POST", "/webRequest/auth/login",
         R"({"email":"a@b.c","password":"pw","remember":true,"service":"vtn"})"},
        {"register",
         [](UserService& s, auto d) {
             // The non-ASCII name must go out as raw UTF-8 inside the JSON, not as an escape.
             s.registerUser({{"displayName", "Zoë"},
                             {"email", "z@e.c"},
                             {"password", "p"},
                             {"confirmPassword", "p"}},
                            then<VTNUser>(d));
         },
         "POST", "/webRequest/auth/register",
         R"({"displayName":"Zoë","email":"z@e.c","password":"p","confirmPassword":"p"})"},
        {"profile", [](UserService& s, auto d) { s.getUserProfile(then<VTNUser>(d)); }, "GET",
         "/webRequest/user/profile/?token=t%2Bk%2F1%3D&service=vtn", nullptr},
        {"updateProfile",
         [](UserService& s, auto d) {
             // The fields go under "data", after the token.
             s.updateProfile({{"displayName", "New"}}, then<Nothing>(d));
         },
         "POST", "/webRequest/user/profile", R"({"token":"t+k/1=","data":{"displayName":"New"}})"},
        {"mail", [](UserService& s, auto d) { s.sendVerificationMail(then<bool>(d)); }, "POST",
         "/webRequest/user/sendVerificationMail", R"({"service":"vtn","token":"t+k/1="})"},
        {"confirm", [](UserService& s, auto d) { s.confirmWithCode("123456", then<bool>(d)); },
         "POST", "/webRequest/user/confirmWithCode", R"({"code":"123456","token":"t+k/1="})"},
        {"verifyEmail",
         [](UserService& s, auto d) { s.verifyEmailForPasswordReset("z@e.c", then<bool>(d)); },
         "POST", "/webRequest/auth/verifyEmail", R"({"email":"z@e.c"})"},
        {"resetPassword",
         [](UserService& s, auto d) {
             s.updatePassword("123456", "z@e.c", "new pw", then<bool>(d));
         },
         "POST", "/webRequest/auth/resetPassword",
         R"({"email":"z@e.c","code":"123456","newPassword":"new pw"})"},
        {"save",
         [](UserService& s, auto d) {
             // The body keeps 1200.0 with its decimal part, and the key order is token, data,
             // thumbnail, public.
             s.saveFile({{"config", {{"projectID", "P1"}}}, {"w", 1200.0}},
                        "data:image/png;base64,AAAA", true, then<bool>(d));
         },
         "POST", "/webRequest/vtn/gallery",
         R"({"token":"t+k/1=","data":{"config":{"projectID":"P1"},"w":1200.0},)"
         R"("thumbnail":"data:image/png;base64,AAAA","public":true})"},
        {"gallery",
         [](UserService& s, auto d) { s.getGalleryItems(20, then<std::vector<GalleryItem>>(d)); },
         "GET", "/webRequest/vtn/gallery?token=t%2Bk%2F1%3D&lastIndex=20", nullptr},
        {"item",
         [](UserService& s, auto d) {
             // Space becomes %20, not +, and & is encoded so that it does not split the query.
             s.getGalleryItemData("a b&c", then<std::optional<ordered_json>>(d));
         },
         "GET", "/webRequest/vtn/galleryItem/?token=t%2Bk%2F1%3D&pid=a%20b%26c", nullptr},
        {"backup",
         [](UserService& s, auto d) { s.getRecentBackup(then<std::optional<ordered_json>>(d)); },
         "GET", "/webRequest/vtn/liveBackup/?token=t%2Bk%2F1%3D&pid=p%201", nullptr},
        {"liveUpdate",
         [](UserService& s, auto d) {
             s.liveUpdate({{"config", {{"projectID", "P1"}}}, {"x", 10.5}}, then<bool>(d));
         },
         "POST", "/webRequest/vtn/liveBackup",
         R"({"token":"t+k/1=","data":{"config":{"projectID":"P1"},"x":10.5}})"},
        {"checkIfSaved", [](UserService& s, auto d) { s.checkIfSaved("P1", then<bool>(d)); }, "GET",
         "/webRequest/vtn/checkIfSaved?token=t%2Bk%2F1%3D&pid=P1", nullptr},
        {"updates",
         [](UserService& s, auto d) {
             // The update check carries only service=vtn, with no token.
             s.checkVersionUpdates(then<std::optional<ordered_json>>(d));
         },
         "GET", "/webRequest/checkUpdates?service=vtn", nullptr},
    };
    (void)t;
    (void)q;
    // For each case: clear the record, run the call to completion, then expect exactly one
    // request. A GET must have no body and no Content-Type; a POST must have a JSON body labelled
    // application/json.
    for (const RequestCase& c : cases) {
        peer.forget();
        // Blocks until the call's own callback fires, through the Nothing-typed wrapper.
        test::await<Nothing>(
            [&](Callback<Nothing> cb) { c.call(*service, [cb] { cb(Nothing{}); }); });
        const auto seen = peer.seen();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(seen[0].method, c.method) << c.name;
        EXPECT_EQ(seen[0].target, c.target) << c.name;
        if (c.body) {
            EXPECT_EQ(seen[0].body, c.body) << c.name;
            EXPECT_EQ(seen[0].contentType, "application/json") << c.name;
        } else {
            EXPECT_EQ(seen[0].body, "") << c.name;
            EXPECT_EQ(seen[0].contentType, "") << c.name;
        }
    }
}

// --- what each operation makes of each kind of answer ---------------------------------------

enum AnswerKind {
    // These are kinds of answer, not HTTP statuses. The last entry, kAnswerKinds, is the count
    // used to size the arrays below.
    kErrorWithMessage,
    kErrorBare,
    kNotJson,
    kNotObject,
    kMessageNotText,
    kStatus2,
    kRefused,
    kSuccessWrongTypes,
    kAnswerKinds
};

// Names in enum order. They end the generated test names, so they must stay free of spaces and
// punctuation.
const char* const kAnswerNames[kAnswerKinds] = {"ErrorWithMessage", "ErrorBare",        "NotJson",
                                                "NotObject",        "MessageNotText",   "Status2",
                                                "Refused",          "SuccessWrongTypes"};

// Only the body is always given. Where the content type and HTTP status are left out, the peer's
// own defaults apply. kRefused has no answer here, because that case points the service at a
// closed port instead.
ScriptedPeer::Answer answerFor(AnswerKind kind) {
    switch (kind) {
        case kErrorWithMessage:
            return {R"({"status":1,"message":"Nope, ü"})"};
        case kErrorBare:
            return {R"({"status":1})"};
        case kNotJson:
            // Text that is not JSON, returned with a 502.
            return {"<html>Bad Gateway</html>", "text/html", 502};
        case kNotObject:
            // Valid JSON with a success status, but wrapped in an array instead of an object.
            return {R"([{"status":0}])"};
        case kMessageNotText:
            return {R"({"status":1,"message":7})"};
        case kStatus2:
            return {R"({"status":2,"message":"none"})"};
        case kSuccessWrongTypes:
            // Status 0, but user, files and data each have the wrong JSON type.
            return {R"({"status":0,"user":"x","files":{"a":1},"data":[1]})"};
        default:
            return {};
    }
}

// One operation together with the text it must produce for every answer kind.
struct OutcomeRow {
    const char* op;
    std::function<std::string(UserService&)> call;
    // The result per answer kind, in AnswerKind order.
    std::array<const char*, kAnswerKinds> expected;
};

// Its projectID "p2" differs from the signed-in user's "p1"; the live-update test later relies on
// that change being adopted.
const ordered_json kChangedProject = {{"config", {{"projectID", "p2"}, {"projectName", "N"}}},
                                      {"layers", {{{"x", 10.5}}}}};

// Several operations report this same text for a broken or missing answer, not only login.
const char* const kLoginFail = "fail:Problem Logging In";

// The table is built anew on every call. Parameters refer to rows by position, so its order must
// stay the same across the three places that call it.
std::vector<OutcomeRow> outcomeRows() {
    return {
        {"loginUser",
         [](UserService& s) {
             // Status 1 with a text message and status 2 pass the server's message through; every
             // other kind gives the generic login failure.
             return run<VTNUser>([&](auto cb) { s.loginUser({{"email", "a@b.c"}}, cb); });
         },
         {"fail:Nope, ü", kLoginFail, kLoginFail, kLoginFail, kLoginFail, "fail:none", kLoginFail,
          kLoginFail}},
        {"registerUser",
         [](UserService& s) {
             // This row differs from login only for a bare status 1, which gets its own message.
             return run<VTNUser>([&](auto cb) { s.registerUser({{"email", "a@b.c"}}, cb); });
         },
         {"fail:Nope, ü", "fail:Problem Registering User", kLoginFail, kLoginFail, kLoginFail,
          "fail:none", kLoginFail, kLoginFail}},
        {"getUserProfile",
         [](UserService& s) { return run<VTNUser>([&](auto cb) { s.getUserProfile(cb); }); },
         {"fail:Nope, ü", "fail:Problem Loading User", kLoginFail, kLoginFail, kLoginFail,
          "fail:none", kLoginFail, kLoginFail}},
        {"updateProfile",
         [](UserService& s) {
             // "done" only for status 0; the wrong-typed fields do not matter to this operation.
             return run<Nothing>([&](auto cb) { s.updateProfile({{"displayName", "B"}}, cb); });
         },
         {"fail:Problem Updating Profile", "fail:Problem Updating Profile",
          "fail:Problem Updating Profile", "fail:Problem Updating Profile",
          "fail:Problem Updating Profile", "fail:Problem Updating Profile",
          "fail:Problem Updating Profile", "done"}},
        {"sendVerificationMail",
         [](UserService& s) { return run<bool>([&](auto cb) { s.sendVerificationMail(cb); }); },
         {"false", "false", "fail:Problem Initiating Request", "fail:Problem Initiating Request",
          "false", "false", "fail:Problem Initiating Request", "true"}},
        {"confirmWithCode",
         [](UserService& s) { return run<bool>([&](auto cb) { s.confirmWithCode("1", cb); }); },
         {"false", "false", "fail:Problem Confirming Code", "fail:Problem Confirming Code", "false",
          "false", "fail:Problem Confirming Code", "true"}},
        {"verifyEmailForPasswordReset",
         [](UserService& s) {
             // Unlike the mail and code rows, a refusal here is a failure carrying the server's
             // message, not false.
             return run<bool>([&](auto cb) { s.verifyEmailForPasswordReset("a@b.c", cb); });
         },
         {"fail:Nope, ü", "fail:Problem Initiating Request", "fail:Problem Initiating Request",
          "fail:Problem Initiating Request", "fail:Problem Initiating Request", "fail:none",
          "fail:Problem Initiating Request", "true"}},
        {"updatePassword",
         [](UserService& s) {
             return run<bool>([&](auto cb) { s.updatePassword("1", "a@b.c", "pw", cb); });
         },
         {"fail:Nope, ü", "fail:Problem Initializing Request", "fail:Problem Initializing Request",
          "fail:Problem Initializing Request", "fail:Problem Initializing Request", "fail:none",
          "fail:Problem Initializing Request", "true"}},
        {"saveFile",
         [](UserService& s) {
             // Save reports true for status 0 and false for every other kind, never a failure.
             return run<bool>([&](auto cb) { s.saveFile(kChangedProject, "t", false, cb); });
         },
         {"false", "false", "false", "false", "false", "false", "false", "true"}},
        {"getGalleryItems",
         [](UserService& s) {
             // Even status 0 fails, because files is an object instead of a list.
             return run<std::vector<GalleryItem>>([&](auto cb) { s.getGalleryItems(0, cb); });
         },
         {"fail:Could not load Gallery", "fail:Could not load Gallery",
          "fail:Could not load Gallery", "fail:Could not load Gallery",
          "fail:Could not load Gallery", "fail:Could not load Gallery",
          "fail:Could not load Gallery", "fail:Could not load Gallery"}},
        {"getGalleryItemData",
         [](UserService& s) {
             return run<std::optional<ordered_json>>(
                 [&](auto cb) { s.getGalleryItemData("p1", cb); });
         },
         {"fail:Could not load Item", "fail:Could not load Item", "fail:Could not load Item",
          "fail:Could not load Item", "fail:Could not load Item", "fail:Could not load Item",
          "fail:Could not load Item", "fail:Could not load Item"}},
        {"getRecentBackup",
         [](UserService& s) {
             // Status 2 means no backup and gives an empty object; status 0 with data as an array
             // fails.
             return run<std::optional<ordered_json>>([&](auto cb) { s.getRecentBackup(cb); });
         },
         {"fail:Could not get Backup!", "fail:Could not get Backup!", "fail:Could not get Backup!",
          "fail:Could not get Backup!", "fail:Could not get Backup!", "{}",
          "fail:Could not get Backup!", "fail:Could not get Backup!"}},
        {"liveUpdate",
         [](UserService& s) {
             return run<bool>([&](auto cb) { s.liveUpdate(kChangedProject, cb); });
         },
         {"false", "false", "false", "false", "false", "false", "false", "true"}},
        {"checkIfSaved",
         [](UserService& s) { return run<bool>([&](auto cb) { s.checkIfSaved("p1", cb); }); },
         {"false", "false", "false", "false", "false", "false", "false", "true"}},
        {"checkVersionUpdates",
         [](UserService& s) {
             // The update check reports null for every kind, including status 0.
             return run<std::optional<ordered_json>>([&](auto cb) { s.checkVersionUpdates(cb); });
         },
         {"null", "null", "null", "null", "null", "null", "null", "null"}},
    };
}

struct OutcomeParam {
    std::size_t row;
    AnswerKind kind;
};

// Reuses the fixture so each parameter gets its own settings file and peer.
class OutcomeTest : public ClientTest, public ::testing::WithParamInterface<OutcomeParam> {};

TEST_P(OutcomeTest, GivesTheDocumentedResultAndKeepsTheSession) {
    const OutcomeRow row = outcomeRows()[GetParam().row];
    const AnswerKind kind = GetParam().kind;
    auto service = startSignedIn();
    // Snapshot of the session, to compare after any result that is not a success.
    const VTNUser before = *service->user();
    const QString storedBefore = storedRecord();
    const ordered_json lastBackup = {{"config", {{"projectID", "p1"}}}, {"layers", {1, 2}}};
    service->setLastBackup(lastBackup);
    // A session restored from the stored record has live backup on, and the unchanged-session
    // check below relies on it.
    ASSERT_TRUE(service->liveBackupActive());

    std::optional<test::TempSettings> refusedBase;
    // The refused case builds a new service aimed at a loopback port nobody listens on. The old
    // service is destroyed by the reassignment, and the new one needs its last backup set again.
    if (kind == kRefused) {
        settings.set(
            kCloudUrlSetting,
            QStringLiteral("http://127.0.0.1:%1/webRequest").arg(test::unusedLoopbackPort()));
        service = start();
        service->setLastBackup(lastBackup);
    } else {
        // Every request in this case gets the same answer.
        peer.answerAll(answerFor(kind));
    }

    EXPECT_EQ(row.call(*service), row.expected[kind]);
    // The loading state must be cleared whatever the answer was.
    EXPECT_FALSE(service->isLoading());

    // Success answers change what they own; everything else leaves the session as it was.
    const std::string expected = row.expected[kind];
    // Only these results may change the session: "{}" empties the last backup, and a successful
    // live update adopts the project. Every other result must leave user, live backup, last backup
    // and stored record untouched.
    const bool changed = expected == "true" || expected == "done" || expected == "{}";
    if (!changed) {
        ASSERT_TRUE(service->user().has_value());
        EXPECT_EQ(*service->user(), before);
        EXPECT_TRUE(service->liveBackupActive());
        EXPECT_EQ(toJsonText(service->lastBackup()), toJsonText(lastBackup));
        EXPECT_EQ(storedRecord(), storedBefore);
    }
}

// 15 rows times 8 kinds gives 120 parameters.
std::vector<OutcomeParam> allOutcomes() {
    std::vector<OutcomeParam> params;
    for (std::size_t r = 0; r < outcomeRows().size(); ++r) {
        for (int k = 0; k < kAnswerKinds; ++k) params.push_back({r, AnswerKind(k)});
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, OutcomeTest, ::testing::ValuesIn(allOutcomes()),
                         [](const auto& info) {
                             // Produces names such as "loginUser_Refused".
                             return std::string(outcomeRows()[info.param.row].op) + "_" +
                                    kAnswerNames[info.param.kind];
                         });

// --- reading answers ------------------------------------------------------------------------

TEST_F(ClientTest, ReadsTheBodyInTheCharsetTheAnswerNames) {
    // The ü encodes differently in Latin-1, UTF-8 and UTF-16, so a wrong decoding shows up in the
    // compared message.
    const QString message = QStringLiteral("Passwort ungültig");
    const QByteArray body = QByteArray(R"({"status":1,"message":")");
    const QByteArray tail = QByteArray(R"("})");
    // Takes QString's UTF-16 code units in host byte order, which matches the utf-16le label on a
    // little-endian host.
    auto utf16 = [&](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    // In the UTF-16 case the whole body is encoded, JSON framing included, not only the message.
    const QString whole = QString::fromUtf8(body) + message + QString::fromUtf8(tail);
    const struct {
        const char* contentType;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"application/json; charset=iso-8859-1", body + message.toLatin1() + tail, message},
        {"application/json; charset=UTF-8", body + message.toUtf8() + tail, message},
        {"application/json;charset=\"utf-8\"", body + message.toUtf8() + tail, message},
        {"application/json; charset=utf-16le", utf16(whole), message},
        // No charset named: Latin-1, so UTF-8 text reads as two characters per umlaut.
        {"application/json", body + message.toUtf8() + tail, QStringLiteral("Passwort ungÃ¼ltig")},
        {"application/json; charset=x-unknown", body + message.toUtf8() + tail,
         QStringLiteral("Passwort ungÃ¼ltig")},
    };
    auto service = start();
    for (const auto& c : cases) {
        peer.answerAll({c.bytes.toStdString(), c.contentType});
        // Login with a status 1 answer passes the decoded server message through as its failure
        // text.
        const auto r = test::await<VTNUser>([&](auto cb) { service->loginUser({}, cb); });
        ASSERT_FALSE(r.ok()) << c.contentType;
        EXPECT_EQ(r.failure().message, c.expected) << c.contentType;
    }
}

// HTTP status and extra fields are ignored. Only a numeric status equal to 0 counts as success, so
// 0.0 passes while "0", false and a missing key do not.
TEST_F(ClientTest, OnlyTheStatusKeyDecides) {
    const struct {
        int httpStatus;
        const char* body;
        bool saved;
    } cases[] = {
        {200, R"({"status":0})", true},    {500, R"({"status":0})", true},
        {404, R"({"status":0.0})", true},  {200, R"({"status":1})", false},
        {200, R"({"status":"0"})", false}, {200, R"({"status":false})", false},
        {200, R"({"ok":true})", false},    {201, R"({"status":0,"extra":[1]})", true},
    };
    auto service = startSignedIn();
    for (const auto& c : cases) {
        peer.answerAll({c.body, "application/json", c.httpStatus});
        EXPECT_EQ(run<bool>([&](auto cb) { service->checkIfSaved("p1", cb); }), test::text(c.saved))
            << c.httpStatus << " " << c.body;
    }
}

// The allowed redirect must be followed to the peer's /moved path, giving two requests. The ftp
// one must stop after the first request.
TEST_F(ClientTest, FollowsRedirectsOnlyWhereTheAddressRuleAllows) {
    auto service = startSignedIn();
    const std::string moved = peer.base().toStdString() + "/moved";
    // forget() inside the loop must keep this answer, since the first case can only report true if
    // /moved is still served.
    peer.answer("/webRequest/moved", {R"({"status":0})"});
    const struct {
        std::string location;
        const char* saved;
        std::size_t requests;
    } cases[] = {
        {moved, "true", 2},
        // Not a scheme the rule allows: the request ends as a transport error.
        {"ftp://127.0.0.1:1/webRequest/moved", "false", 1},
    };
    for (const auto& c : cases) {
        peer.forget();
        // An empty 302 answer whose fourth field is the Location to follow.
        peer.answer("/webRequest/vtn/checkIfSaved", {"", "text/plain", 302, c.location});
        EXPECT_EQ(run<bool>([&](auto cb) { service->checkIfSaved("p1", cb); }), c.saved)
            << c.location;
        std::string targets;
        for (const auto& seen : peer.seen()) targets += seen.method + " " + seen.target + "; ";
        // The list of targets is built only for the failure message.
        EXPECT_EQ(peer.seen().size(), c.requests) << c.location << ": " << targets;
    }
}

// --- sessions -------------------------------------------------------------------------------

TEST_F(ClientTest, SignInThatCannotBeStoredLeavesTheProgramSignedOut) {
    // The settings file is a directory: the store cannot write, the address comes from the
    // environment.
    ASSERT_TRUE(QFile::remove(settings.file()));
    // A directory in place of the file means the store cannot write, while the service can still
    // start.
    ASSERT_TRUE(QDir().mkpath(settings.file()));
    // The settings file cannot be read, so the peer's address is supplied through the environment
    // variable.
    qputenv(kCloudUrlEnv, peer.base().toUtf8());
    // The peer grants every sign-in, so the failures below come only from the store.
    ordered_json answer = {{"status", 0}, {"user", test::sampleUser()}};
    peer.answerAll({toJsonText(answer)});
    auto service = start();
    // Counts listener calls; a failed sign-in must notify no one.
    int notified = 0;
    service->addListener([&] { ++notified; });
    EXPECT_EQ(run<VTNUser>([&](auto cb) {
                  service->loginUser({{"email", "a"}}, cb);
              }),
              "fail:Problem Creating Session");
    EXPECT_EQ(run<VTNUser>([&](auto cb) {
                  service->registerUser({{"email", "a"}}, cb);
              }),
              "fail:Problem Creating Session");
    EXPECT_FALSE(service->user().has_value());
    EXPECT_EQ(notified, 0);
    // Nor can such a store sign out or switch live backup.
    EXPECT_EQ(run<bool>([&](auto cb) { service->logoutUser(cb); }), "false");
    // There is no callback here; the flag must simply stay off.
    service->toggleLiveBackup(true);
    EXPECT_FALSE(service->liveBackupActive());
}

TEST_F(ClientTest, AnUnreadableStoredSignInStartsSignedOut) {
    // The first value is not valid Base64. The second is valid Base64 of 16 bytes that must not
    // decrypt to a record.
    const QString broken[] = {QStringLiteral("%%%"),
                              QString::fromLatin1(QByteArray(16, 'x').toBase64())};
    for (const QString& value : broken) {
        // Writes the raw value straight into the settings key, bypassing the encrypting store.
        settings.set("vtn_auth", value);
        int notified = 0;
        auto service = std::make_unique<UserService>(settings.file());
        service->addListener([&] { ++notified; });
        QSignalSpy restored(service.get(), &UserService::localAuthFinished);
        ASSERT_TRUE(restored.wait(60'000));
        EXPECT_FALSE(service->user().has_value());
        EXPECT_FALSE(service->liveBackupActive());
        EXPECT_EQ(notified, 0);
        // With nothing restored, no refresh request is made.
        EXPECT_TRUE(peer.seen().empty());
        // The unreadable value is left in place, not deleted or rewritten.
        EXPECT_EQ(settings.raw("vtn_auth").toString(), value);
    }
    // A record that decrypts but is not an account record is just as unreadable.
    storeRecord({{"uid", "u"}});
    // The record here holds only a uid, so it must be rejected too.
    EXPECT_FALSE(start()->user().has_value());
}

// Whatever a damaged record still holds (its token above all) stays out of the diagnostics.
TEST_F(ClientTest, ADamagedStoredSignInIsReportedWithoutItsContent) {
    // qInstallMessageHandler takes a plain function pointer, and a capturing lambda cannot convert
    // to one. The handler therefore reaches the log through this static pointer.
    static QString* written = nullptr;
    QString log;
    written = &log;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            *written += message + QLatin1Char('\n');
        });
    // An unterminated string, junk after a string, and a cut-off object; each one holds the token
    // text.
    const char* const damaged[] = {R"({"uid":"u","token":"SECRET-tok-9)",
                                   R"({"uid":"u","token":"SECRET-tok-9"x})",
                                   R"({"token":"SECRET-tok-9",)"};
    for (const char* text : damaged) {
        EncryptedSharedPrefs prefs(settings.file());
        prefs.initializeSharedPrefs();
        // Written through the store, the text decrypts correctly but does not parse as JSON.
        ASSERT_TRUE(prefs.updateLocalProfile(QString::fromLatin1(text)));
        log.clear();
        auto service = start();
        EXPECT_FALSE(service->user().has_value()) << text;
        // The failure must be logged under getLocalAuth without quoting the record.
        EXPECT_TRUE(log.contains(QLatin1String("getLocalAuth"))) << "reported: " << text;
        EXPECT_FALSE(log.contains(QLatin1String("SECRET"))) << log.toStdString();
    }
    // The previous handler is put back, and the static pointer cleared, before log goes out of
    // scope.
    qInstallMessageHandler(previous);
    written = nullptr;
}

TEST_F(ClientTest, ARefusedRefreshKeepsTheStoredSession) {
    // Every request is refused, so the refresh at start fails.
    peer.answerAll({R"({"status":1,"message":"token expired"})"});
    int notified = 0;
    storeRecord(signedInUser());
    auto service = std::make_unique<UserService>(settings.file());
    service->addListener([&] { ++notified; });
    QSignalSpy restored(service.get(), &UserService::localAuthFinished);
    ASSERT_TRUE(restored.wait(60'000));
    ASSERT_TRUE(service->user().has_value());
    EXPECT_EQ(service->user()->token, "tok-1");
    EXPECT_TRUE(service->liveBackupActive());
    // The stored session is restored with its token, live backup is on, and listeners are told
    // once.
    EXPECT_EQ(notified, 1);
    // start() is not used here, so the refresh request is still recorded: exactly one.
    EXPECT_EQ(peer.seen().size(), 1u);
}

// setLoading(true) calls a, b, c; after b is removed, setLoading(false) calls a, c, giving
// "abcac". The Qt signal fires once per change as well.
TEST_F(ClientTest, ListenersRunInRegistrationOrderUntilRemoved) {
    auto service = start();
    std::string calls;
    service->addListener([&] { calls += 'a'; });
    // addListener returns the handle that removeListener takes.
    const auto b = service->addListener([&] { calls += 'b'; });
    service->addListener([&] { calls += 'c'; });
    QSignalSpy changed(service.get(), &UserService::changed);
    service->setLoading(true, "Busy");
    service->removeListener(b);
    service->setLoading(false, "Busy");
    // The loading text stays "Busy" after loading is switched off.
    EXPECT_EQ(calls, "abcac");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(service->loadingText(), "Busy");
}

TEST_F(ClientTest, LoadingOverlayIsShownAndAlwaysCleared) {
    auto service = startSignedIn();
    std::vector<std::pair<bool, QString>> overlay;
    service->addListener(
        [&] { overlay.emplace_back(service->isLoading(), service->loadingText()); });
    // Both operations get a refusal, and the overlay must still be switched off each time.
    peer.answerAll({R"({"status":1})"});
    run<bool>([&](auto cb) { service->saveFile(kChangedProject, "t", true, cb); });
    run<std::optional<ordered_json>>([&](auto cb) { service->getRecentBackup(cb); });
    // Each operation notifies twice, on and then off, and keeps its own text in the off
    // notification.
    const std::vector<std::pair<bool, QString>> expected = {{true, "Saving to Gallery"},
                                                            {false, "Saving to Gallery"},
                                                            {true, "Loading Backup"},
                                                            {false, "Loading Backup"}};
    EXPECT_EQ(overlay, expected);
}

TEST_F(ClientTest, BackupWithoutACurrentProjectAsksNothing) {
    // The sample user carries no currentProject.
    storeRecord(test::sampleUser());
    auto service = start();
    ASSERT_TRUE(service->user().has_value());
    int notified = 0;
    service->addListener([&] { ++notified; });
    // Without a current project the result is null, with no request, no overlay and no
    // notification.
    EXPECT_EQ(run<std::optional<ordered_json>>([&](auto cb) { service->getRecentBackup(cb); }),
              "null");
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(peer.seen().empty());
}

TEST_F(ClientTest, StatusTwoMeansNoBackupAndEmptiesTheLastOne) {
    auto service = startSignedIn();
    service->setLastBackup(kChangedProject);
    // Status 2 with no message.
    peer.answerAll({R"({"status":2})"});
    EXPECT_EQ(run<std::optional<ordered_json>>([&](auto cb) { service->getRecentBackup(cb); }),
              "{}");
    // The last backup is replaced by an empty object.
    EXPECT_EQ(toJsonText(service->lastBackup()), "{}");
}

TEST_F(ClientTest, LiveUpdateSendsNothingWhenOffOrUnchanged) {
    auto service = startSignedIn();
    peer.answerAll({R"({"status":0})"});
    // The same project with its keys in another order is not a change.
    ordered_json reordered = {{"layers", {{{"x", 10.5}}}},
                              {"config", {{"projectName", "N"}, {"projectID", "p2"}}}};
    // The reordered object holds the same content as the last backup, so it counts as unchanged
    // and nothing is sent.
    service->setLastBackup(kChangedProject);
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(reordered, cb); }), "false");
    EXPECT_TRUE(peer.seen().empty());

    // With live backup off, even a real change sends nothing.
    run<Nothing>([&](auto cb) { service->toggleLiveBackup(false, cb); });
    ordered_json moved = kChangedProject;
    moved["layers"][0]["x"] = 11.0;
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(moved, cb); }), "false");
    EXPECT_TRUE(peer.seen().empty());

    run<Nothing>([&](auto cb) { service->toggleLiveBackup(true, cb); });
    // Switched back on, the changed project is sent once.
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(moved, cb); }), "true");
    EXPECT_EQ(peer.seen().size(), 1u);
    // The user's current project follows the sent config's projectID, changing from p1 to p2.
    EXPECT_EQ(service->user()->currentProject, "p2");
}

// Signed out, every operation gives its own failure text or false and sends nothing.
TEST_F(ClientTest, OperationsNeedingASignInFailWithoutOne) {
    auto service = start();
    ASSERT_FALSE(service->user().has_value());
    EXPECT_EQ(run<VTNUser>([&](auto cb) { service->getUserProfile(cb); }), kLoginFail);
    EXPECT_EQ(run<Nothing>([&](auto cb) {
                  service->updateProfile({{"displayName", "x"}}, cb);
              }),
              "fail:Problem Updating Profile");
    EXPECT_EQ(run<bool>([&](auto cb) { service->sendVerificationMail(cb); }),
              "fail:Problem Initiating Request");
    EXPECT_EQ(run<bool>([&](auto cb) { service->confirmWithCode("1", cb); }),
              "fail:Problem Confirming Code");
    EXPECT_EQ(run<bool>([&](auto cb) { service->saveFile(kChangedProject, "t", true, cb); }),
              "false");
    EXPECT_EQ(run<std::vector<GalleryItem>>([&](auto cb) { service->getGalleryItems(0, cb); }),
              "fail:Could not load Gallery");
    EXPECT_EQ(
        run<std::optional<ordered_json>>([&](auto cb) { service->getGalleryItemData("p", cb); }),
        "fail:Could not load Item");
    EXPECT_EQ(run<std::optional<ordered_json>>([&](auto cb) { service->getRecentBackup(cb); }),
              "fail:Could not get Backup!");
    EXPECT_EQ(run<bool>([&](auto cb) { service->checkIfSaved("p", cb); }), "false");
    // Marking the email verified must not create a user.
    run<Nothing>([&](auto cb) { service->setEmailVerified(cb); });
    EXPECT_FALSE(service->user().has_value());
    EXPECT_TRUE(peer.seen().empty());
}

TEST_F(ClientTest, AnAddressThatWouldSendSecretsInTheClearIsNeverUsed) {
    // Nothing is sent anywhere: the address is refused before any request is made.
    settings.set(kCloudUrlSetting, "http://cloud.example.com/webRequest");
    auto service = start();
    // The address is refused when it is read: plain http to a non-loopback host. urls() reports
    // that as a failure.
    ASSERT_FALSE(service->urls().ok());
    // Each operation then gives its usual failure result without contacting the peer.
    EXPECT_EQ(run<VTNUser>([&](auto cb) { service->loginUser({{"email", "a"}}, cb); }), kLoginFail);
    EXPECT_EQ(run<bool>([&](auto cb) { service->verifyEmailForPasswordReset("a", cb); }),
              "fail:Problem Initiating Request");
    EXPECT_EQ(run<std::optional<ordered_json>>([&](auto cb) { service->checkVersionUpdates(cb); }),
              "null");
}

TEST(LocatorTest, HoldsTheOneUserService) {
    // The locator throws until it is set up.
    EXPECT_THROW(userService(), std::logic_error);
    test::TempSettings settings;
    // Creates the single service for the given settings file; the same instance is returned
    // afterwards.
    setupLocator(settings.file());
    UserService& service = userService();
    QSignalSpy restored(&service, &UserService::localAuthFinished);
    ASSERT_TRUE(restored.wait(60'000));
    EXPECT_EQ(&userService(), &service);
    EXPECT_EQ(service.prefs()->settingsFile(), settings.file());
    // The service is owned by the application object.
    EXPECT_EQ(service.parent(), QCoreApplication::instance());
    // A second setup is refused with a logic_error rather than replacing the service.
    EXPECT_THROW(setupLocator(settings.file()), std::logic_error);
}

}  // namespace
}  // namespace vtn
