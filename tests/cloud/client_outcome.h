#pragma once
// Short texts for operation results, so tables of cases can name what they expect.
#include <string>
#include <vector>

#include "cloud_test_support.h"
#include "gallery_item.h"
#include "user_service.h"

namespace vtn::test {

inline std::string text(const Failure& f) {
    return "fail:" + f.message.toStdString();
}
inline std::string text(const VTNUser& u) {
    return "user:" + u.uid.toStdString();
}
inline std::string text(bool b) {
    return b ? "true" : "false";
}
inline std::string text(Nothing) {
    return "done";
}
inline std::string text(const std::optional<ordered_json>& j) {
    return j ? toJsonText(*j) : "null";
}
inline std::string text(const std::vector<GalleryItem>& items) {
    return "items:" + std::to_string(items.size());
}
template <class T>
std::string text(const Result<T>& r) {
    return r.ok() ? text(r.value()) : text(r.failure());
}

// Runs one operation to its end and names the result.
template <class T, class Start>
std::string run(Start start) {
    return text(await<T>(start));
}

}  // namespace vtn::test
