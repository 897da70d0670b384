#pragma once
// Compact JSON text with numbers in the program's own forms (integers plain, doubles as
// Dart prints them: 1200.0, 12.5, 1e-7). Keys keep document order.
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vtn {

using ordered_json = nlohmann::ordered_json;

std::string toJsonText(const ordered_json& value);

// Thrown by every reader on input it cannot use; the message names what was wrong.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Typed access that throws FormatError instead of misreading.
const ordered_json& requireKey(const ordered_json& obj, const char* key);
const ordered_json& requireObject(const ordered_json& value, const char* what);
const ordered_json& requireArray(const ordered_json& value, const char* what);
qint64 requireInt(const ordered_json& value, const char* what);
double requireNumber(const ordered_json& value, const char* what);
const std::string& requireString(const ordered_json& value, const char* what);
// Dart's `value == 1` on a decoded JSON value: true for the numbers 1 and 1.0 only.
bool equalsOne(const ordered_json& value);

}  // namespace vtn
