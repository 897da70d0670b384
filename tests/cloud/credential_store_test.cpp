// The encrypted credential store and where its key comes from.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "cloud_settings.h"
#include "cloud_test_support.h"
#include "encrypted_shared_prefs.h"

namespace vtn {
namespace {

// Made once with:
//   printf '%s' '{"uid":"u1","displayName":"Zoë"}' |
//     openssl enc -aes-128-cbc -K 000102030405060708090a0b0c0d0e0f
//                 -iv 00000000000000000000000000000000 -base64 -A
// (the key is test::kTestKey; the record is 33 bytes of UTF-8, so 48 bytes of cipher text).
constexpr char kKnownRecord[] = "{\"uid\":\"u1\",\"displayName\":\"Zoë\"}";
constexpr char kKnownStored[] = "2Wm5JyxO4iLcQiKtTWKCkPeJqoGFyyrek4vafRgSro9FF0P0fITEHvRxeu9jHHWe";

class CredentialStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<EncryptedSharedPrefs> open() {
        auto prefs = std::make_unique<EncryptedSharedPrefs>(settings.file());
        prefs->initializeSharedPrefs();
        return prefs;
    }
    QByteArray storedCipher() const {
        return QByteArray::fromBase64(settings.raw("vtn_auth").toString().toLatin1());
    }
    test::TempSettings settings;
};

TEST_F(CredentialStoreTest, EmptyStoreIsSignedOutWithLiveBackupOn) {
    auto prefs = open();
    const auto profile = prefs->getLocalProfile();
    ASSERT_TRUE(profile.ok());
    EXPECT_FALSE(profile.value().has_value());
    EXPECT_TRUE(prefs->getLiveBackup());
}

TEST_F(CredentialStoreTest, KnownAnswerFixesTheStoredFormat) {
    auto prefs = open();
    ASSERT_TRUE(prefs->updateLocalProfile(QString::fromUtf8(kKnownRecord)));
    EXPECT_EQ(settings.raw("vtn_auth").toString(), QLatin1String(kKnownStored));
    // A record written by another installation with the same key reads back.
    settings.set("vtn_auth", QString::fromLatin1(kKnownStored));
    EXPECT_EQ(open()->getLocalProfile().value(), QString::fromUtf8(kKnownRecord));
}

TEST_F(CredentialStoreTest, RecordsRoundTripAndEncryptTheSameWay) {
    const char* records[] = {
        "{}",
        "{\"displayName\":\"Zoë Ångström\"}",
        "{\"displayName\":\"日本語の名前\",\"emoji\":\"🎨\"}",
        "a record of exactly 32 bytes....",
    };
    for (const char* record : records) {
        const QString text = QString::fromUtf8(record);
        auto prefs = open();
        ASSERT_TRUE(prefs->updateLocalProfile(text));
        const QString first = settings.raw("vtn_auth").toString();
        EXPECT_EQ(open()->getLocalProfile().value(), text) << record;
        ASSERT_TRUE(prefs->updateLocalProfile(text));
        EXPECT_EQ(settings.raw("vtn_auth").toString(), first) << record;
        EXPECT_NE(first.toUtf8(), text.toUtf8());
    }
}

TEST_F(CredentialStoreTest, PaddingAlwaysAddsUpToAWholeBlock) {
    auto prefs = open();
    for (int length = 0; length <= 48; ++length) {
        ASSERT_TRUE(prefs->updateLocalProfile(QString(length, QLatin1Char('x'))));
        // A length that is already a multiple of 16 gains a full block of padding.
        EXPECT_EQ(storedCipher().size(), (length / 16 + 1) * 16) << length;
    }
}

TEST_F(CredentialStoreTest, BrokenStoredValuesFailToRead) {
    // Whole blocks cut from a good record: the last one ends in record text, not padding.
    const QByteArray truncated = QByteArray::fromBase64(kKnownStored).left(32);
    const QString cases[] = {
        QStringLiteral("not Base64 at all!"),
        QString::fromLatin1(QByteArray(15, 'a').toBase64()),
        QString::fromLatin1(QByteArray(17, 'a').toBase64()),
        QString::fromLatin1(QByteArray(16, '\0').toBase64()),
        QString::fromLatin1(truncated.toBase64()),
    };
    for (const QString& broken : cases) {
        settings.set("vtn_auth", broken);
        const auto profile = open()->getLocalProfile();
        EXPECT_FALSE(profile.ok()) << broken.toStdString();
        // The broken value stays until a sign-in overwrites it.
        EXPECT_EQ(settings.raw("vtn_auth").toString(), broken);
    }
}

TEST_F(CredentialStoreTest, RemovingTheRecordKeepsTheLiveBackupSwitch) {
    auto prefs = open();
    ASSERT_TRUE(prefs->updateLiveBackup(false));
    ASSERT_TRUE(prefs->updateLocalProfile("{\"uid\":\"u\"}"));
    ASSERT_TRUE(prefs->removeProfile());
    auto reopened = open();
    EXPECT_FALSE(reopened->getLocalProfile().value().has_value());
    EXPECT_FALSE(reopened->getLiveBackup());
    EXPECT_FALSE(settings.raw("vtn_auth").isValid());
}

TEST_F(CredentialStoreTest, ARefusedWriteReportsFalse) {
    // A directory where the settings file should be: nothing can be written there.
    ASSERT_TRUE(QDir().mkpath(settings.file()));
    auto prefs = open();
    EXPECT_FALSE(prefs->updateLocalProfile("{}"));
    EXPECT_FALSE(prefs->updateLiveBackup(false));
    EXPECT_FALSE(prefs->removeProfile());
}

TEST_F(CredentialStoreTest, KeyFromSettingsFileWhenTheEnvironmentHasNone) {
    qunsetenv(kAuthKeyEnv);
    settings.set(kAuthKeySetting, QString::fromLatin1(test::kTestKey));
    auto prefs = open();
    ASSERT_TRUE(prefs->updateLocalProfile(QString::fromUtf8(kKnownRecord)));
    EXPECT_EQ(settings.raw("vtn_auth").toString(), QLatin1String(kKnownStored));
    EXPECT_FALSE(QFile::exists(QFileInfo(settings.file()).dir().filePath(kAuthKeyFileName)));
}

TEST_F(CredentialStoreTest, MalformedConfiguredKeysAreErrorsNotReplaced) {
    const char* keys[] = {"short", "AAECAwQFBgcICQoLDA0ODw", "AAECAwQFBgcICQoLDA0ODxAR",
                          "AAECAwQFBgcICQoLDA0OD!==", "AAECAwQFBgcICQoLDA0ODw==AAAA"};
    settings.set("vtn_auth", QString::fromLatin1(kKnownStored));
    for (const char* key : keys) {
        qputenv(kAuthKeyEnv, key);
        auto prefs = open();
        EXPECT_FALSE(prefs->keyError().isEmpty()) << key;
        EXPECT_FALSE(prefs->updateLocalProfile("{}")) << key;
        EXPECT_FALSE(prefs->getLocalProfile().ok()) << key;
        // The switch does not need the key.
        EXPECT_TRUE(prefs->updateLiveBackup(true)) << key;
    }
}

TEST_F(CredentialStoreTest, WithoutAConfiguredKeyOneIsMadeOnceAndKeptPrivate) {
    qunsetenv(kAuthKeyEnv);
    const QString keyFile = QFileInfo(settings.file()).dir().filePath(kAuthKeyFileName);
    auto first = open();
    ASSERT_TRUE(first->keyError().isEmpty()) << first->keyError().toStdString();
    ASSERT_TRUE(first->updateLocalProfile(QString::fromUtf8(kKnownRecord)));
    ASSERT_TRUE(QFile::exists(keyFile));
    EXPECT_EQ(QFile::permissions(keyFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile f(keyFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(decodeAuthKey(QString::fromLatin1(f.readAll())).has_value());
    // A fresh key, not the well-known test key, and the same one on the next start.
    EXPECT_NE(settings.raw("vtn_auth").toString(), QLatin1String(kKnownStored));
    EXPECT_EQ(open()->getLocalProfile().value(), QString::fromUtf8(kKnownRecord));
}

}  // namespace
}  // namespace vtn
