#pragma once
// A layer: one path of points with its paint and gradient.
#include <QString>
#include <memory>
#include <vector>

#include "gradient.h"
#include "paint.h"
#include "points.h"

namespace vtn {

struct VTLayer;
using LayerRef = std::shared_ptr<VTLayer>;
using LayerList = std::vector<LayerRef>;

struct VTLayer {
    qint64 id = 0;
    QString name;
    bool visible = true;
    PointListRef points = std::make_shared<PointList>();
    HandleListRef handles = std::make_shared<HandleList>();
    VTPaint paint = defaultPaint();
    bool hasReflection = false;
    VTGradient gradient;

    VTLayer() = default;
    VTLayer(HandleListRef handles, qint64 id, QString name, PointListRef points,
            bool hasReflection = false, bool visible = true)
        : id(id),
          name(std::move(name)),
          visible(visible),
          points(points ? std::move(points) : std::make_shared<PointList>()),
          handles(handles ? std::move(handles) : std::make_shared<HandleList>()),
          hasReflection(hasReflection) {}

    static LayerRef create(HandleListRef handles, qint64 id, QString name, PointListRef points,
                           bool hasReflection = false, bool visible = true) {
        return std::make_shared<VTLayer>(std::move(handles), id, std::move(name), std::move(points),
                                         hasReflection, visible);
    }

    // Deep copy: shares nothing mutable; the new handles refer to the new points.
    LayerRef clone() const;

    // The layer record of the project file (keys in file order). `reflectionFlag` false writes
    // "reflection": 0 whatever hasReflection says (mirror copies are stored that way).
    ordered_json toFileData(bool reflectionFlag = true) const;
    // Reads a layer record; throws FormatError. The handle list comes back empty.
    static LayerRef fromFileData(const ordered_json& record);
};

// Mirror copies keyed by layer id, in insertion order (a re-inserted key keeps its place).
class LayerMap {
public:
    using Entry = std::pair<qint64, LayerRef>;
    void set(qint64 id, LayerRef layer);
    LayerRef value(qint64 id) const;
    bool contains(qint64 id) const;
    bool remove(qint64 id);
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    LayerList values() const;

private:
    std::vector<Entry> entries_;
};

}  // namespace vtn
