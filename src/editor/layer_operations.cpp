// Selecting and deleting layers. The selected layer shares its lists with the state; selecting
// another layer is the moment the old one receives its own copies.
#include <QDebug>
#include <QFile>
#include <algorithm>
#include <array>

#include "landing_page_state.h"
#include "random_ids.h"

namespace vtn {

namespace {

// The shapes the layer choice dialog offers; nothing else is ever read from the asset folder.
constexpr std::array<const char*, 9> kShapeNames = {
    "circle", "pentagon", "square", "triangle", "rounded_square",
    "check",  "dialog",   "arrow",  "heart",
};

}  // namespace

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

LayerRef LandingPageState::loadShapeLayer(const QString& name) const {
    if (std::none_of(kShapeNames.begin(), kShapeNames.end(),
                     [&](const char* n) { return name == QLatin1String(n); }))
        return nullptr;
    QFile file(assetRoot + QStringLiteral("assets/shapes/") + name + QStringLiteral(".vtn"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "shape" << name << "unreadable:" << file.errorString();
        return nullptr;
    }
    VTNReadResult read = readVTNBytes(file.readAll());
    if (!read || read.document->layers.empty()) {
        qWarning().noquote() << "shape" << name << "unreadable:" << read.error;
        return nullptr;
    }
    return read.document->layers.front();
}

void LandingPageState::handleLayerAdd() {
    Operation op(*this);
    const std::optional<QString> choice = host_.chooseShape();
    if (!choice) return;
    if (*choice == QLatin1String("empty")) {
        createEmptyLayer();
        if (isSymmetric()) mapReflectionLayerPositions();
        rebuild();
        return;
    }
    // A shape that cannot be read ends the add quietly.
    LayerRef shape = loadShapeLayer(*choice);
    if (!shape) return;
    shape->id = getRandomInteger();
    recreateLayerFromOpenedFile(shape);
    reflectPoints();
    if (isSymmetric()) mapReflectionLayerPositions();
    rebuild();
}

void LandingPageState::duplicateLayer(const LayerRef& copy) {
    Operation op(*this);
    if (!copy) return;
    const int i = selectedLayerIndex();
    copy->id = getRandomInteger();
    // The copy becomes the edited layer: it shows the grips its source showed.
    copy->handles = handleRecordsFor(*copy->points);
    const int at = std::clamp(i + 1, 0, int(layers.size()));
    layers.insert(layers.begin() + at, copy);
    handleLayerChange(copy);
    addLayerToUndoStack(ActionType::LAYER_ADD, at, nullptr, copy);
    if (isSymmetric()) mapReflectionLayerPositions();
    rebuild();
}

void LandingPageState::duplicateSelectedLayer() {
    Operation op(*this);
    LayerRef source = selectedLayer();
    if (!source) return;
    LayerRef copy = source->clone();
    copy->id = getRandomInteger();
    copy->name += QStringLiteral(" Copy");
    duplicateLayer(copy);
}

void LandingPageState::moveLayer(bool up) {
    Operation op(*this);
    const int i = selectedLayerIndex();
    const int j = up ? i + 1 : i - 1;
    if (i < 0 || j < 0 || j >= int(layers.size())) return;
    std::swap(layers[size_t(i)], layers[size_t(j)]);
    if (isSymmetric()) mapReflectionLayerPositions();
    rebuild();
}

void LandingPageState::handleLayerUpdate(const LayerRef& layer) {
    Operation op(*this);
    if (!layer) return;
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerRef& l) { return l->id == layer->id; });
    if (it == layers.end()) return;
    const bool selected = layer->id == selectedLayerId;
    // A hidden layer paints nothing, so its transform box goes.
    if (!layer->visible && selected) selectedLayerBounds = QRectF();
    *it = layer;
    // A replacement record for the selected layer brings its own lists; adopt them so the
    // state keeps editing what the layer holds.
    if (selected && (layer->points != points || layer->handles != handles)) {
        const QRectF bounds = selectedLayerBounds;
        updatePointsWithLayerData(layer);
        if (layer->visible) selectedLayerBounds = bounds;
    }
    rebuild();
    reflectPoints();
}

}  // namespace vtn
