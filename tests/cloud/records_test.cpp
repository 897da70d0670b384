// Account records, time texts, JSON equality and the address rules: plain values, no network.
#include <gtest/gtest.h>

#include <QDateTime>

#include "cloud_settings.h"
#include "cloud_test_support.h"
#include "gallery_item.h"
#include "helper_functions.h"
#include "json_deep_equal.h"
#include "url_controller.h"
#include "vtn_user.h"

namespace vtn {
namespace {

using test::sampleUser;

// The input has an extra key and lacks both optional keys. The expected text shows that the
// unknown key is dropped and the missing optionals come back as false and null. It also shows that
// toJson writes all eleven keys in the order given here, whatever the input held.
TEST(VTNUserTest, WritesEveryKeyInStoredOrder) {
    ordered_json in = sampleUser();
    in["extra"] = "ignored";
    in.erase("emailVerified");
    in.erase("currentProject");
    const VTNUser u = VTNUser::fromJson(in);
    EXPECT_FALSE(u.emailVerified);
    EXPECT_FALSE(u.currentProject.has_value());
    EXPECT_EQ(u.displayName, QStringLiteral("Zoë Ångström"));
    // toJsonText is compared byte for byte, so this pins the key order and requires the accented
    // name to be written as raw UTF-8 rather than as escapes.
    EXPECT_EQ(toJsonText(u.toJson()),
              "{\"uid\":\"u-1\",\"displayName\":\"Zoë Ångström\",\"email\":\"zoe@example.com\","
              "\"photoURL\":\"\",\"signupVia\":\"email\",\"token\":\"tok-1\",\"creation\":"
              "1672531200000,\"modified\":1672531200000,\"disabled\":false,\"emailVerified\":"
              "false,\"currentProject\":null}");
}

// Both shapes of currentProject are covered, null and a string. Each is checked two ways: as
// struct equality after a second parse, and as JSON equality against the input. A field that
// toJson writes but fromJson drops, or the reverse, fails one of the two.
TEST(VTNUserTest, RoundTripKeepsEveryField) {
    for (const ordered_json& project : {ordered_json(nullptr), ordered_json("p1")}) {
        ordered_json in = sampleUser();
        in["emailVerified"] = true;
        in["currentProject"] = project;
        const VTNUser u = VTNUser::fromJson(in);
        EXPECT_EQ(VTNUser::fromJson(u.toJson()), u);
        // jsonDeepEqual ignores object key order (see its table below), so this holds even if
        // toJson orders keys differently from sampleUser.
        EXPECT_TRUE(jsonDeepEqual(u.toJson(), in)) << toJsonText(u.toJson());
    }
}

// Explicit nulls for the two optional keys read the same as absent keys: false and no project.
TEST(VTNUserTest, OptionalKeysReadAsAbsent) {
    ordered_json in = sampleUser();
    in["emailVerified"] = nullptr;
    in["currentProject"] = nullptr;
    const VTNUser u = VTNUser::fromJson(in);
    EXPECT_FALSE(u.emailVerified);
    EXPECT_FALSE(u.currentProject.has_value());
}

// The cases show what counts as mistyped. Required keys may not be null (email). Integers may not
// come as a digit string or a fraction (creation, modified). disabled takes only a bool, so 0 is
// refused. Optional keys still refuse a wrong type.
TEST(VTNUserTest, RefusesMissingOrMistypedKeys) {
    const struct {
        const char* key;
        ordered_json value;  // discarded means "remove the key"
    } cases[] = {
        {"uid", ordered_json(ordered_json::value_t::discarded)},
        {"displayName", 5},
        {"email", nullptr},
        {"photoURL", ordered_json(ordered_json::value_t::discarded)},
        {"signupVia", false},
        {"token", ordered_json(ordered_json::value_t::discarded)},
        {"creation", "1672531200000"},
        {"modified", 1.5},
        {"disabled", ordered_json(ordered_json::value_t::discarded)},
        {"disabled", 0},
        {"emailVerified", "yes"},
        {"currentProject", 42},
    };
    // Each case starts from a fresh sample, so exactly one key is wrong at a time and a missing
    // throw points at that key.
    for (const auto& c : cases) {
        ordered_json in = sampleUser();
        if (c.value.is_discarded()) {
            in.erase(c.key);
        } else {
            in[c.key] = c.value;
        }
        EXPECT_THROW(VTNUser::fromJson(in), FormatError) << c.key << " " << c.value.dump();
    }
    // A top level that is not an object must also raise FormatError, not some other exception.
    EXPECT_THROW(VTNUser::fromJson(ordered_json::array()), FormatError);
}

// Here creator comes before public; in the expected output of the next test, public comes before
// creator.
ordered_json sampleItem() {
    return ordered_json{
        {"name", "Logo"},   {"projectID", "abcDEF123"}, {"thumbnail", "t.png"},     {"uid", "u-1"},
        {"creator", "Zoë"}, {"public", true},           {"modified", 1700000000000}};
}

// Because the input and expected orders differ, this shows that GalleryItem writes its own key
// order rather than echoing the input's.
TEST(GalleryItemTest, ReadsAndWritesInItsOwnKeyOrder) {
    const GalleryItem g = GalleryItem::fromJson(sampleItem());
    EXPECT_TRUE(g.isPublic);
    // 1700000000000 is larger than 2^31, so the comparison holds only if modified keeps 64 bits.
    EXPECT_EQ(g.modified, 1700000000000);
    EXPECT_EQ(toJsonText(g.toJson()),
              "{\"name\":\"Logo\",\"projectID\":\"abcDEF123\",\"thumbnail\":\"t.png\",\"uid\":"
              "\"u-1\",\"public\":true,\"creator\":\"Zoë\",\"modified\":1700000000000}");
    EXPECT_EQ(GalleryItem::fromJson(g.toJson()), g);
}

// All seven keys are required. Removing any one, or replacing it with an array, must throw.
TEST(GalleryItemTest, RefusesMissingOrMistypedKeys) {
    for (const char* key :
         {"name", "projectID", "thumbnail", "uid", "creator", "public", "modified"}) {
        ordered_json missing = sampleItem();
        missing.erase(key);
        EXPECT_THROW(GalleryItem::fromJson(missing), FormatError) << key;
        ordered_json mistyped = sampleItem();
        mistyped[key] = ordered_json::array();
        EXPECT_THROW(GalleryItem::fromJson(mistyped), FormatError) << key;
    }
}

// now is fixed, so only the gap matters. Worked examples: 59 s still reads "Just Now" and 61 s
// reads "1 min ago". A time 5 min in the future also reads "Just Now". Exactly 24 h is still "24
// hours ago", while 36 h is "1 day ago". Units take an s only above one.
TEST(TimeDifferenceTest, Texts) {
    const qint64 now = 1'700'000'000'000;
    const qint64 sec = 1000, min = 60 * sec, hour = 60 * min, day = 24 * hour;
    const struct {
        qint64 ago;
        const char* text;
    } cases[] = {
        {0, "Just Now"},
        {59 * sec, "Just Now"},
        {-5 * min, "Just Now"},
        {61 * sec, "1 min ago"},
        {2 * min, "2 mins ago"},
        {59 * min + 59 * sec, "59 mins ago"},
        {hour + 1, "1 hour ago"},
        {2 * hour + 5 * min, "2 hours ago"},
        {day, "24 hours ago"},
        {36 * hour, "1 day ago"},
        {3 * day + 1, "3 days ago"},
    };
    // now - ago is the earlier time and now the reference, so a positive ago lies in the past.
    for (const auto& c : cases) {
        EXPECT_EQ(getTimeDifferenceFromMills(now - c.ago, now), QLatin1String(c.text)) << c.ago;
    }
}

// A gap of exactly 3,600,000 ms gives a date text, while hour + 1 in the table above gives "1 hour
// ago". The times are built from local noon, and the expected date is the local day.
TEST(TimeDifferenceTest, ExactlyOneHourGivesTheLocalDate) {
    const struct {
        QDate date;
        const char* text;
    } cases[] = {{QDate(2023, 1, 5), "5 Jan, 2023"},
                 {QDate(2024, 12, 31), "31 Dec, 2024"},
                 {QDate(1999, 5, 10), "10 May, 1999"}};
    for (const auto& c : cases) {
        const qint64 t = QDateTime(c.date, QTime(12, 0)).toMSecsSinceEpoch();
        EXPECT_EQ(getTimeDifferenceFromMills(t, t + 3'600'000), QLatin1String(c.text));
    }
}

// The one-argument form measures against the current clock. 3 × 86,400,001 ms is just over three
// days, matching the 3 * day + 1 case above.
TEST(TimeDifferenceTest, UsesTheClockByDefault) {
    EXPECT_EQ(getTimeDifferenceFromMills(QDateTime::currentMSecsSinceEpoch()), "Just Now");
    EXPECT_EQ(getTimeDifferenceFromMills(QDateTime::currentMSecsSinceEpoch() - 3 * 86'400'001LL),
              "3 days ago");
}

// Each pair is checked both ways, so the comparison must be symmetric. Object key order is ignored
// but array order is not. 1 equals 1.0. A null-valued extra key differs from a missing one. "1"
// differs from 1, false from 0, and an empty object from an empty array.
TEST(JsonDeepEqualTest, Table) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {R"({"a":1,"b":[1,2]})", R"({"b":[1,2],"a":1})", true},
        {R"({"a":1})", R"({"a":1.0})", true},
        {R"({"a":{"x":1,"y":2}})", R"({"a":{"y":2,"x":1}})", true},
        {R"({"a":[1,2]})", R"({"a":[2,1]})", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {R"({"a":1,"c":2})", R"({"a":1,"b":2})", false},
        {R"({"a":"1"})", R"({"a":1})", false},
        {R"({"a":false})", R"({"a":0})", false},
        {R"({"p":[{"x":10.5}]})", R"({"p":[{"x":10.25}]})", false},
        {R"({})", R"([])", false},
        {R"({})", R"({})", true},
    };
    for (const auto& c : cases) {
        const auto a = ordered_json::parse(c.a), b = ordered_json::parse(c.b);
        EXPECT_EQ(jsonDeepEqual(a, b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(jsonDeepEqual(b, a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(URLControllerTest, AllowsHttpsAnywhereAndHttpOnlyToThisMachine) {
    const struct {
        const char* base;
        const char* kept;  // nullptr: refused
    } cases[] = {
        {"http://127.0.0.1:8765/webRequest", "http://127.0.0.1:8765/webRequest"},
        {"http://127.10.20.30/webRequest/", "http://127.10.20.30/webRequest"},
        {"http://localhost:9000/webRequest", "http://localhost:9000/webRequest"},
        {"HTTP://LOCALHOST/webRequest", "HTTP://LOCALHOST/webRequest"},
        {"http://[::1]:9000/webRequest", "http://[::1]:9000/webRequest"},
        {"https://cloud.example.com/webRequest", "https://cloud.example.com/webRequest"},
        {"http://cloud.example.com/webRequest", nullptr},
        {"http://10.0.0.1/webRequest", nullptr},
        {"http://127.0.0.1.example.com/webRequest", nullptr},
        {"http://localhost.example.com/webRequest", nullptr},
        {"http://[::2]/webRequest", nullptr},
        {"ftp://127.0.0.1/webRequest", nullptr},
        {"file:///tmp/webRequest", nullptr},
        {"127.0.0.1:8765/webRequest", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const Result<URLController> r = URLController::fromBase(QString::fromUtf8(c.base));
        if (c.kept) {
            // The streamed message is evaluated only when the assertion fails, so failure() is
            // read only for a refused base.
            ASSERT_TRUE(r.ok()) << c.base << ": " << r.failure().message.toStdString();
            EXPECT_EQ(r.value().base(), QLatin1String(c.kept));
        } else {
            EXPECT_FALSE(r.ok()) << c.base;
            // EXPECT_FALSE does not stop the loop, so this guard keeps failure() from being read
            // on a base that was wrongly accepted.
            if (!r.ok()) {
                EXPECT_FALSE(r.failure().message.isEmpty());
            }
        }
    }
}

// Each address is the base text followed directly by its path. The base has no trailing slash and
// each path starts with one, so no slash is doubled or lost. Port 1 is never contacted; only
// strings are compared.
TEST(URLControllerTest, EveryEntryIsTheBaseAndItsPath) {
    const URLController u = URLController::fromBase("http://127.0.0.1:1/webRequest").value();
    const std::pair<QString, const char*> cases[] = {
        {u.loginUser(), "/auth/login"},
        {u.registerUser(), "/auth/register"},
        {u.verifyEmail(), "/auth/verifyEmail"},
        {u.resetPassword(), "/auth/resetPassword"},
        {u.userProfile(), "/user/profile"},
        {u.sendVerificationMail(), "/user/sendVerificationMail"},
        {u.confirmWithCode(), "/user/confirmWithCode"},
        {u.gallery(), "/vtn/gallery"},
        {u.galleryItem(), "/vtn/galleryItem"},
        {u.liveBackup(), "/vtn/liveBackup"},
        {u.checkIfSaved(), "/vtn/checkIfSaved"},
        {u.checkUpdates(), "/checkUpdates"},
    };
    for (const auto& [address, path] : cases) {
        EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:1/webRequest") + QLatin1String(path));
    }
}

// Each step adds a higher-priority source: the built-in default, then the settings file, then the
// environment. The last step shows that an environment value is checked like any base. A refused
// one fails the lookup instead of falling back to the settings value.
TEST(URLControllerTest, BaseComesFromEnvironmentThenSettingsThenDefault) {
    test::TempSettings settings;
    EXPECT_EQ(URLController::fromSettings(settings.file()).value().base(),
              QLatin1String(URLController::kDefaultBase));
    settings.set(kCloudUrlSetting, "http://127.0.0.2:1234/webRequest");
    EXPECT_EQ(URLController::fromSettings(settings.file()).value().base(),
              "http://127.0.0.2:1234/webRequest");
    qputenv(kCloudUrlEnv, "https://cloud.example.com/webRequest");
    EXPECT_EQ(URLController::fromSettings(settings.file()).value().base(),
              "https://cloud.example.com/webRequest");
    qputenv(kCloudUrlEnv, "http://cloud.example.com/webRequest");
    EXPECT_FALSE(URLController::fromSettings(settings.file()).ok());
}

}  // namespace
}  // namespace vtn
