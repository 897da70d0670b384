#pragma once
// Deployment settings of the cloud client: where the settings file lives, and the credential
// key. Both may come from the environment so a deployment needs no file edits.
#include <QByteArray>
#include <QString>

#include <optional>

#include "failure.h"

namespace vtn {

// Environment names and the keys inside the settings file (INI format).
inline constexpr char kAuthKeyEnv[] = "VECTRINE_AUTH_KEY";
inline constexpr char kCloudUrlEnv[] = "VECTRINE_CLOUD_URL";
inline constexpr char kAuthKeySetting[] = "cloud/authKey";
inline constexpr char kCloudUrlSetting[] = "cloud/url";
// The generated key's file, kept beside the settings file.
inline constexpr char kAuthKeyFileName[] = "vtn_auth.key";

// The per-user settings file of the program (~/.config/Vectrine/Vectrine.ini on Linux).
QString defaultSettingsFile();

// Reads one setting from the settings file; empty when absent.
QString readSetting(const QString& settingsFile, const char* key);

// The 16-byte credential key: VECTRINE_AUTH_KEY, else the settings file's cloud/authKey, else the
// key file beside the settings (created with a fresh random key, mode 0600, on first use).
// A configured value that is not 24 Base64 characters of 16 bytes is an error, never replaced.
Result<QByteArray> resolveAuthKey(const QString& settingsFile);

// Decodes a configured key text; nullopt unless it is exactly 24 Base64 chars of 16 bytes.
std::optional<QByteArray> decodeAuthKey(const QString& text);

}  // namespace vtn
