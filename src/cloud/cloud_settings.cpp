#include "cloud_settings.h"

#include <openssl/rand.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vtn {

QString defaultSettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vectrine"),
                     QStringLiteral("Vectrine"))
        .fileName();
}

QString readSetting(const QString& settingsFile, const char* key) {
    QSettings settings(settingsFile, QSettings::IniFormat);
    return settings.value(QLatin1String(key)).toString().trimmed();
}

std::optional<QByteArray> decodeAuthKey(const QString& text) {
    const QByteArray t = text.trimmed().toLatin1();
    if (t.size() != 24) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 16) return std::nullopt;
    return decoded.decoded;
}

namespace {

Result<QByteArray> keyFromText(const QString& text, const QString& where) {
    if (auto key = decodeAuthKey(text)) return *key;
    return Failure{where + QStringLiteral(" does not hold a key of 24 Base64 characters")};
}

Result<QByteArray> keyFromFile(const QString& path) {
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) return Failure{QStringLiteral("cannot read ") + path};
        return keyFromText(QString::fromLatin1(file.readAll()), path);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return Failure{QStringLiteral("no random source")};
    const QByteArray key(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // NewOnly with owner-only permissions: the file is never readable by others, not even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return Failure{QStringLiteral("cannot create ") + path};
    }
    const QByteArray text = key.toBase64() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        file.close();
        file.remove();
        return Failure{QStringLiteral("cannot write ") + path};
    }
    return key;
}

}  // namespace

Result<QByteArray> resolveAuthKey(const QString& settingsFile) {
    if (const QString env = qEnvironmentVariable(kAuthKeyEnv); !env.isEmpty()) {
        return keyFromText(env, QLatin1String(kAuthKeyEnv));
    }
    if (const QString setting = readSetting(settingsFile, kAuthKeySetting); !setting.isEmpty()) {
        return keyFromText(setting, settingsFile + QStringLiteral(" (") +
                                        QLatin1String(kAuthKeySetting) + QStringLiteral(")"));
    }
    return keyFromFile(QFileInfo(settingsFile).absoluteDir().filePath(kAuthKeyFileName));
}

}  // namespace vtn
