#include "geometry.h"

#include <cmath>

namespace vtn {

QPointF getPointBetweenVector(QPointF a, QPointF b, double distance) {
    return {(1 - distance) * a.x() + distance * b.x(), (1 - distance) * a.y() + distance * b.y()};
}

QPointF snapOffsetToGrid(QPointF p) {
    // + 0.0 turns -0.0 into 0.0: the grid works in whole numbers, which have no sign of zero.
    return {std::round(p.x() / 10) * 10 + 0.0, std::round(p.y() / 10) * 10 + 0.0};
}

std::array<QPointF, 4> getRectPoints(const QRectF& r) {
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

}  // namespace vtn
