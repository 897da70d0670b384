// The upper menu's action codes, the side toolbox's buttons, the right menu column's project
// entries and the project-name field.
#include "configuration.h"
#include "landing_page_state.h"
#include "paint_controls.h"

namespace vtn {

namespace {

// Accepts only a variant that holds a PaintingStyle itself; the metaType test turns away other
// types that would merely convert, and then code 7 leaves the style as it is.
std::optional<PaintingStyle> styleFrom(const QVariant& data) {
    if (data.canConvert<PaintingStyle>() && data.metaType() == QMetaType::fromType<PaintingStyle>())
        return data.value<PaintingStyle>();
    return std::nullopt;
}

// Gives nothing for an invalid or non-numeric variant, so code 8 changes no width; a string such
// as "abc" is dropped, while "12.5" gives 12.5.
std::optional<double> numberFrom(const QVariant& data) {
    bool ok = false;
    const double v = data.toDouble(&ok);
    if (!data.isValid() || !ok) return std::nullopt;
    return v;
}

}  // namespace

// Codes 2 to 5 and 9 act and return at once; codes 6, 7, 8, 10 and any unknown code break out, so
// the selected layer takes a copy of currentPaint and the canvas rebuilds.
void LandingPageState::handleUpperMenuItemClick(int upperMenuActionID, const QVariant& data) {
    Operation op(*this);
    switch (upperMenuActionID) {
        case 2:
            onUndoClick();
            return;
        case 3:
            onRedoClick();
            return;
        case 4:
            if (points->empty()) {
                host_.alert(QStringLiteral("Empty Canvas!"));
                return;
            }
            // The stored mirror copies and the axis go into the file too, so a drawing saved
            // during symmetric drawing comes back with them.
            writeVTNFile(layers, vtConfig(), reflectionsByLayerId.values(), symmetryAxis);
            return;
        case 5:
            if (isSymmetric()) {
                host_.alert(QLatin1String(kSymmetryRefusal));
                return;
            }
            openFile();
            return;
        case 6:
            // A cancelled colour dialog leaves the colour as it was; the break still copies the
            // paint to the layer and rebuilds.
            if (const auto color = host_.chooseColor(currentPaint.color)) {
                currentPaint.color = *color;
                // Refreshes the mirror copy so it carries the new paint; reflectPoints returns at
                // once when drawing is not symmetric.
                reflectPoints();
            }
            break;
        case 7:
            if (const auto style = styleFrom(data)) {
                currentPaint.style = *style;
                reflectPoints();
            }
            break;
        case 8:
            if (const auto width = numberFrom(data)) {
                currentPaint.strokeWidth = float(*width);
                reflectPoints();
            }
            break;
        // A tool value that is not an integer changes nothing; otherwise handles show only with
        // the pen tool, and any selected point is dropped on every tool change.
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
        case 10:
            // Refused before anything is applied, so the layer keeps its gradient whole.
            if (isSymmetric()) {
                host_.alert(QLatin1String(kSymmetryRefusal));
                return;
            }
            // Only a variant holding a VTGradient is taken, and the layer gets a clone of it.
            if (data.metaType() == QMetaType::fromType<VTGradient>()) {
                const VTGradient gradient = data.value<VTGradient>();
                if (LayerRef layer = selectedLayer()) layer->gradient = gradient.clone();
                // Gradients shade the area, so they need a filled path.
                if (gradient.type != VTGradientType::NONE) currentPaint.style = PaintingStyle::fill;
            }
            break;
        default:
            break;
    }
    // The selected layer takes the paint as it now is.
    if (LayerRef layer = selectedLayer()) layer->paint = clonePaint(currentPaint);
    rebuild();
}

// Side toolbox: 0 deletes the selected point after a confirmation, 1 switches it between corner
// and smooth point; any other value does nothing.
void LandingPageState::handleButtonAction(int value) {
    Operation op(*this);
    if (value == 0)
        deleteSelectedPoint();
    else if (value == 1)
        toggleSelectedPointType();
}

// Resets to one empty "Layer 1" that keeps the selected layer's id and is built on the emptied
// points and handles lists. Undo and redo are cleared as well, so a clear cannot be undone.
void LandingPageState::clearCanvas() {
    Operation op(*this);
    // The "Clear" entry is inert during symmetric drawing.
    if (points->empty() || isRightMenuEntryDisabled(RightMenuEntry::Clear)) return;
    if (!host_.confirm(QStringLiteral("Are you sure you wish to clear this Canvas?"))) return;
    layers.clear();
    reflectedPoints.clear();
    reflectedHandles.clear();
    reflectionsByLayerId.clear();
    reflectionLayers.clear();
    points->clear();
    handles->clear();
    undoQueue.clear();
    redoQueue.clear();
    selectedPoint.reset();
    firstPointId = 0;
    selectedTool = kPenTool;
    layers.push_back(newEmptyLayer(selectedLayerId, QStringLiteral("Layer 1"), points, handles));
    rebuild();
}

// Rounds to two decimals, e.g. 7.256 gives 7.26, then reports it through code 8 so the mirror copy
// and the selected layer take it.
void LandingPageState::onStrokeWidthSlider(double value) {
    Operation op(*this);
    currentPaint.strokeWidth = float(roundToTwoDecimals(value));
    handleUpperMenuItemClick(8, double(currentPaint.strokeWidth));
}

void LandingPageState::onStrokeWidthBoxClick() {
    Operation op(*this);
    currentPaint.strokeWidth = host_.editStrokeWidth(currentPaint.strokeWidth);
    // Reported after "Cancel" too, with the width unchanged.
    handleUpperMenuItemClick(8, double(currentPaint.strokeWidth));
}

void LandingPageState::onGradientTypeChosen(VTGradientType type) {
    Operation op(*this);
    // Refused here as well as in code 10, so no gradient editor opens during symmetric drawing.
    // For a NONE type neither editor opens and only the type changes.
    if (isSymmetric()) {
        host_.alert(QLatin1String(kSymmetryRefusal));
        return;
    }
    LayerRef layer = selectedLayer();
    if (!layer) return;
    // The editors work on a copy; the layer changes only through code 10.
    VTGradient gradient = layer->gradient.clone();
    gradient.type = type;
    if (type == VTGradientType::LINEAR)
        gradient.linear = host_.editLinearGradient(gradient.linear);
    else if (type == VTGradientType::RADIAL)
        gradient.radial = host_.editRadialGradient(gradient.radial);
    handleUpperMenuItemClick(10, QVariant::fromValue(gradient));
}

void LandingPageState::onConfigClick() {
    Operation op(*this);
    if (isRightMenuEntryDisabled(RightMenuEntry::Config)) return;
    if (const auto config = host_.chooseConfiguration(vtConfig())) setVTConfig(*config);
}

void LandingPageState::toggleLayersPanel() {
    Operation op(*this);
    showLayersPanel = !showLayersPanel;
    rebuild();
}

void LandingPageState::toggleGrid() {
    Operation op(*this);
    showGrid = !showGrid;
    rebuild();
}

void LandingPageState::setGridSnapping(bool on) {
    Operation op(*this);
    vtConfig().gridSnapping = on;
    rebuild();
}

// The five project entries listed are disabled exactly while drawing is symmetric; every other
// entry is always enabled.
bool LandingPageState::isRightMenuEntryDisabled(RightMenuEntry entry) const {
    switch (entry) {
        case RightMenuEntry::NewFile:
        case RightMenuEntry::Storage:
        case RightMenuEntry::GetCode:
        case RightMenuEntry::Config:
        case RightMenuEntry::Clear:
            return isSymmetric();
        default:
            return false;
    }
}

void LandingPageState::onProjectNameChanged(const QString& text) {
    Operation op(*this);
    // Only the field text changes here; the project's name is set by onProjectNameUpdate.
    projectNameText = text;
    isProjectNameEdited = true;
    rebuild();
}

void LandingPageState::onProjectNameUpdate() {
    Operation op(*this);
    const QString name = projectNameText.trimmed();
    // An empty name shows the default in the field; the project keeps the name it had.
    if (name.isEmpty())
        projectNameText = QStringLiteral("Untitled Project");
    else
        vtConfig().projectName = name;
    isProjectNameEdited = false;
    rebuild();
}

}  // namespace vtn
