/*
 * Start-up, reset and lookups for the editor state, plus two free helpers that copy a path.
 * Operation counts nesting depth: rebuild() inside any open Operation only marks a rebuild as
 * pending, and the outermost Operation's destructor emits the single changed() signal. The
 * selected layer shares its lists with `points` and `handles`. Snapshots therefore go through
 * copyPointsAndHandles, which gives independent lists whose handles point at the copied points.
 */
#include "landing_page_state.h"

#include <unordered_map>

#include "configuration.h"
#include "platform.h"
#include "random_ids.h"

namespace vtn {

// Only the outermost scope, where depth falls to zero, emits. Clearing the flag before emitting
// lets a rebuild requested by a connected slot emit on its own instead of being lost.
LandingPageState::Operation::~Operation() {
    if (--state_.operationDepth_ == 0 && state_.rebuildPending_) {
        state_.rebuildPending_ = false;
        emit state_.changed();
    }
}

LandingPageState::LandingPageState(EditorHost& host, QObject* parent)
    : QObject(parent), platform(getPlatform()), host_(host) {}

void LandingPageState::rebuild() {
    // Inside an open Operation the request is only recorded; outside, it emits at once.
    if (operationDepth_ > 0) {
        rebuildPending_ = true;
        return;
    }
    emit changed();
}

LayerRef LandingPageState::newEmptyLayer(qint64 id, const QString& name, PointListRef pts,
                                         HandleListRef hs) const {
    return VTLayer::create(std::move(hs), id, name, std::move(pts));
}

void LandingPageState::initState() {
    // A configuration without a canvas size gives a 0×0 canvas.
    canvasSize = vtConfig().canvasSize.value_or(QSizeF(0, 0));
    drawingArea = wholeCanvas();
    projectNameText = vtConfig().projectName;
    scaleStep = kDesktopScaleStep;
    selectedLayerId = getRandomInteger();
    // The first layer holds the state's own lists, so editing `points` edits this layer.
    layers.push_back(newEmptyLayer(selectedLayerId, QStringLiteral("Layer 1"), points, handles));
}

void LandingPageState::resetCanvas() {
    scaleStep = kDesktopScaleStep;
    showBackgroundEditor = false;
    backgroundImage = QImage();
    backgroundOpacity = 0.5;
    backgroundScale = 1.0;
    backgroundAlignment = QPointF(0, 0);

    layers.clear();
    // New lists are made rather than clearing the old ones, so anything still holding the old
    // lists keeps its contents.
    points = std::make_shared<PointList>();
    handles = std::make_shared<HandleList>();
    selectedLayerId = getRandomInteger();
    currentPaint = defaultPaint();

    selectedLayerBounds = QRectF();
    lastScaleDragPosition = QPointF();
    isScalingFromLeft = false;

    undoQueue.clear();
    redoQueue.clear();

    selectedTool = kPenTool;
    selectedPoint.reset();
    activeHandleId.clear();
    firstPointId = 0;

    zoomAlignment = QPointF(0, 0);
    zoomLevel = 1.0;
    pressedKeys.clear();

    // This layer shares the freshly made lists.
    layers.push_back(newEmptyLayer(selectedLayerId, QStringLiteral("Layer 1"), points, handles));

    customPaintCode.clear();
    painterCode.clear();
}

void LandingPageState::createEmptyLayer() {
    Operation op(*this);
    // Names count the layers; they are not unique.
    const QString name = QStringLiteral("Layer ") + QString::number(layers.size() + 1);
    LayerRef layer = newEmptyLayer(getRandomInteger(), name, std::make_shared<PointList>(),
                                   std::make_shared<HandleList>());
    const int i = selectedLayerIndex();
    // With no layer selected, i is -1 and the layer goes to index 0. With the top layer of three
    // selected (index 2), at is 3, the end.
    const int at = std::clamp(i + 1, 0, int(layers.size()));
    layers.insert(layers.begin() + at, layer);
    // The switch first gives the previously selected layer its own copies of the shared lists.
    handleLayerChange(layer);
    addLayerToUndoStack(ActionType::LAYER_ADD, at, nullptr, layer);
}

std::pair<PointListRef, HandleListRef> copyPointsAndHandles(const PointList& pts,
                                                            const HandleList& hs) {
    auto newPoints = std::make_shared<PointList>();
    auto newHandles = std::make_shared<HandleList>();
    // Maps each original point to its clone, so every handle copy can be pointed at the copy of
    // its own point.
    std::unordered_map<const DrawPoint*, DrawPointRef> copies;
    newPoints->reserve(pts.size());
    for (const auto& p : pts) {
        DrawPointRef c = p->clone();
        copies.emplace(p.get(), c);
        newPoints->push_back(c);
    }
    newHandles->reserve(hs.size());
    for (const auto& h : hs) {
        auto c = std::make_shared<HandlePoint>(*h);
        // A handle whose point has no clone in the list gets a private clone. A handle without a
        // point keeps a null point from the copy.
        auto it = h->point ? copies.find(h->point.get()) : copies.end();
        if (it != copies.end())
            c->point = it->second;
        else if (h->point)
            c->point = h->point->clone();  // a record of a point no longer in the list
        newHandles->push_back(c);
    }
    return {newPoints, newHandles};
}

HandleListRef handleRecordsFor(const PointList& pts) {
    auto records = std::make_shared<HandleList>();
    for (const auto& p : pts) {
        // Closing copies and points without handles add no records.
        if (p->pointType == PointType::CLOSE || !p->hasHandles) continue;
        for (auto& h : p->extractHandlePoints()) records->push_back(h);
    }
    return records;
}

LayerRef LandingPageState::getLatestLayerSnapshot() const {
    LayerRef source = selectedLayer();
    // With no selected layer, a blank layer under the selected id is used. In both cases the lists
    // and paint come from the state, which holds what is being edited.
    LayerRef copy =
        source ? source->clone() : newEmptyLayer(selectedLayerId, QString(), nullptr, nullptr);
    auto [pts, hs] = copyPointsAndHandles(*points, *handles);
    copy->points = pts;
    copy->handles = hs;
    copy->paint = clonePaint(currentPaint);
    return copy;
}

LayerRef LandingPageState::layerById(qint64 id) const {
    for (const auto& l : layers)
        if (l->id == id) return l;
    return nullptr;
}

int LandingPageState::selectedLayerIndex() const {
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->id == selectedLayerId) return int(i);
    return -1;
}

