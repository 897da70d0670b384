// UserService against the real cloud service on a free loopback port: every flow a user meets.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include "client_outcome.h"
#include "cloud_process.h"
#include "cloud_settings.h"
#include "cloud_test_support.h"
#include "encrypted_shared_prefs.h"
#include "json_deep_equal.h"
#include "user_service.h"

namespace vtn {
namespace {

using test::run;

// BuildRecord expects checkVersionUpdates to return this record in the same text as one parse and
// reformat of it, so key order and values must pass through the service unchanged.
constexpr char kBuildRecord[] =
    R"({"version":9,"strict":false,"name":"v2.6.0","links":{"windows":"https://example.com/w.zip","macos":"https://example.com/m.dmg"}})";

// A small project map in the project file's shape.
ordered_json project(const std::string& id, const std::string& name, double x) {
    // x becomes the first point coordinate, so projects differ in a fractional value (i + 0.5 in
    // the gallery test) and a moved coordinate can be detected. The layer id exceeds 32 bits, so
    // deep equality after a round trip also checks that large integers survive storage.
    return {{"config",
             {{"projectID", id},
              {"projectName", name},
              {"w", 1200.0},
              {"h", 700.0},
              {"responsive", 1},
              {"gSnap", 0}}},
            {"layers",
             {{{"id", 1234567890123LL},
               {"name", "Layer 1"},
               {"points", {{x, 20.5, 0, 0, 0, 0, 0, 0, 0, 1}}}}}},
            {"version", 3}};
}

// Encodes a real 16×9 PNG and wraps it as a data URL, since saveFile takes the thumbnail as text.
std::string thumbnail() {
    QImage image(16, 9, QImage::Format_ARGB32);
    image.fill(0xFF2196F3);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

class ServiceTest : public ::testing::Test {
protected:
    // One cloud process serves every test in the suite. It is given the path of a build record
    // written into a temporary directory that lives until teardown.
    static void SetUpTestSuite() {
        recordDir_ = new QTemporaryDir;
        const QString record = recordDir_->filePath(QStringLiteral("build.json"));
        QFile f(record);
        if (f.open(QIODevice::WriteOnly)) f.write(kBuildRecord);
        f.close();
        cloud_ = new test::CloudProcess({QStringLiteral("--build-record"), record});
    }
    // The process is deleted before the directory, so its record file stays in place while the
    // process runs.
    static void TearDownTestSuite() {
        delete cloud_;
        delete recordDir_;
    }
    // Each test gets its own settings file pointing at the shared process. Asserting running()
    // here stops every test with the start error instead of letting each one run into timeouts.
    void SetUp() override {
        ASSERT_TRUE(cloud_->running()) << cloud_->error().toStdString();
        settings.set(kCloudUrlSetting, cloud_->base());
    }

    // Waits, up to 60 s, for localAuthFinished, so each test begins after the service has finished
    // restoring whatever session its settings file holds.
    std::unique_ptr<UserService> start() {
        auto service = std::make_unique<UserService>(settings.file());
        QSignalSpy restored(service.get(), &UserService::localAuthFinished);
        EXPECT_TRUE(restored.wait(60'000));
        return service;
    }
    QString storedRecord() const {
        EncryptedSharedPrefs prefs(settings.file());
        prefs.initializeSharedPrefs();
        auto r = prefs.getLocalProfile();
        return r.ok() && r.value() ? *r.value() : QStringLiteral("<none>");
    }
    // The milliseconds keep addresses apart across runs against the same process, and the counter
    // keeps apart calls within one millisecond.
    static std::string uniqueEmail(const char* who) {
        static std::atomic<int> n{0};
        return std::string(who) + "." + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "." +
               std::to_string(++n) + "@example.com";
    }
    // Registers a fresh account and returns its e-mail address.
    std::string signUp(UserService& service, const char* who, const std::string& password) {
        // Success is only expected, not asserted, and the address is returned either way, so later
        // steps fail on their own.
        const std::string email = uniqueEmail(who);
        const auto r = test::await<VTNUser>([&](auto cb) {
            service.registerUser({{"displayName", "Zoë Ångström"},
                                  {"email", email},
                                  {"password", password},
                                  {"confirmPassword", password}},
                                 cb);
        });
        EXPECT_TRUE(r.ok()) << test::text(r);
        return email;
    }

    static test::CloudProcess* cloud_;
    static QTemporaryDir* recordDir_;
    test::TempSettings settings;
};

test::CloudProcess* ServiceTest::cloud_ = nullptr;
QTemporaryDir* ServiceTest::recordDir_ = nullptr;

// notified counts listener calls: one for the registration and one for the successful login. The
// refused login and refused registration must leave it at 2 and leave the user unchanged.
TEST_F(ServiceTest, SignUpSignInAndTheirRefusals) {
    auto service = start();
    int notified = 0;
    service->addListener([&] { ++notified; });
    const std::string email = signUp(*service, "signup", "secret1");
    ASSERT_TRUE(service->user().has_value());
    EXPECT_EQ(service->user()->displayName, QStringLiteral("Zoë Ångström"));
    EXPECT_FALSE(service->user()->emailVerified);
    EXPECT_TRUE(service->liveBackupActive());
    EXPECT_EQ(notified, 1);
    // The stored record is the service's account record, token included.
    const VTNUser stored = VTNUser::fromJson(ordered_json::parse(storedRecord().toStdString()));
    EXPECT_EQ(stored, *service->user());

    // A successful login hands out a new token, so the first one is copied before logging in
    // again.
    const std::string firstToken = service->user()->token.toStdString();
    auto login = [&](const std::string& password) {
        return run<VTNUser>([&](auto cb) {
            service->loginUser({{"email", email}, {"password", password}}, cb);
        });
    };
    // run turns the outcome into text: "user:" plus the uid for a successful VTNUser result, and
    // "fail:" plus the message for a failure.
    EXPECT_EQ(login("secret1"), "user:" + service->user()->uid.toStdString());
    EXPECT_NE(service->user()->token.toStdString(), firstToken);
    EXPECT_EQ(notified, 2);
    // The service's own refusals reach the user unchanged, and keep the session.
    const VTNUser before = *service->user();
    EXPECT_EQ(login("wrong1"), "fail:Invalid email or password");
    EXPECT_EQ(*service->user(), before);
    const auto again = test::await<VTNUser>([&](auto cb) {
        service->registerUser({{"displayName", "Twin"},
                               {"email", email},
                               {"password", "secret1"},
                               {"confirmPassword", "secret1"}},
                              cb);
    });
    EXPECT_EQ(test::text(again), "fail:An account with this email already exists");
    EXPECT_EQ(notified, 2);
}

TEST_F(ServiceTest, RenameAndEmailVerification) {
    auto service = start();
    const std::string email = signUp(*service, "verify", "secret1");
    ASSERT_TRUE(service->user().has_value());

    // The rename must change both the in-memory user and the stored record, as the next two checks
    // show.
    EXPECT_EQ(run<Nothing>([&](auto cb) {
                  service->updateProfile({{"displayName", "Renamed Zoë"}}, cb);
              }),
              "done");
    EXPECT_EQ(service->user()->displayName, QStringLiteral("Renamed Zoë"));
    EXPECT_TRUE(storedRecord().contains(QStringLiteral("Renamed Zoë")));

    EXPECT_EQ(run<bool>([&](auto cb) { service->sendVerificationMail(cb); }), "true");
    // The code is looked up under the lowercased address. A wrong code (one extra digit) is
    // answered with false, not with a failure.
    const QString code = cloud_->latestCode(QString::fromStdString(email).toLower());
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(run<bool>([&](auto cb) { service->confirmWithCode(code + "9", cb); }), "false");
    EXPECT_EQ(run<bool>([&](auto cb) { service->confirmWithCode(code, cb); }), "true");
    // The flag is set by setEmailVerified, which must update both the user and the stored record.
    run<Nothing>([&](auto cb) { service->setEmailVerified(cb); });
    EXPECT_TRUE(service->user()->emailVerified);
    EXPECT_TRUE(storedRecord().contains(QStringLiteral("\"emailVerified\":true")));

    // The service agrees on both changes.
    EXPECT_EQ(run<VTNUser>([&](auto cb) { service->getUserProfile(cb); }),
              "user:" + service->user()->uid.toStdString());
    // getUserProfile replaces the user with the service's copy, so these checks show the service
    // itself kept both changes.
    EXPECT_EQ(service->user()->displayName, QStringLiteral("Renamed Zoë"));
    EXPECT_TRUE(service->user()->emailVerified);
}

// Unlike confirmWithCode, a wrong reset code fails with the service's message rather than
// returning false. After the reset, the old password is refused and the new one works.
TEST_F(ServiceTest, PasswordReset) {
    auto service = start();
    const std::string email = signUp(*service, "reset", "secret1");
    EXPECT_EQ(run<bool>([&](auto cb) {
                  service->verifyEmailForPasswordReset(QString::fromStdString(email), cb);
              }),
              "true");
    const QString code = cloud_->latestCode(QString::fromStdString(email).toLower());
    ASSERT_FALSE(code.isEmpty());
    auto reset = [&](const QString& c) {
        return run<bool>([&](auto cb) {
            service->updatePassword(c, QString::fromStdString(email), "newpass1", cb);
        });
    };
    EXPECT_EQ(reset(code + "9"), "fail:The code is not correct");
    EXPECT_EQ(reset(code), "true");
    auto login = [&](const std::string& password) {
        return run<VTNUser>([&](auto cb) {
            service->loginUser({{"email", email}, {"password", password}}, cb);
        });
    };
    EXPECT_EQ(login("secret1"), "fail:Invalid email or password");
    EXPECT_EQ(login("newpass1"), "user:" + service->user()->uid.toStdString());
}

// Twelve projects are saved, with even indices public and odd ones private. Each save must leave
// isLoading false once its callback has run.
TEST_F(ServiceTest, SaveGalleryPagesItemAndCheckIfSaved) {
    auto service = start();
    signUp(*service, "gallery", "secret1");
    const std::string png = thumbnail();
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        const std::string id = "proj" + std::to_string(i);
        ASSERT_EQ(run<bool>([&](auto cb) {
                      service->saveFile(project(id, "Drawing " + std::to_string(i), i + 0.5),
                                        QString::fromStdString(png), i % 2 == 0, cb);
                  }),
                  "true")
            << i;
        EXPECT_FALSE(service->isLoading());
    }
    // Page by page, each asking from the last item's modified time, as the gallery does.
    std::vector<GalleryItem> all;
    // The first page is asked from 0, and each next page from the last item's modified time. The
    // five-page cap ends the loop if paging never returns an empty page. Requiring exactly 12
    // distinct ids means no item is skipped or repeated at page boundaries.
    qint64 lastIndex = 0;
    for (int page = 0; page < 5; ++page) {
        const auto r = test::await<std::vector<GalleryItem>>(
            [&](auto cb) { service->getGalleryItems(lastIndex, cb); });
        ASSERT_TRUE(r.ok()) << test::text(r);
        if (r.value().empty()) break;
        all.insert(all.end(), r.value().begin(), r.value().end());
        lastIndex = r.value().back().modified;
    }
    ASSERT_EQ(all.size(), std::size_t(count));
    std::set<QString> ids;
    for (const GalleryItem& item : all) {
        ids.insert(item.projectID);
        EXPECT_EQ(item.uid, service->user()->uid);
        EXPECT_TRUE(item.name.startsWith(QStringLiteral("Drawing ")));
        // mid(4) strips "proj", so "proj3" gives 3, an odd index saved as private.
        EXPECT_EQ(item.isPublic, item.projectID.mid(4).toInt() % 2 == 0)
            << item.projectID.toStdString();
    }
    EXPECT_EQ(ids.size(), std::size_t(count));

    // The saved project must come back deep-equal to what was sent, including its fractional
    // coordinate. An unknown id fails with the service's message rather than giving an empty
    // optional.
    const auto item = test::await<std::optional<ordered_json>>(
        [&](auto cb) { service->getGalleryItemData("proj3", cb); });
    ASSERT_TRUE(item.ok() && item.value()) << test::text(item);
    EXPECT_TRUE(jsonDeepEqual(*item.value(), project("proj3", "Drawing 3", 3.5)))
        << toJsonText(*item.value());
    EXPECT_EQ(run<std::optional<ordered_json>>(
                  [&](auto cb) { service->getGalleryItemData("nothing-here", cb); }),
              "fail:Could not load Item");

    // An id that was never saved is answered false, not as a failure.
    EXPECT_EQ(run<bool>([&](auto cb) { service->checkIfSaved("proj0", cb); }), "true");
    EXPECT_EQ(run<bool>([&](auto cb) { service->checkIfSaved("nothing-here", cb); }), "false");
}

// The first send returns true and sets currentProject from the config's projectID. The identical
// drawing is not sent again (false). Moving one coordinate from 10.0 to 10.25 makes it differ, so
// it is sent (true).
TEST_F(ServiceTest, LiveBackupRoundTripAcrossARestart) {
    auto service = start();
    signUp(*service, "backup", "secret1");
    ordered_json drawing = project("live1", "Live", 10.0);
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(drawing, cb); }), "true");
    EXPECT_EQ(service->user()->currentProject, "live1");
    // Unchanged: not sent again.
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(drawing, cb); }), "false");
    // One coordinate moved: sent.
    drawing["layers"][0]["points"][0][0] = 10.25;
    EXPECT_EQ(run<bool>([&](auto cb) { service->liveUpdate(drawing, cb); }), "true");

    // The next run restores the session and asks for exactly that project.
    service.reset();
    // After a restart, the restored user still names live1. getRecentBackup fetches that project
    // and keeps it as lastBackup, so an unchanged liveUpdate is still skipped in the new run.
    auto next = start();
    ASSERT_TRUE(next->user().has_value());
    EXPECT_EQ(next->user()->currentProject, "live1");
    const auto backup =
        test::await<std::optional<ordered_json>>([&](auto cb) { next->getRecentBackup(cb); });
    ASSERT_TRUE(backup.ok() && backup.value()) << test::text(backup);
    EXPECT_TRUE(jsonDeepEqual(*backup.value(), drawing)) << toJsonText(*backup.value());
    EXPECT_TRUE(jsonDeepEqual(next->lastBackup(), drawing));
    EXPECT_FALSE(next->isLoading());
    EXPECT_EQ(run<bool>([&](auto cb) { next->liveUpdate(drawing, cb); }), "false");
}

