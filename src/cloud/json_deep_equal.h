#pragma once
#include "json_text.h"

namespace vtn {

// Structural equality of decoded JSON: objects by key set and values (key order ignored),
// lists element by element in order, numbers by value (1 equals 1.0), everything else by ==.
bool jsonDeepEqual(const ordered_json& a, const ordered_json& b);

}  // namespace vtn
