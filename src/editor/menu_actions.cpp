// The upper menu's action codes and the side toolbox's buttons.
#include "landing_page_state.h"

namespace vtn {

void LandingPageState::handleUpperMenuItemClick(int upperMenuActionID, const QVariant& data) {
    Operation op(*this);
    switch (upperMenuActionID) {
        case 2:
            onUndoClick();
            return;
        case 3:
            onRedoClick();
            return;
        case 9: {
            bool ok = false;
            const int tool = data.toInt(&ok);
            if (!ok) return;
            selectedTool = tool;
            showHandles = tool == kPenTool;
            selectedPoint.reset();
            rebuild();
            return;
        }
        default:
            // Saving (4), opening (5), colour (6), style (7), width (8) and gradient (10) come
            // with the file and paint actions; until then they change nothing.
            return;
    }
}

void LandingPageState::handleButtonAction(int value) {
    Operation op(*this);
    if (value == 0)
        deleteSelectedPoint();
    else if (value == 1)
        toggleSelectedPointType();
}

}  // namespace vtn
