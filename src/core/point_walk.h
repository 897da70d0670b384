#pragma once
// How a layer's points become path commands. Shared by the canvas painter (through
// PathWrapper) and the SVG writer, so every output draws the same curves.
#include <optional>

#include "points.h"

namespace vtn {

// Sink needs moveTo(x,y), lineTo(x,y), quadraticBezierTo(x1,y1,x2,y2),
// cubicTo(x1,y1,x2,y2,x3,y3) and close().
template <class Sink>
void walkPoints(const PointList& points, Sink& sink) {
    std::optional<QPointF> pending;  // outgoing handle of the previous point, still to be used
    const DrawPoint* previous = nullptr;
    for (size_t j = 0; j < points.size(); ++j) {
        const DrawPoint& p = *points[j];
        const QPointF to = p.offset;
        if (j == 0) {
            sink.moveTo(to.x(), to.y());
            pending = p.rightHandle;
        } else if (p.pointType == PointType::HANDLE || p.pointType == PointType::CLOSE) {
            // The closing segment arrives at the start with the start point's own incoming handle.
            const std::optional<QPointF> incoming =
                p.pointType == PointType::CLOSE ? points.front()->leftHandle : p.leftHandle;
            if (!incoming && !pending) {
                sink.lineTo(to.x(), to.y());
            } else if (!incoming) {
                sink.quadraticBezierTo(pending->x(), pending->y(), to.x(), to.y());
                pending.reset();
            } else if (!pending) {
                sink.quadraticBezierTo(incoming->x(), incoming->y(), to.x(), to.y());
                pending = p.rightHandle;
            } else {
                sink.cubicTo(pending->x(), pending->y(), incoming->x(), incoming->y(), to.x(),
                             to.y());
                pending = p.rightHandle;
            }
            if (p.pointType == PointType::CLOSE) sink.close();
        } else {
            // A HANDLE point with no handle left over only comes from a damaged file: draw a
            // straight line rather than fail.
            if (previous && previous->pointType == PointType::HANDLE && pending)
                sink.quadraticBezierTo(pending->x(), pending->y(), to.x(), to.y());
            else
                sink.lineTo(to.x(), to.y());
            pending.reset();
        }
        previous = &p;
    }
}

}  // namespace vtn
