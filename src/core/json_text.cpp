/*
 * Turns an ordered_json tree into compact text by walking it recursively. Floating-point numbers
 * go through dartDouble, while keys, strings, integers, booleans and null keep the library's own
 * compact dump. The require helpers each check one value's type, or that a key is present, and
 * throw FormatError naming the `what` label. Readers can therefore chain them, as in
 * requireInt(requireKey(obj, "r"), "r").
 */
#include "json_text.h"

#include "number_format.h"

namespace vtn {

namespace {

// Appends to out instead of returning, so one buffer serves the whole recursion; iteration follows
// ordered_json's insertion order, which keeps keys in document order.
void write(const ordered_json& v, std::string& out) {
    switch (v.type()) {
        case ordered_json::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out.push_back(',');
                first = false;
                // The key is dumped as a one-element JSON string so quotes, backslashes and
                // control characters are escaped; error_handler_t::replace substitutes invalid
                // UTF-8 instead of throwing.
                out += ordered_json(it.key()).dump(-1, ' ', false,
                                                   ordered_json::error_handler_t::replace);
                out.push_back(':');
                write(it.value(), out);
            }
            out.push_back('}');
            break;
        }
        case ordered_json::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& e : v) {
                if (!first) out.push_back(',');
                first = false;
                write(e, out);
            }
            out.push_back(']');
            break;
        }
        // Only floats are re-formatted, so 1200.0 keeps its ".0" and 1e-7 prints as "1e-7";
        // integers take the default branch and print without a point.
        case ordered_json::value_t::number_float:
            out += dartDouble(v.get<double>());
            break;
        default:
            out += v.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
}

}  // namespace

std::string toJsonText(const ordered_json& value) {
    std::string out;
    write(value, out);
    return out;
}

const ordered_json& requireKey(const ordered_json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw FormatError(std::string("missing key \"") + key + "\"");
    return *it;
}

const ordered_json& requireObject(const ordered_json& value, const char* what) {
    if (!value.is_object()) throw FormatError(std::string(what) + " is not an object");
    return value;
}

const ordered_json& requireArray(const ordered_json& value, const char* what) {
    if (!value.is_array()) throw FormatError(std::string(what) + " is not a list");
    return value;
}

qint64 requireInt(const ordered_json& value, const char* what) {
    // Unsigned values are checked against qint64's maximum first, so 2^63 throws "is out of range"
    // instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw FormatError(std::string(what) + " is out of range");
        return static_cast<qint64>(u);
    }
    // Signed integers fit qint64 as they are; floats, even 3.0, fall through and are rejected as
    // not an integer.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    throw FormatError(std::string(what) + " is not an integer");
}

double requireNumber(const ordered_json& value, const char* what) {
    if (!value.is_number()) throw FormatError(std::string(what) + " is not a number");
    return value.get<double>();
}

const std::string& requireString(const ordered_json& value, const char* what) {
    if (!value.is_string()) throw FormatError(std::string(what) + " is not a string");
    // Returns a reference into the JSON value, usable only while that value lives unchanged.
    return value.get_ref<const std::string&>();
}

bool equalsOne(const ordered_json& value) {
    // Compares as double, so 1 and 1.0 both count, while true, "1" and 1.0000001 do not.
    return value.is_number() && value.get<double>() == 1.0;
}

}  // namespace vtn
