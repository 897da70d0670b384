// Pointer and keyboard input on the canvas, already mapped to canvas coordinates and key
// identities by the window.
#include <algorithm>
#include <cmath>

#include "configuration.h"
#include "geometry.h"
#include "landing_page_state.h"
#include "number_format.h"
#include "random_ids.h"

namespace vtn {

namespace {

// Grip size in canvas units at zoom 1 or below.
constexpr double kGripSize = 8;
// Each scroll step changes zoomLevel by this amount. The limit is checked before the step, so
// going down from 1.0 gives 0.8 and then 0.6, because 0.8 is still above kZoomMin.
constexpr double kZoomStep = 0.2;
constexpr double kZoomMax = 10;
constexpr double kZoomMin = 0.7;
// This is measured in the -1..1 alignment space: a Control-scroll moves the zoom focus only when
// the pointer is farther than this from the current focus on either axis.
constexpr double kZoomFocusThreshold = 0.15;

// Copies the first point's data and marks it CLOSE; the path counts as closed exactly when its
// last entry is CLOSE (see pathOpen).
DrawPointRef closingCopyOf(const DrawPointRef& first) {
    DrawPointRef c = first->clone();
    c->pointType = PointType::CLOSE;
    return c;
}

}  // namespace

bool LandingPageState::pathOpen() const {
    // An empty path counts as open.
    return points->empty() || points->back()->pointType != PointType::CLOSE;
}

double LandingPageState::gripSize() const {
    // Grips keep about the same size on screen as the canvas grows.
    if (zoomLevel > 1) return std::clamp(kGripSize - zoomLevel, 4.0, 8.0);
    return kGripSize;
}

QPointF LandingPageState::alignmentFor(QPointF p) const {
    // Maps a canvas point to -1..1 on each axis, with the top-left at (-1,-1) and the centre at
    // (0,0); for example, x 300 on width 400 gives 0.5.
    return {2 * p.x() / canvasSize.width() - 1, 2 * p.y() / canvasSize.height() - 1};
}

EditorCursor LandingPageState::getMouseCursor() const {
    // Only the most recently pressed key counts, so Space followed by Control shows the basic
    // cursor.
    return !pressedKeys.empty() && pressedKeys.back() == EditorKey::Space ? EditorCursor::Move
                                                                          : EditorCursor::Basic;
}

bool LandingPageState::isPressed(EditorKey key) const {
    return std::find(pressedKeys.begin(), pressedKeys.end(), key) != pressedKeys.end();
}

void LandingPageState::onCanvasTap(QPointF position) {
    Operation op(*this);
    // A closed path takes no more points: a new path needs a new layer.
    if (!pathOpen() || selectedTool != kPenTool) return;
    // The area check uses the raw tap position, before snapping.
    if (isSymmetric() && !insideDrawingArea(position)) return;
    QPointF p = vtConfig().gridSnapping ? snapOffsetToGrid(position) : position;
    // Coordinates are rounded to whole units after snapping; for example, (12.6, 7.4) becomes (13,
    // 7).
    p = QPointF(std::round(p.x()), std::round(p.y()));
    // Each new point gets a fresh 13-digit random id.
    addPoint(DrawPoint::create(p, getRandomInteger(), PointType::NORMAL));
}

namespace {

// The closing copy's grip lies under the first point's grip and takes no gestures of its own.
bool gripIgnores(const DrawPoint& p, qint64 firstPointId) {
    return p.pointType == PointType::CLOSE || (p.isEndPoint && p.id != firstPointId);
}

}  // namespace

void LandingPageState::onPointGripTap(const DrawPointRef& point) {
    Operation op(*this);
    if (!point || selectedTool == kMoveTool || gripIgnores(*point, firstPointId)) return;
    // Tapping the first point of an open path with at least three points closes it with the
    // closing copy and selects the first point; any other tap only selects.
    if (pathOpen() && point->id == firstPointId && points->size() > 2) {
        addPoint(closingCopyOf(point));
        selectedPoint = points->front();
    } else {
        selectedPoint = point;
    }
    rebuild();
}

void LandingPageState::onPointGripDragStart(const DrawPointRef& point) {
    Operation op(*this);
    if (!point || selectedTool == kMoveTool || gripIgnores(*point, firstPointId)) return;
    // Looking the point up by id gives its index for the undo entry, along with a clone taken
    // before the drag.
    const int i = indexOfPointId(point->id);
    if (i < 0) return;
    DrawPointRef entry = (*points)[i];
    addPointToUndoStack(ActionType::MOVE, i, entry, entry->id, entry->clone());
    selectedPoint = point;
    rebuild();
}

void LandingPageState::onPointGripDragUpdate(const DrawPointRef& point, QPointF delta) {
    Operation op(*this);
    if (!point || selectedTool == kMoveTool) return;
    movePointOnPan(point, delta, pathOpen());
}

void LandingPageState::onPointGripDragEnd(const DrawPointRef& point) {
    Operation op(*this);
    if (!point || selectedTool == kMoveTool || gripIgnores(*point, firstPointId)) return;
    if (vtConfig().gridSnapping) {
        // Snapping happens only at drag end. For the first point of a closed path the closing
        // entry is rebuilt, so it again matches the moved first point.
        point->offset = snapOffsetToGrid(point->offset);
        if (point->id == firstPointId && !pathOpen()) points->back() = closingCopyOf(point);
    }
    // Writes the final state of the point into the newest undo entry.
    if (!undoQueue.empty()) undoQueue.back().point = point->clone();
    // Mirror copies are recomputed once per drag, here, not on each update.
    reflectPoints();
    rebuild();
}

void LandingPageState::onHandleGripDragStart(const HandlePointRef& handle) {
    Operation op(*this);
    if (!handle || !handle->point || !showHandles) return;
    const int i = indexOfPointId(handle->point->id);
    if (i < 0) return;
    DrawPointRef entry = (*points)[i];
    addPointToUndoStack(ActionType::HANDLE_MOVE, i, entry, entry->id, entry->clone());
    activeHandleId = handle->id;
    rebuild();
}

void LandingPageState::onHandleGripDragUpdate(const HandlePointRef& handle, QPointF delta) {
    Operation op(*this);
    if (!handle || !handle->point || !handle->offset || !showHandles) return;
    // Handles are neither snapped to the grid nor kept inside the canvas.
    const QPointF moved = *handle->offset + delta;
    // Passing the value through 2-decimal text keeps stored handle positions to at most 2
    // decimals.
    const QPointF rounded(std::stod(fixedDecimals(moved.x(), 2)),
                          std::stod(fixedDecimals(moved.y(), 2)));
    handle->offset = rounded;
    (handle->side == HandleSide::LEFT ? handle->point->leftHandle : handle->point->rightHandle) =
        rounded;
    rebuild();
}

void LandingPageState::onHandleGripDragEnd(const HandlePointRef& handle) {
    Operation op(*this);
    if (!handle || !handle->point || !showHandles) return;
    const int i = indexOfPointId(handle->point->id);
    // If the handle's point is no longer in the path, the undo entry keeps whatever it held at
    // drag start.
    if (i >= 0 && !undoQueue.empty()) undoQueue.back().point = (*points)[i]->clone();
    reflectPoints();
    activeHandleId.clear();
    rebuild();
}

void LandingPageState::onCanvasDragStart() {
    Operation op(*this);
    // Recorded whatever the tool, so a Pen-tool drag leaves an entry that changes nothing.
    const int i = selectedLayerIndex();
    if (i < 0) return;
    addLayerToUndoStack(ActionType::LAYER_MOVE, i, getLatestLayerSnapshot()->clone(), layers[i]);
}

void LandingPageState::onCanvasDragUpdate(QPointF delta) {
    Operation op(*this);
    if (selectedTool != kMoveTool) return;
    // This is computed once before the loop, so moving entries during the loop cannot change
    // whether the path is treated as open.
    const bool open = pathOpen();
    // By index: moving the first point replaces the closing entry.
    for (size_t j = 0; j < points->size(); ++j) movePointOnPan((*points)[j], delta, open, true);
}

void LandingPageState::onCanvasDragEnd() {
    Operation op(*this);
    // Writes the layer as it stands after the drag into the newest undo entry.
    if (!undoQueue.empty()) undoQueue.back().layer = getLatestLayerSnapshot()->clone();
    reflectPoints();
    rebuild();
}

void LandingPageState::onPointerScroll(QPointF position, double scrollY) {
    Operation op(*this);
    if (isPressed(EditorKey::LeftControl)) {
        // Small pointer moves do not shift the focus.
        const QPointF a = alignmentFor(position);
        if (std::abs(a.x() - zoomAlignment.x()) > kZoomFocusThreshold ||
            std::abs(a.y() - zoomAlignment.y()) > kZoomFocusThreshold)
            zoomAlignment = a;
    }
    // A negative scroll delta zooms in; anything else zooms out.
    if (scrollY < 0) {
        if (zoomLevel < kZoomMax) zoomLevel += kZoomStep;
    } else if (zoomLevel > kZoomMin) {
        zoomLevel -= kZoomStep;
    }
    rebuild();
}

void LandingPageState::onPointerMoveWithButton(QPointF position) {
    Operation op(*this);
    // Panning the view needs the zoom away from exactly 1.0 and Space held down.
    if (zoomLevel == 1.0 || !isPressed(EditorKey::Space)) return;
    zoomAlignment = alignmentFor(position);
    rebuild();
}

void LandingPageState::onKeyEvent(EditorKey key, KeyEventType type) {
    Operation op(*this);
    // This check runs on both press and release, so C closes the path on whichever event comes
    // first; the second event finds the path already closed.
    if (key == EditorKey::C && pathOpen() && points->size() > 2)
        addPoint(closingCopyOf(points->front()));

    if (type == KeyEventType::Release) {
        switch (key) {
            case EditorKey::Delete:
                deleteSelectedPoint();
                break;
            case EditorKey::H:
                toggleSelectedPointType();
                break;
            case EditorKey::P:
                handleUpperMenuItemClick(9, kPenTool);
                break;
            case EditorKey::V:
                handleUpperMenuItemClick(9, kMoveTool);
                break;
            case EditorKey::Z:
                // Undo needs LeftControl still in pressedKeys, which holds while Control is down,
                // because its own release removes it.
                if (isPressed(EditorKey::LeftControl)) onUndoClick();
                break;
            case EditorKey::Y:
                if (isPressed(EditorKey::LeftControl)) onRedoClick();
                break;
            default:
                break;
        }
        // The released key is removed from pressedKeys; a key that was never added is simply not
        // there.
        std::erase(pressedKeys, key);
        rebuild();
        return;
    }

    switch (key) {
        // Arrow keys act on every event that is not a release, and each direction passes its own
        // code from 1 to 4 to moveSelectedPoint.
        case EditorKey::ArrowRight:
            moveSelectedPoint(1);
            break;
        case EditorKey::ArrowLeft:
            moveSelectedPoint(2);
            break;
        case EditorKey::ArrowUp:
            moveSelectedPoint(3);
            break;
        case EditorKey::ArrowDown:
            moveSelectedPoint(4);
            break;
        case EditorKey::Space:
        case EditorKey::LeftControl:
            // Space and Control are recorded once each, in the order pressed, which is the order
            // getMouseCursor reads.
            if (!isPressed(key)) {
                pressedKeys.push_back(key);
                rebuild();
            }
            break;
        default:
            break;
    }
}

}  // namespace vtn
