/*
 * Compares two JSON values recursively. If either is an object, both must be objects of the same
 * size, and every key of a must be found in b with an equal value. Arrays are compared pairwise by
 * index, and scalars fall through to ==.
 */
#include "json_deep_equal.h"

namespace vtn {

bool jsonDeepEqual(const ordered_json& a, const ordered_json& b) {
    if (a.is_object() || b.is_object()) {
        if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonDeepEqual(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array() || b.is_array()) {
        if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonDeepEqual(a[i], b[i])) return false;
        }
        return true;
    }
    // ordered_json's == on two scalars compares numbers across integer and float kinds.
    return a == b;
}

}  // namespace vtn
