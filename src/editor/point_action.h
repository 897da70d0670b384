/*
 * One undo/redo record: point actions fill the point fields and layer actions the layer fields,
 * each with a previous field beside the current one; the optional fields allow a record without an
 * index or id.
 */
#pragma once
// One undo/redo record. Point actions carry points, layer actions carry layers.
#include <optional>

#include "points.h"
#include "vt_layer.h"

namespace vtn {

enum class ActionType {
    ADD,
    MOVE,
    DELETE,
    CLOSE,
    TOGGLE_HANDLE,
    HANDLE_MOVE,
    LAYER_ADD,
    LAYER_DELETE,
    LAYER_MOVE,
    LAYER_SCALE,
};

bool isLayerAction(ActionType type);
const char* actionTypeName(ActionType type);

struct PointAction {
    ActionType actionType = ActionType::ADD;
    DrawPointRef previousPoint;
    DrawPointRef point;
    LayerRef previousLayer;
    LayerRef layer;
    std::optional<int> pointIndex;
    std::optional<qint64> pointId;
    qint64 layerId = 0;
    std::optional<int> layerIndex;
};

}  // namespace vtn