// No account is signed in here, so the update check works without a session.
TEST_F(ServiceTest, BuildRecord) {
    auto service = start();
    EXPECT_EQ(run<std::optional<ordered_json>>([&](auto cb) { service->checkVersionUpdates(cb); }),
              toJsonText(ordered_json::parse(kBuildRecord)));
}

// The switch is turned off before the listener is added, so the listener hears only the logout.
// logoutUser removes the stored record at once but clears the user later. Exactly one notification
// is expected, after the user is cleared, reporting signed out with the switch still off.
TEST_F(ServiceTest, LogoutEndsTheSessionAndKeepsTheSwitch) {
    auto service = start();
    signUp(*service, "logout", "secret1");
    run<Nothing>([&](auto cb) { service->toggleLiveBackup(false, cb); });
    EXPECT_FALSE(service->liveBackupActive());
    std::vector<std::pair<bool, bool>> heard;  // (signed in, live backup) per notification
    service->addListener(
        [&] { heard.emplace_back(service->user().has_value(), service->liveBackupActive()); });

    std::optional<Result<bool>> result;
    service->logoutUser([&](Result<bool> r) { result.emplace(std::move(r)); });
    // The record is gone at once; the session itself ends only after the pause.
    EXPECT_EQ(storedRecord(), "<none>");
    EXPECT_TRUE(service->user().has_value());
    EXPECT_TRUE(heard.empty());
    // qWaitFor runs the event loop, which lets the delayed end of the session and the callback
    // happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 60'000));
    EXPECT_EQ(test::text(*result), "true");
    EXPECT_FALSE(service->user().has_value());
    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{false, false}}));

    // The next run starts signed out; the switch is still off for the next sign-in.
    service.reset();
    auto next = start();
    EXPECT_FALSE(next->user().has_value());
    // The switch is stored apart from the account record, so it survives both the logout and the
    // restart.
    EXPECT_FALSE(next->prefs()->getLiveBackup());
}

