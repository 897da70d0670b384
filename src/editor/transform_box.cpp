// The transform box of the Move tool: dragging a corner grip scales the selected layer's path,
// handles included, about the centre of the box.
#include "configuration.h"
#include "geometry.h"
#include "landing_page_state.h"
#include "paint_controls.h"

namespace vtn {

namespace {

QPointF twoDecimals(QPointF p) {
    return {roundToTwoDecimals(p.x()), roundToTwoDecimals(p.y())};
}

}  // namespace

QString LandingPageState::getScaleIcon(QPointF corner, const QRectF& box) {
    const auto c = getRectPoints(box);
    if (corner == c[0]) return QStringLiteral("assets/images/arrow_tl.png");
    if (corner == c[3]) return QStringLiteral("assets/images/arrow_bl.png");
    if (corner == c[1]) return QStringLiteral("assets/images/arrow_tr.png");
    return QStringLiteral("assets/images/arrow_br.png");
}

void LandingPageState::onScaleGripDragStart(QPointF corner) {
    Operation op(*this);
    const int i = selectedLayerIndex();
    if (i < 0) return;
    const auto c = getRectPoints(selectedLayerBounds);
    isScalingFromLeft = corner == c[0] || corner == c[3];
    addLayerToUndoStack(ActionType::LAYER_SCALE, i, getLatestLayerSnapshot()->clone(), layers[i]);
}

void LandingPageState::onScaleGripDragUpdate(QPointF pointer) {
    Operation op(*this);
    movePointOnScale(pointer, pathOpen());
}

void LandingPageState::onScaleGripDragEnd() {
    Operation op(*this);
    isScalingFromLeft = false;
    if (!undoQueue.empty()) undoQueue.back().layer = getLatestLayerSnapshot()->clone();
    reflectPoints();
    rebuild();
}

void LandingPageState::movePointOnScale(QPointF pointer, bool pathIsOpen) {
    Operation op(*this);
    // With Space held the drag pans the view instead.
    if (pointer == lastScaleDragPosition || isPressed(EditorKey::Space)) return;
    const QPointF c = selectedLayerBounds.center();

    // Only the horizontal motion decides; a left-side grip grows the other way.
    bool shrink = lastScaleDragPosition.x() > pointer.x();
    if (isScalingFromLeft) shrink = !shrink;
    const double f = shrink ? 1 - scaleStep : 1 + scaleStep;
    const bool snapping = vtConfig().gridSnapping;

    for (size_t j = 0; j < points->size(); ++j) {
        DrawPointRef p = (*points)[j];
        if (p->pointType == PointType::CLOSE) continue;
        const QPointF scaled = getPointBetweenVector(c, p->offset, f);
        // With snapping on the value stays exact; points may leave the canvas.
        p->offset = snapping ? scaled : twoDecimals(scaled);
        if (p->id == firstPointId && !pathIsOpen && !points->empty()) {
            DrawPointRef closing = p->clone();
            closing->pointType = PointType::CLOSE;
            points->back() = closing;
        }
        if (p->pointType != PointType::HANDLE) continue;
        for (auto& h : *handles) {
            if (!h->point || h->point->id != p->id || !h->offset) continue;
            h->offset = twoDecimals(getPointBetweenVector(c, *h->offset, f));
            h->point = p;
            (h->side == HandleSide::LEFT ? p->leftHandle : p->rightHandle) = h->offset;
        }
    }
    lastScaleDragPosition = pointer;
    rebuild();
}

}  // namespace vtn
