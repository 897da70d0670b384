// The mirror copy of the selected layer while symmetric drawing is on. Starting, ending and
// merging symmetric drawing build on these.
#include "landing_page_state.h"

namespace vtn {

QPointF LandingPageState::mirrorOffset(QPointF p) const {
    const double w = canvasSize.width();
    const double h = canvasSize.height();
    if (symmetryAxis == QLatin1String("X")) return {w / 2 + (w / 2 - p.x()), p.y()};
    if (symmetryAxis == QLatin1String("Y")) return {p.x(), h / 2 + (h / 2 - p.y())};
    return p;
}

void LandingPageState::reflectPoints(const LayerRef& layer) {
    if (!isSymmetric()) return;
    reflectedPoints.clear();
    reflectedHandles.clear();
    for (const auto& p : *points) {
        DrawPointRef q = p->clone();
        q->id = p->id + 10;
        q->offset = mirrorOffset(q->offset);
        if (q->leftHandle) q->leftHandle = mirrorOffset(*q->leftHandle);
        if (q->rightHandle) q->rightHandle = mirrorOffset(*q->rightHandle);
        if (q->pointType == PointType::HANDLE) {
            const QString base = QString::number(q->id);
            reflectedHandles.push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_L", q, q->leftHandle, HandleSide::LEFT}));
            reflectedHandles.push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_R", q, q->rightHandle, HandleSide::RIGHT}));
        }
        reflectedPoints.push_back(q);
    }
    LayerRef source = layer ? layer : selectedLayer();
    if (!source) return;
    source->hasReflection = true;

    LayerRef mirror = source->clone();
    auto [pts, hs] = copyPointsAndHandles(reflectedPoints, reflectedHandles);
    mirror->points = pts;
    mirror->handles = hs;
    mirror->paint = clonePaint(currentPaint);

    reflectionsByLayerId.set(selectedLayerId, mirror);
    for (auto& l : reflectionLayers)
        if (l->id == selectedLayerId) {
            l = mirror;
            return;
        }
    reflectionLayers.push_back(mirror);
}

void LandingPageState::mapReflectionLayerPositions() {
    reflectionLayers.clear();
    for (const auto& l : layers)
        if (LayerRef m = reflectionsByLayerId.value(l->id)) reflectionLayers.push_back(m->clone());
}

}  // namespace vtn
