/*
 * Each reader finds the key with requireKey and checks its type before converting it to QString,
 * qint64 or bool. flag throws FormatError naming the key for a non-boolean; text and integer pass
 * the key on to requireString and requireInt.
 */
#pragma once
// Typed field readers shared by the account records.
#include <QString>

#include "json_text.h"

namespace vtn::record {

inline QString text(const ordered_json& obj, const char* key) {
    return QString::fromStdString(requireString(requireKey(obj, key), key));
}

inline qint64 integer(const ordered_json& obj, const char* key) {
    return requireInt(requireKey(obj, key), key);
}

inline bool flag(const ordered_json& obj, const char* key) {
    const ordered_json& v = requireKey(obj, key);
    if (!v.is_boolean()) throw FormatError(std::string(key) + " is not a bool");
    return v.get<bool>();
}

}  // namespace vtn::record
