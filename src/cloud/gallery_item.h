#pragma once
// Summary of one project in the user's cloud gallery.
#include <QString>

#include "json_text.h"

namespace vtn {

struct GalleryItem {
    QString name;
    QString projectID;
    QString thumbnail;
    QString uid;
    QString creator;
    bool isPublic = false;  // the "public" key; `public` is reserved in C++
    qint64 modified = 0;    // milliseconds since the epoch

    // Throws FormatError when a key is missing or of another type.
    static GalleryItem fromJson(const ordered_json& json);
    ordered_json toJson() const;

    bool operator==(const GalleryItem&) const = default;
};

}  // namespace vtn
