// Selecting and deleting layers. The selected layer shares its lists with the state; selecting
// another layer is the moment the old one receives its own copies.
#include "landing_page_state.h"

namespace vtn {

void LandingPageState::handleLayerChange(const LayerRef& layer) {
    Operation op(*this);
    if (!layer || layer->id == selectedLayerId) return;
    if (LayerRef old = selectedLayer()) {
        auto [pts, hs] = copyPointsAndHandles(*points, *handles);
        old->points = pts;
        old->handles = hs;
        old->paint = clonePaint(currentPaint);
        reflectPoints(old->clone());
    }
    updatePointsWithLayerData(layer);
}

void LandingPageState::updatePointsWithLayerData(const LayerRef& layer) {
    Operation op(*this);
    if (!layer) return;
    selectedLayerId = layer->id;
    points = layer->points;
    handles = layer->handles;
    currentPaint = clonePaint(layer->paint);
    selectedLayerBounds = QRectF();
    firstPointId = points->empty() ? 0 : points->front()->id;
    selectedPoint.reset();
    rebuild();
}

void LandingPageState::deleteLayer(bool isFromUndo) {
    Operation op(*this);
    const int i = selectedLayerIndex();
    // The bottom layer stays: the layer below the deleted one is selected next.
    if (i <= 0) return;
    const qint64 k = selectedLayerId;
    if (!isFromUndo && !host_.confirm(QStringLiteral(
                           "Are you sure you wish to delete this layer? This cannot be undone")))
        return;
    handleLayerChange(layers[i - 1]);
    if (!isFromUndo) addLayerToUndoStack(ActionType::LAYER_DELETE, i, layers[i], nullptr);
    reflectionsByLayerId.remove(k);
    layers.erase(layers.begin() + i);
    if (isSymmetric()) mapReflectionLayerPositions();
    rebuild();
}

}  // namespace vtn
