// Symmetric drawing: the mirror copy of the selected layer while it is on, starting it, and
// merging the mirror copies into the layers when it ends.
#include <QSet>
#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "landing_page_state.h"
#include "random_ids.h"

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

QRectF LandingPageState::drawingAreaFor(const QString& axis) const {
    const double w = canvasSize.width();
    const double h = canvasSize.height();
    if (axis == QLatin1String("X")) return {0, 0, w / 2, h};
    if (axis == QLatin1String("Y")) return {0, 0, w, h / 2};
    return wholeCanvas();
}

void LandingPageState::onSymmetricDrawSwitch(bool on) {
    Operation op(*this);
    if (on == isSymmetric()) return;
    if (on)
        startSymmetricDraw();
    else
        endSymmetricDraw();
}

void LandingPageState::startSymmetricDraw() {
    Operation op(*this);
    if (isSymmetric()) return;
    const std::optional<QString> axis = host_.chooseSymmetryAxis();
    if (!axis || (*axis != QLatin1String("X") && *axis != QLatin1String("Y"))) {
        drawingArea = wholeCanvas();
        rebuild();
        return;
    }
    // The mirrored drawing starts on a layer of its own.
    createEmptyLayer();
    drawingArea = drawingAreaFor(*axis);
    vtConfig().gridSnapping = true;
    symmetryAxis = *axis;
    rebuild();
}

void LandingPageState::endSymmetricDraw() {
    Operation op(*this);
    if (!isSymmetric()) return;
    if (!host_.confirm(QStringLiteral(
            "All your Symmetric Layers will be Merged! Are you sure you wish to proceed?")))
        return;
    mergeLayers();
    drawingArea = wholeCanvas();
    symmetryAxis = QStringLiteral("N");
    // Grid snapping stays as the user left it.
    rebuild();
}

namespace {

// The first point of a half lies on the centre line, give or take 5 pixels.
bool touchesAxis(const DrawPoint& first, const QString& axis, const QRectF& area) {
    if (axis == QLatin1String("X"))
        return area.right() - 5 <= first.offset.x() && first.offset.x() <= area.right() + 5;
    return area.bottom() - 5 <= first.offset.y() && first.offset.y() <= area.bottom() + 5;
}

PointList copiesOf(const PointList& points) {
    PointList out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(p->clone());
    return out;
}

// One closed path from a half that starts on the axis and its mirror image.
PointList joinWithMirror(const PointList& half, const PointList& mirror) {
    PointList a = copiesOf(half);
    PointList b = copiesOf(mirror);
    // The mirror runs the other way, so its curves need their handles exchanged.
    for (auto& p : b) p->flipHandles();

    if (a.back()->pointType == PointType::CLOSE && a.size() > 1) {
        a.pop_back();
        if (!b.empty()) b.pop_back();
        const DrawPointRef f = a.front()->clone();
        // A mirror copy lags its source after an undo; it may even be empty by now.
        const DrawPointRef g = b.empty() ? f : b.front()->clone();
        const bool curved = f->leftHandle && g->rightHandle;
        a.push_back(DrawPoint::create(f->offset, getRandomInteger(),
                                      curved ? PointType::HANDLE : PointType::NORMAL, curved,
                                      f->leftHandle, g->rightHandle, false));
        a.front()->leftHandle = g->leftHandle;
    }
    // The closing point repeats the first point, id included: everything that edits a closed
    // path finds its closing copy by the first point's id.
    DrawPointRef closing = a.front()->clone();
    closing->pointType = PointType::CLOSE;
    closing->isEndPoint = true;
    closing->hasHandles = false;
    closing->leftHandle.reset();
    closing->rightHandle.reset();
    // The mirror of the start point lies on the axis, where the start point already is.
    if (!b.empty()) b.erase(b.begin());

    // A mirrored point's id is its source's plus 10, which a path joined once before already
    // holds; points, their handles and undo records are found by id, so such a point gets a new
    // one.
    QSet<qint64> used;
    for (const auto& p : a) used.insert(p->id);
    for (auto& p : b) {
        if (used.contains(p->id)) p->id = getRandomInteger();
        used.insert(p->id);
    }

    PointList merged = std::move(a);
    merged.insert(merged.end(), b.rbegin(), b.rend());
    merged.push_back(closing);
    return merged;
}

}  // namespace

void LandingPageState::mergeLayers() {
    Operation op(*this);
    if (reflectionsByLayerId.empty()) return;
    // Undo and redo leave the selected layer's mirror copy as it was (every other layer's was
    // refreshed when it was left); merging it stale would bring back what was undone.
    if (reflectionsByLayerId.contains(selectedLayerId)) reflectPoints();

    LayerList merged;
    for (const auto& s : layers) {
        s->hasReflection = false;
        LayerRef m = reflectionsByLayerId.value(s->id);
        if (!m) {
            merged.push_back(s);
            continue;
        }
        m->hasReflection = false;
        if (s->points->empty()) continue;  // empty layers vanish
        if (!touchesAxis(*s->points->front(), symmetryAxis, drawingArea)) {
            // The mirror becomes an independent layer above its source.
            merged.push_back(s);
            LayerRef ref = m->clone();
            ref->id = getRandomInteger();
            ref->name = s->name + QStringLiteral(" Ref");
            merged.push_back(ref);
            continue;
        }
        LayerRef joined = s->clone();
        auto pts = std::make_shared<PointList>(joinWithMirror(*s->points, *m->points));
        auto hs = std::make_shared<HandleList>();
        for (const auto& p : *pts)
            for (auto& h : p->extractHandlePoints()) hs->push_back(h);
        joined->points = pts;
        joined->handles = hs;
        merged.push_back(joined);
    }

    layers.clear();
    for (const auto& l : merged) recreateLayerFromOpenedFile(l);
    if (layers.empty())
        layers.push_back(
            newEmptyLayer(selectedLayerId, QStringLiteral("Layer 1"), points, handles));

    reflectionsByLayerId.clear();
    reflectionLayers.clear();
    reflectedPoints.clear();
    reflectedHandles.clear();
    // The merge is not recorded; the history stays as it was.
    rebuild();
}

}  // namespace vtn
