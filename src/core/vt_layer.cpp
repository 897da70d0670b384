/*
 * Implements the deep copy of a layer and its conversion to and from a project-file record. It
 * also implements LayerMap, a vector of id/layer pairs searched linearly from the front, so
 * lookups cost one pass and insertion order is simply vector order.
 */
#include "vt_layer.h"

namespace vtn {

LayerRef VTLayer::clone() const {
    auto newPoints = std::make_shared<PointList>();
    auto newHandles = std::make_shared<HandleList>();
    newPoints->reserve(points->size());
    for (const auto& p : *points) {
        DrawPointRef copy = p->clone();
        newPoints->push_back(copy);
        // Handles are gathered from each copied point in path order.
        for (auto& h : copy->extractHandlePoints()) newHandles->push_back(h);
    }
    // The copy keeps the source layer's id.
    auto layer = create(newHandles, id, name, newPoints, hasReflection, visible);
    layer->paint = clonePaint(paint);
    layer->gradient = gradient.clone();
    return layer;
}

ordered_json VTLayer::toFileData(bool reflectionFlag) const {
    ordered_json out = ordered_json::object();
    out["paint"] = paintToData(paint);
    out["data"] = pointsToDataString(*points);
    // Flags are stored as the integers 1 and 0, not as JSON booleans.
    out["eye"] = visible ? 1 : 0;
    out["reflection"] = (reflectionFlag && hasReflection) ? 1 : 0;
    out["name"] = name.toStdString();
    out["gradient"] = gradient.toFileData();
    out["id"] = id;
    return out;
}

LayerRef VTLayer::fromFileData(const ordered_json& record) {
    requireObject(record, "layer");
    auto points = std::make_shared<PointList>(
        pointsFromDataString(requireString(requireKey(record, "data"), "layer data")));
    bool reflection = false;
    // A missing or null value means false, and any integer other than 1 also reads as false.
    if (auto it = record.find("reflection"); it != record.end() && !it->is_null())
        reflection = requireInt(*it, "reflection") == 1;
    qint64 id = 0;
    if (auto it = record.find("id"); it != record.end() && !it->is_null())
        id = requireInt(*it, "layer id");
    QString name;
    if (auto it = record.find("name"); it != record.end() && !it->is_null())
        name = QString::fromStdString(requireString(*it, "layer name"));
    // Unlike the constructor's default, a record with no "eye" key loads as hidden.
    bool visible = false;
    if (auto it = record.find("eye"); it != record.end()) visible = equalsOne(*it);

    auto layer = create(std::make_shared<HandleList>(), id, name, points, reflection, visible);
    // A record without a paint (never written by us) gets the default one.
    if (auto it = record.find("paint"); it != record.end() && !it->is_null())
        layer->paint = paintFromData(*it);
    if (auto it = record.find("gradient"); it != record.end() && !it->is_null())
        layer->gradient = VTGradient::fromFileData(*it);
    return layer;
}

void LayerMap::set(qint64 id, LayerRef layer) {
    for (auto& e : entries_)
        if (e.first == id) {
            e.second = std::move(layer);
            return;
        }
    entries_.emplace_back(id, std::move(layer));
}

LayerRef LayerMap::value(qint64 id) const {
    for (const auto& e : entries_)
        if (e.first == id) return e.second;
    return nullptr;
}

// A stored null layer counts as absent, because value() returns nullptr for both cases.
bool LayerMap::contains(qint64 id) const {
    return value(id) != nullptr;
}

// Only the first match is removed; set() never adds a second entry for an id, so no other match
// exists.
bool LayerMap::remove(qint64 id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->first == id) {
            entries_.erase(it);
            return true;
        }
    return false;
}

LayerList LayerMap::values() const {
    LayerList out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.second);
    return out;
}

}  // namespace vtn
