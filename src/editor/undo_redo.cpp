// The undo and redo history. Records keep the objects given to them; applying a record uses
// copies, so the same record can be applied again after a redo.
#include "landing_page_state.h"

namespace vtn {

void LandingPageState::addPointToUndoStack(ActionType actionType, std::optional<int> pointIndex,
                                           DrawPointRef point, std::optional<qint64> pointId,
                                           DrawPointRef previousPoint) {
    if (int(undoQueue.size()) >= kUndoLimit) undoQueue.pop_front();
    PointAction a;
    a.actionType = actionType;
    a.pointIndex = pointIndex;
    // Values, not the live points: a live point keeps changing after the record is made (the
    // next nudge, an undo switching its type), and redo must put back the value of this step.
    a.point = point ? point->clone() : nullptr;
    a.pointId = pointId;
    a.previousPoint = previousPoint ? previousPoint->clone() : nullptr;
    a.layerId = selectedLayerId;
    undoQueue.push_back(std::move(a));
    reflectPoints();
    redoQueue.clear();
}

void LandingPageState::addLayerToUndoStack(ActionType actionType, std::optional<int> layerIndex,
                                           LayerRef previousLayer, LayerRef layer) {
    if (int(undoQueue.size()) >= kUndoLimit) undoQueue.pop_front();
    PointAction a;
    a.actionType = actionType;
    a.layerIndex = layerIndex;
    a.previousLayer = std::move(previousLayer);
    a.layer = std::move(layer);
    a.layerId = selectedLayerId;
    undoQueue.push_back(std::move(a));
    redoQueue.clear();
}

namespace {

// Where a layer record of a move or scale goes back: the entry with the record's layer id, so a
// reordered stack never has another layer overwritten; the recorded index when it is gone.
int replacementIndex(const LayerList& layers, const LayerRef& layer, std::optional<int> index) {
    if (layer)
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i]->id == layer->id) return int(i);
    if (index && *index >= 0 && *index < int(layers.size())) return *index;
    return -1;
}

}  // namespace

// Puts a copy of a recorded layer (moved or scaled) back in its place and makes it current.
void LandingPageState::restoreLayerSnapshot(const LayerRef& snapshot, std::optional<int> index) {
    if (!snapshot) return;
    const int at = replacementIndex(layers, snapshot, index);
    if (at < 0) return;
    LayerRef copy = snapshot->clone();
    copy->handles = handleRecordsFor(*copy->points);
    // Into the layer object itself when it is there: LAYER_ADD and LAYER_DELETE records put that
    // very object back later, and a stand-in would leave them holding the older state.
    if (layers[at]->id == copy->id) {
        *layers[at] = std::move(*copy);
        copy = layers[at];
    } else {
        layers[at] = copy;
    }
    updatePointsWithLayerData(copy);
}

// A point record whose layer is gone (an empty layer vanishes when symmetric drawing ends) has
// nothing left to act on: applied to the selected layer instead, it would plant another layer's
// points there. Such records are dropped from the top of the queue.
void LandingPageState::dropRecordsOfVanishedLayers(std::deque<PointAction>& queue) {
    while (!queue.empty() && !isLayerAction(queue.back().actionType) &&
           !layerById(queue.back().layerId))
        queue.pop_back();
}

void LandingPageState::onUndoClick() {
    Operation op(*this);
    dropRecordsOfVanishedLayers(undoQueue);
    if (undoQueue.empty()) return;
    const PointAction r = undoQueue.back();

    if (r.layerId != selectedLayerId)
        if (LayerRef l = layerById(r.layerId)) handleLayerChange(l);

    switch (r.actionType) {
        case ActionType::LAYER_DELETE:
            // Still there when the redo met it at the bottom, where layers are never deleted.
            if (LayerRef present = r.previousLayer ? layerById(r.previousLayer->id) : nullptr) {
                handleLayerChange(present);
            } else if (r.previousLayer) {
                const int at = std::clamp(r.layerIndex.value_or(0), 0, int(layers.size()));
                layers.insert(layers.begin() + at, r.previousLayer);
                handleLayerChange(r.previousLayer);
            }
            break;
        case ActionType::LAYER_ADD:
            if (LayerRef l = layerById(r.layerId)) {
                handleLayerChange(l);
                deleteLayer(true);
            }
            break;
        case ActionType::LAYER_MOVE:
        case ActionType::LAYER_SCALE:
            restoreLayerSnapshot(r.previousLayer, r.layerIndex);
            break;
        default:
            break;
    }

    int i = 0;
    if (!points->empty()) i = r.pointId ? indexOfPointId(*r.pointId) : -1;
    const bool inRange = i >= 0 && i < int(points->size());

    switch (r.actionType) {
        case ActionType::ADD:
            if (inRange) {
                selectedPoint = (*points)[i];
                deleteSelectedPoint(true);
            }
            break;
        case ActionType::CLOSE:
            if (!points->empty()) points->pop_back();
            selectedPoint.reset();
            break;
        case ActionType::DELETE:
            if (const DrawPointRef& d = r.previousPoint) {
                if (d->isEndPoint) {
                    putBackFirstPoint(d);
                } else {
                    const int at = std::clamp(r.pointIndex.value_or(0), 0, int(points->size()));
                    points->insert(points->begin() + at, d->clone());
                }
            }
            break;
        case ActionType::TOGGLE_HANDLE:
        case ActionType::HANDLE_MOVE:
        case ActionType::MOVE:
            applyPointRecord(r, true, i);
            break;
        default:
            break;
    }

    selectAfterHistoryStep(i);
    confirmHandles();

    undoQueue.pop_back();
    redoQueue.push_back(r);
    rebuild();
}

