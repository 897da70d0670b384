/*
 * Converts one gallery summary between its C++ fields and the service's JSON object. fromJson
 * reads each key through the record field readers, so one missing or mistyped key throws before
 * any item is returned. toJson writes the same seven keys back.
 */
#include "gallery_item.h"

#include "record_fields.h"

namespace vtn {

GalleryItem GalleryItem::fromJson(const ordered_json& json) {
    requireObject(json, "gallery item");
    GalleryItem g;
    g.name = record::text(json, "name");
    g.projectID = record::text(json, "projectID");
    g.thumbnail = record::text(json, "thumbnail");
    g.uid = record::text(json, "uid");
    g.creator = record::text(json, "creator");
    g.isPublic = record::flag(json, "public");
    g.modified = record::integer(json, "modified");
    return g;
}

ordered_json GalleryItem::toJson() const {
    ordered_json j = ordered_json::object();
    j["name"] = name.toStdString();
    j["projectID"] = projectID.toStdString();
    j["thumbnail"] = thumbnail.toStdString();
    j["uid"] = uid.toStdString();
    j["public"] = isPublic;
    j["creator"] = creator.toStdString();
    j["modified"] = modified;
    return j;
}

}  // namespace vtn