// A short token lifetime, so that a refresh past half of it hands out a new token.
TEST(ServiceRenewalTest, RestoreAtStartRefreshesAndRenewsTheToken) {
    // This test has its own process, so the short token lifetime does not affect the shared suite
    // process.
    test::CloudProcess cloud({QStringLiteral("--token-lifetime"), QStringLiteral("10")});
    ASSERT_TRUE(cloud.running()) << cloud.error().toStdString();
    test::TempSettings settings;
    settings.set(kCloudUrlSetting, cloud.base());
    auto startService = [&] {
        auto service = std::make_unique<UserService>(settings.file());
        QSignalSpy restored(service.get(), &UserService::localAuthFinished);
        EXPECT_TRUE(restored.wait(60'000));
        return service;
    };
    auto first = startService();
    const auto r = test::await<VTNUser>([&](auto cb) {
        first->registerUser(
            {{"displayName", "Renew"},
             {"email",
              "renew." + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "@example.com"},
             {"password", "secret1"},
             {"confirmPassword", "secret1"}},
            cb);
    });
    ASSERT_TRUE(r.ok()) << test::text(r);
    const QString oldToken = r.value().token;
    first.reset();

    // Past half the lifetime (not an assertion on time: the service decides when to renew).
    QTest::qWait(5'500);
    // The restore at start runs after the pause, and the new user must carry a different token
    // from the one issued at registration.
    auto next = startService();
    ASSERT_TRUE(cloud.running()) << cloud.error().toStdString();
    ASSERT_TRUE(next->user().has_value());
    EXPECT_NE(next->user()->token, oldToken);
    // The renewed token is also written to the store, as a fresh reader of the same file sees it.
    EXPECT_TRUE(settings.raw("vtn_auth").isValid());
    EncryptedSharedPrefs prefs(settings.file());
    prefs.initializeSharedPrefs();
    EXPECT_EQ(VTNUser::fromJson(ordered_json::parse(prefs.getLocalProfile().value()->toStdString()))
                  .token,
              next->user()->token);
    // Requests now carry the new token, and the service accepts it.
    EXPECT_EQ(run<Nothing>([&](auto cb) {
                  // A request made after renewal must be accepted by the service.
                  next->updateProfile({{"displayName", "Renewed"}}, cb);
              }),
              "done");
}

}  // namespace
}  // namespace vtn
