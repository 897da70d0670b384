#pragma once
// What the program remembers about the account between runs: the signed-in record, encrypted,
// and the live-backup switch. Backed by the INI settings file; writes are persisted (synced)
// before they report success.
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "failure.h"

class QSettings;

namespace vtn {

class EncryptedSharedPrefs {
public:
    explicit EncryptedSharedPrefs(QString settingsFile);
    ~EncryptedSharedPrefs();
    EncryptedSharedPrefs(const EncryptedSharedPrefs&) = delete;
    EncryptedSharedPrefs& operator=(const EncryptedSharedPrefs&) = delete;

    // Opens the store and resolves the key; every other call needs it first. A key that cannot
    // be had leaves the store readable for the switch but unable to hold a record.
    void initializeSharedPrefs();

    // The decrypted record, or nullopt when nobody is signed in. Fails on a broken stored value
    // (not Base64, not whole blocks, bad padding) or when no key is available.
    Result<std::optional<QString>> getLocalProfile() const;
    bool updateLocalProfile(const QString& record);
    bool removeProfile();
    // Absent means on.
    bool getLiveBackup() const;
    bool updateLiveBackup(bool value);

    const QString& settingsFile() const { return settingsFile_; }
    // Why no key is available; empty when there is one.
    const QString& keyError() const { return keyError_; }

private:
    Result<QString> encryption(const QString& text) const;
    Result<QString> decryption(const QString& text) const;
    bool persist();

    QString settingsFile_;
    std::unique_ptr<QSettings> prefs_;
    std::optional<QByteArray> key_;
    QString keyError_;
};

}  // namespace vtn
