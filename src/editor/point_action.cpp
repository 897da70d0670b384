/*
 * Two lookups on action types: isLayerAction picks out the four actions that change whole layers,
 * and actionTypeName gives each type its enumerator name as text.
 */
#include "point_action.h"

namespace vtn {

bool isLayerAction(ActionType type) {
    switch (type) {
        case ActionType::LAYER_ADD:
        case ActionType::LAYER_DELETE:
        case ActionType::LAYER_MOVE:
        case ActionType::LAYER_SCALE:
            return true;
        default:
            return false;
    }
}

const char* actionTypeName(ActionType type) {
    switch (type) {
        case ActionType::ADD:
            return "ADD";
        case ActionType::MOVE:
            return "MOVE";
        case ActionType::DELETE:
            return "DELETE";
        case ActionType::CLOSE:
            return "CLOSE";
        case ActionType::TOGGLE_HANDLE:
            return "TOGGLE_HANDLE";
        case ActionType::HANDLE_MOVE:
            return "HANDLE_MOVE";
        case ActionType::LAYER_ADD:
            return "LAYER_ADD";
        case ActionType::LAYER_DELETE:
            return "LAYER_DELETE";
        case ActionType::LAYER_MOVE:
            return "LAYER_MOVE";
        case ActionType::LAYER_SCALE:
            return "LAYER_SCALE";
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer.
    return "?";
}

}  // namespace vtn
