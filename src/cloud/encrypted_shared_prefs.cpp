#include "encrypted_shared_prefs.h"

#include <openssl/evp.h>

#include <QSettings>

#include "cloud_settings.h"

namespace vtn {

namespace {

const QString kAuthKey = QStringLiteral("vtn_auth");
const QString kLiveBackupKey = QStringLiteral("liveBackupActive");

// AES-128-CBC with PKCS#7 padding and a zero IV: the format records on disk already have.
// A fresh cipher context per call, as nothing is shared between records.
std::optional<QByteArray> aes128Cbc(bool encrypt, const QByteArray& key, const QByteArray& in) {
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.constData()), iv,
                                  encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written,
                         reinterpret_cast<const unsigned char*>(in.constData()),
                         static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1) {
        return std::nullopt;
    }
    out.resize(written + last);
    return out;
}

}  // namespace

EncryptedSharedPrefs::EncryptedSharedPrefs(QString settingsFile)
    : settingsFile_(std::move(settingsFile)) {}

EncryptedSharedPrefs::~EncryptedSharedPrefs() = default;

void EncryptedSharedPrefs::initializeSharedPrefs() {
    prefs_ = std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
    Result<QByteArray> key = resolveAuthKey(settingsFile_);
    if (key.ok()) {
        key_ = key.value();
        keyError_.clear();
    } else {
        key_.reset();
        keyError_ = key.failure().message;
    }
}

Result<QString> EncryptedSharedPrefs::encryption(const QString& text) const {
    if (!key_) return Failure{keyError_};
    auto cipher = aes128Cbc(true, *key_, text.toUtf8());
    if (!cipher) return Failure{QStringLiteral("encryption failed")};
    return QString::fromLatin1(cipher->toBase64());
}

Result<QString> EncryptedSharedPrefs::decryption(const QString& text) const {
    if (!key_) return Failure{keyError_};
    auto bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return Failure{QStringLiteral("stored sign-in is not Base64")};
    // EVP refuses partial blocks and bad padding at the final step.
    auto plain = aes128Cbc(false, *key_, bytes.decoded);
    if (!plain) return Failure{QStringLiteral("stored sign-in cannot be decrypted")};
    return QString::fromUtf8(*plain);  // malformed UTF-8 becomes U+FFFD
}

Result<std::optional<QString>> EncryptedSharedPrefs::getLocalProfile() const {
    const QVariant stored = prefs_->value(kAuthKey);
    if (!stored.isValid()) return std::optional<QString>{};
    Result<QString> plain = decryption(stored.toString());
    if (!plain.ok()) return plain.failure();
    return std::optional<QString>(plain.value());
}

bool EncryptedSharedPrefs::persist() {
    prefs_->sync();
    return prefs_->status() == QSettings::NoError;
}

bool EncryptedSharedPrefs::updateLocalProfile(const QString& record) {
    Result<QString> cipher = encryption(record);
    if (!cipher.ok()) return false;
    prefs_->setValue(kAuthKey, cipher.value());
    return persist();
}

bool EncryptedSharedPrefs::removeProfile() {
    prefs_->remove(kAuthKey);
    return persist();
}

bool EncryptedSharedPrefs::getLiveBackup() const {
    return prefs_->value(kLiveBackupKey, true).toBool();
}

bool EncryptedSharedPrefs::updateLiveBackup(bool value) {
    prefs_->setValue(kLiveBackupKey, value);
    return persist();
}

}  // namespace vtn
