#pragma once
// Anchor points, their Bezier handles, and the ten-number stored form of a point.
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json_text.h"

namespace vtn {

enum class PointType { NORMAL, CLOSE, HANDLE };
enum class HandleSide { LEFT, RIGHT };

struct DrawPoint;
struct HandlePoint;
// Points and handles are shared objects: the editor's current lists are the very lists the
// selected layer holds, and a handle refers to the point it belongs to.
using DrawPointRef = std::shared_ptr<DrawPoint>;
using HandlePointRef = std::shared_ptr<HandlePoint>;
using PointList = std::vector<DrawPointRef>;
using HandleList = std::vector<HandlePointRef>;
using PointListRef = std::shared_ptr<PointList>;
using HandleListRef = std::shared_ptr<HandleList>;

struct DrawPoint : std::enable_shared_from_this<DrawPoint> {
    QPointF offset;
    qint64 id = 0;
    PointType pointType = PointType::NORMAL;
    bool hasHandles = false;
    std::optional<QPointF> leftHandle;
    std::optional<QPointF> rightHandle;
    bool isEndPoint = false;

    DrawPoint() = default;
    DrawPoint(QPointF offset, qint64 id, PointType type, bool hasHandles = false,
              std::optional<QPointF> leftHandle = std::nullopt,
              std::optional<QPointF> rightHandle = std::nullopt, bool isEndPoint = false)
        : offset(offset),
          id(id),
          pointType(type),
          hasHandles(hasHandles),
          leftHandle(leftHandle),
          rightHandle(rightHandle),
          isEndPoint(isEndPoint) {}

    static DrawPointRef create(QPointF offset, qint64 id, PointType type, bool hasHandles = false,
                               std::optional<QPointF> leftHandle = std::nullopt,
                               std::optional<QPointF> rightHandle = std::nullopt,
                               bool isEndPoint = false) {
        return std::make_shared<DrawPoint>(offset, id, type, hasHandles, leftHandle, rightHandle,
                                           isEndPoint);
    }

    DrawPointRef clone() const;
    // Both handles as HandlePoints referring to this point (left first); empty unless both exist.
    // The point must be owned by a shared_ptr.
    HandleList extractHandlePoints();
    // Swaps the handles when both exist (used when a path is reversed).
    void flipHandles();

    bool sameValues(const DrawPoint& other) const;

    // [id, type, isEndPoint, hasHandles, x, y, lx|-1, ly|-1, rx|-1, ry|-1]
    ordered_json getRawArray() const;
    // Appends the raw numbers as text, joined by ", ", to out (the project file's point string).
    void appendRawArrayText(std::string& out) const;
    // Reads ten elements from `array` starting at `start`; throws FormatError.
    static DrawPointRef fromRawArray(const ordered_json& array, size_t start = 0);
};

struct HandlePoint {
    QString id;
    DrawPointRef point;
    std::optional<QPointF> offset;
    HandleSide side = HandleSide::LEFT;

    HandlePointRef clone() const;
};

// "[n, n, ...]" for all points, ten numbers each; "[]" for none.
std::string pointsToDataString(const PointList& points);
// Parses the point string of a layer; throws FormatError on anything but a list of numbers whose
// length is a multiple of ten.
PointList pointsFromDataString(const std::string& text);
PointList pointsFromArray(const ordered_json& array);

}  // namespace vtn