LayerRef LandingPageState::selectedLayer() const {
    return layerById(selectedLayerId);
}

bool LandingPageState::insideDrawingArea(QPointF p) const {
    // Half-open: with an area from x 0 to 100, a point at x 100 is outside.
    return drawingArea.left() <= p.x() && p.x() < drawingArea.right() &&
           drawingArea.top() <= p.y() && p.y() < drawingArea.bottom();
}

int LandingPageState::indexOfPointId(qint64 id) const {
    for (size_t i = 0; i < points->size(); ++i)
        if ((*points)[i]->id == id) return int(i);
    return -1;
}

void LandingPageState::relinkHandles(const DrawPointRef& point) {
    for (auto& h : *handles) {
        // Matching is by id, so handles that still refer to a replaced point object get the new
        // object and that point's current offset for their side.
        if (!h->point || h->point->id != point->id) continue;
        h->point = point;
        h->offset = h->side == HandleSide::LEFT ? point->leftHandle : point->rightHandle;
    }
}

void LandingPageState::replaceClosingPoint(const DrawPointRef& first) {
    // Only a path ending in a closing copy is touched. That copy becomes a CLOSE-typed clone of
    // the new first point, so the path still ends where it starts.
    if (points->empty() || points->back()->pointType != PointType::CLOSE) return;
    DrawPointRef closing = first->clone();
    closing->pointType = PointType::CLOSE;
    points->back() = closing;
}

}  // namespace vtn