void LandingPageState::onRedoClick() {
    Operation op(*this);
    dropRecordsOfVanishedLayers(redoQueue);
    if (redoQueue.empty()) return;
    const PointAction r = redoQueue.back();

    if (r.layerId != selectedLayerId)
        if (LayerRef l = layerById(r.layerId)) handleLayerChange(l);

    switch (r.actionType) {
        case ActionType::LAYER_DELETE: {
            // The record is made after the layer below was selected, so its layerId names that
            // layer; the layer to delete again is the one the record holds.
            const qint64 target = r.previousLayer ? r.previousLayer->id : r.layerId;
            if (LayerRef l = layerById(target)) {
                handleLayerChange(l);
                deleteLayer(true);
            }
            break;
        }
        case ActionType::LAYER_ADD:
            // Still there when the undo met it at the bottom, where layers are never deleted.
            if (LayerRef present = r.layer ? layerById(r.layer->id) : nullptr) {
                handleLayerChange(present);
            } else if (r.layer) {
                layers.push_back(r.layer);
                handleLayerChange(r.layer);
            }
            break;
        case ActionType::LAYER_MOVE:
        case ActionType::LAYER_SCALE:
            restoreLayerSnapshot(r.layer, r.layerIndex);
            break;
        default:
            break;
    }

    int i = 0;
    if (!points->empty()) i = r.pointId ? indexOfPointId(*r.pointId) : -1;
    const bool inRange = i >= 0 && i < int(points->size());

    switch (r.actionType) {
        case ActionType::DELETE:
            if (inRange) {
                selectedPoint = (*points)[i];
                deleteSelectedPoint(true);
            }
            break;
        case ActionType::ADD:
        case ActionType::CLOSE:
            if (const DrawPointRef& p = r.point) {
                if (p->isEndPoint && r.actionType == ActionType::ADD) {
                    putBackFirstPoint(p);
                } else {
                    const int at = std::clamp(r.pointIndex.value_or(0), 0, int(points->size()));
                    points->insert(points->begin() + at, p->clone());
                }
            }
            break;
        case ActionType::TOGGLE_HANDLE:
        case ActionType::HANDLE_MOVE:
        case ActionType::MOVE:
            applyPointRecord(r, false, i);
            break;
        default:
            break;
    }

    selectAfterHistoryStep(i);
    confirmHandles();

    redoQueue.pop_back();
    undoQueue.push_back(r);
    rebuild();
}

void LandingPageState::selectAfterHistoryStep(int i) {
    if (i >= 0 && i < int(points->size())) {
        // The closing copy stands for the first point: edited by itself it would leave it.
        selectedPoint =
            (*points)[i]->pointType == PointType::CLOSE ? points->front() : (*points)[i];
    }
}

void LandingPageState::putBackFirstPoint(const DrawPointRef& first) {
    points->insert(points->begin(), first->clone());
    if (points->size() > 1) {
        (*points)[1]->isEndPoint = false;
        // Only a closing copy is replaced. An earlier undo may have left the rest open (a lone
        // point comes back without its closing copy), and the last point is then a real one.
        if (points->back()->pointType == PointType::CLOSE) {
            DrawPointRef closing = first->clone();
            closing->pointType = PointType::CLOSE;
            closing->isEndPoint = true;
            points->back() = closing;
        }
    }
    firstPointId = first->id;
}

void LandingPageState::applyPointRecord(const PointAction& r, bool isUndo, int i) {
    // Undo puts the value before the action back, redo the value after it.
    const DrawPointRef& undone = isUndo ? r.point : r.previousPoint;
    const DrawPointRef& restored = isUndo ? r.previousPoint : r.point;
    if (!undone || !restored) return;
    // Copy first: the record may hold the live point, which the switch below changes in place.
    DrawPointRef entry = restored->clone();
    selectedPoint = undone->clone();
    if (r.actionType == ActionType::TOGGLE_HANDLE) toggleSelectedPointType(true);
    if (i < 0 || i >= int(points->size())) return;

    (*points)[i] = entry;
    if (entry->isEndPoint && points->back()->pointType == PointType::CLOSE &&
        points->back() != entry)
        replaceClosingPoint(entry);
    if (entry->hasHandles) {
        relinkHandles(entry);
    } else {
        // Grips given to the point after the record was made (a merge or a file gives a corner
        // with stored offsets its grips) would be left on the replaced point object.
        const qint64 id = entry->id;
        std::erase_if(*handles,
                      [id](const HandlePointRef& h) { return h->point && h->point->id == id; });
    }
}

}  // namespace vtn
