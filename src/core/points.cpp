/*
 * Copies points, splits their handles into HandlePoint objects, compares them, and converts them
 * to and from a flat list of ten numbers per point. getRawArray builds that list as JSON, and
 * appendRawArrayText writes the same numbers as text with doubles in Dart form. fromRawArray and
 * pointsFromArray read the list back, validating with the require helpers and throwing
 * FormatError. An absent handle is stored as the pair -1, -1.
 */
#include "points.h"

#include "number_format.h"

namespace vtn {

// Yields a fresh shared object with equal values; the handles are optional QPointF values, so
// nothing is shared with the original.
DrawPointRef DrawPoint::clone() const {
    return DrawPoint::create(offset, id, pointType, hasHandles, leftHandle, rightHandle,
                             isEndPoint);
}

HandleList DrawPoint::extractHandlePoints() {
    if (!leftHandle || !rightHandle) return {};
    // shared_from_this lets each HandlePoint hold a counted reference to this point; on a point
    // not owned by a shared_ptr it throws std::bad_weak_ptr.
    DrawPointRef self = shared_from_this();
    const QString base = QString::number(id);
    // Ids are the point id plus a side suffix: point 7 gives "7_L" and "7_R".
    return {
        std::make_shared<HandlePoint>(HandlePoint{base + "_L", self, leftHandle, HandleSide::LEFT}),
        std::make_shared<HandlePoint>(
            HandlePoint{base + "_R", self, rightHandle, HandleSide::RIGHT}),
    };
}

void DrawPoint::flipHandles() {
    if (leftHandle && rightHandle) std::swap(leftHandle, rightHandle);
}

bool DrawPoint::sameValues(const DrawPoint& o) const {
    return offset == o.offset && id == o.id && pointType == o.pointType &&
           hasHandles == o.hasHandles && leftHandle == o.leftHandle &&
           rightHandle == o.rightHandle && isEndPoint == o.isEndPoint;
}

namespace {
int typeCode(PointType t) {
    // Stored codes are NORMAL 0, HANDLE 1 and CLOSE 2, which fromRawArray maps back.
    return t == PointType::HANDLE ? 1 : t == PointType::CLOSE ? 2 : 0;
}
}  // namespace

ordered_json DrawPoint::getRawArray() const {
    ordered_json a = ordered_json::array();
    a.push_back(id);
    a.push_back(typeCode(pointType));
    a.push_back(isEndPoint ? 1 : 0);
    a.push_back(hasHandles ? 1 : 0);
    a.push_back(offset.x());
    a.push_back(offset.y());
    // Left handle, then right, two numbers each, so every point is exactly ten numbers.
    for (const auto& h : {leftHandle, rightHandle}) {
        if (h) {
            a.push_back(h->x());
            a.push_back(h->y());
        } else {
            // -1 marks an absent handle; fromRawArray tests only the x of each pair.
            a.push_back(-1);
            a.push_back(-1);
        }
    }
    return a;
}

void DrawPoint::appendRawArrayText(std::string& out) const {
    out += std::to_string(id);
    out += ", ";
    out += std::to_string(typeCode(pointType));
    out += isEndPoint ? ", 1, " : ", 0, ";
    out += hasHandles ? "1, " : "0, ";
    // Coordinates go through dartDouble, so 12 is written 12.0, while id and flags stay integers.
    out += dartDouble(offset.x());
    out += ", ";
    out += dartDouble(offset.y());
    for (const auto& h : {leftHandle, rightHandle}) {
        if (h) {
            out += ", ";
            out += dartDouble(h->x());
            out += ", ";
            out += dartDouble(h->y());
        } else {
            out += ", -1, -1";
        }
    }
}

DrawPointRef DrawPoint::fromRawArray(const ordered_json& a, size_t start) {
    // start + 10 elements must exist; an array of 25 read at start 20 throws.
    if (!a.is_array() || a.size() < start + 10) throw FormatError("a point needs ten numbers");
    auto at = [&](size_t i) -> const ordered_json& { return a[start + i]; };
    auto p = std::make_shared<DrawPoint>();
    // A null id reads as 0; any other non-integer throws.
    p->id = at(0).is_null() ? 0 : requireInt(at(0), "point id");
    const ordered_json& type = at(1);
    // Type compares as double, so 1 and 1.0 both mean HANDLE; unknown codes, strings or null fall
    // back to NORMAL instead of throwing.
    if (type.is_number() && type.get<double>() == 1)
        p->pointType = PointType::HANDLE;
    else if (type.is_number() && type.get<double>() == 2)
        p->pointType = PointType::CLOSE;
    else
        p->pointType = PointType::NORMAL;
    p->isEndPoint = equalsOne(at(2));
    p->hasHandles = equalsOne(at(3));
    p->offset = QPointF(requireNumber(at(4), "x"), requireNumber(at(5), "y"));
    auto handle = [&](size_t i) -> std::optional<QPointF> {
        const ordered_json& x = at(i);
        // Only an x of exactly -1 marks the handle absent, and then the y element is not read.
        if (x.is_number() && x.get<double>() == -1) return std::nullopt;
        return QPointF(requireNumber(x, "handle x"), requireNumber(at(i + 1), "handle y"));
    };
    p->leftHandle = handle(6);
    p->rightHandle = handle(8);
    return p;
}

HandlePointRef HandlePoint::clone() const {
    // The copy gets its own clone of the owning point, so it does not share that point with the
    // original handle.
    return std::make_shared<HandlePoint>(
        HandlePoint{id, point ? point->clone() : nullptr, offset, side});
}

std::string pointsToDataString(const PointList& points) {
    std::string out = "[";
    // Reserves about 64 characters per point up front to limit regrowth.
    out.reserve(points.size() * 64 + 2);
    bool first = true;
    for (const auto& p : points) {
        if (!first) out += ", ";
        first = false;
        p->appendRawArrayText(out);
    }
    out += "]";
    return out;
}

PointList pointsFromArray(const ordered_json& array) {
    requireArray(array, "point data");
    // The length must be a multiple of ten: 20 numbers give two points, while 25 throws before any
    // point is read.
    if (array.size() % 10 != 0) throw FormatError("point data is not a multiple of ten numbers");
    PointList points;
    points.reserve(array.size() / 10);
    for (size_t i = 0; i < array.size(); i += 10)
        points.push_back(DrawPoint::fromRawArray(array, i));
    return points;
}

PointList pointsFromDataString(const std::string& text) {
    // Parsing with exceptions off yields a discarded value on bad text, turned here into
    // FormatError so callers catch one type.
    ordered_json array = ordered_json::parse(text, nullptr, false);
    if (array.is_discarded()) throw FormatError("point data is not JSON");
    return pointsFromArray(array);
}

}  // namespace vtn
