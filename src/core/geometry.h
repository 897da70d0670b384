#pragma once
#include <QPointF>
#include <QRectF>
#include <array>

namespace vtn {

// (1 - distance)·a + distance·b; beyond b for distances above 1.
QPointF getPointBetweenVector(QPointF a, QPointF b, double distance = 0.25);
// Nearest point of the 10-pixel grid, halves away from zero.
QPointF snapOffsetToGrid(QPointF p);
// Top-left, top-right, bottom-right, bottom-left.
std::array<QPointF, 4> getRectPoints(const QRectF& rect);

}  // namespace vtn
