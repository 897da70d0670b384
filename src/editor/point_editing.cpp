// Changing the selected layer's path: append, close, nudge, drag, delete, and switching points
// between corners and smooth points with default handles.
#include <algorithm>
#include <string>

#include "configuration.h"
#include "geometry.h"
#include "landing_page_state.h"
#include "number_format.h"

namespace vtn {

namespace {

// Rounds by printing two decimals and parsing the text back, e.g. 10.236 gives 10.24.
double twoDecimals(double v) {
    return std::stod(fixedDecimals(v, 2));
}

QPointF twoDecimals(QPointF p) {
    return {twoDecimals(p.x()), twoDecimals(p.y())};
}

// Holds each coordinate between 0 and the canvas size, e.g. (-3, 620) on a 500 by 600 canvas
// becomes (0, 600).
QPointF clampToCanvas(QPointF p, QSizeF size) {
    return {std::clamp(p.x(), 0.0, size.width()), std::clamp(p.y(), 0.0, size.height())};
}

}  // namespace

// The first point of an empty path becomes firstPointId and an end point, as does every closing
// point. createHandles runs after the append, because a smooth point gets default handles only
// once a point follows it.
void LandingPageState::addPoint(const DrawPointRef& point) {
    Operation op(*this);
    if (points->empty()) firstPointId = point->id;
    if (point->pointType == PointType::CLOSE || points->empty()) point->isEndPoint = true;
    points->push_back(point);
    createHandles();
    const ActionType type =
        point->pointType == PointType::CLOSE ? ActionType::CLOSE : ActionType::ADD;
    addPointToUndoStack(type, int(points->size()) - 1, point, point->id, nullptr);
    rebuild();
}

// Steps the selected point one pixel: 1 right, 2 left, 3 up, 4 down; any other direction returns
// with nothing changed. The undo record gets the clone taken before the step.
void LandingPageState::moveSelectedPoint(int direction) {
    Operation op(*this);
    if (!selectedPoint) return;
    DrawPointRef point = selectedPoint;
    DrawPointRef previous = point->clone();
    // A point may step one pixel out of the drawing area and then stops there.
    if (isSymmetric() && !insideDrawingArea(point->offset)) return;

    QPointF step;
    switch (direction) {
        case 1:
            step = {1, 0};
            break;
        case 2:
            step = {-1, 0};
            break;
        case 3:
            step = {0, -1};
            break;
        case 4:
            step = {0, 1};
            break;
        default:
            return;
    }
    point->offset = clampToCanvas(point->offset + step, canvasSize);

    // For the first point, replaceClosingPoint is given the moved point, as the closing copy
    // repeats it.
    if (point->id == firstPointId) replaceClosingPoint(point);
    // Grips matched by id are pointed at this object, since they may hold another object with the
    // same id.
    if (point->pointType == PointType::HANDLE)
        for (auto& h : *handles)
            if (h->point && h->point->id == point->id) h->point = point;

    addPointToUndoStack(ActionType::MOVE, indexOfPointId(point->id), point, point->id, previous);
    rebuild();
}

// Moves a point by a drag step and records no undo entry. Without snapping the position is rounded
// to two decimals; unless the point is for a shape it is held inside the canvas. Each grip of a
// smooth point moves by the same step, so the curve keeps its shape, and the matching handle
// follows its grip.
void LandingPageState::movePointOnPan(const DrawPointRef& point, QPointF drag, bool pathIsOpen,
                                      bool isForShape) {
    Operation op(*this);
    // The closing point follows the first point; with Space held the drag pans the view.
    if (point->pointType == PointType::CLOSE || isPressed(EditorKey::Space)) return;
    QPointF offset = point->offset + drag;
    if (isSymmetric() && !insideDrawingArea(offset)) return;
    // With snapping on the point is snapped when the drag ends.
    if (!vtConfig().gridSnapping) offset = twoDecimals(offset);
    if (!isForShape) offset = clampToCanvas(offset, canvasSize);
    point->offset = offset;

    // When the first point of a closed path moves, the last entry is replaced by a closing clone
    // at the new place.
    if (point->id == firstPointId && !pathIsOpen && !points->empty()) {
        DrawPointRef closing = point->clone();
        closing->pointType = PointType::CLOSE;
        points->back() = closing;
    }
    if (point->pointType == PointType::HANDLE) {
        for (auto& h : *handles) {
            if (!h->point || h->point->id != point->id || !h->offset) continue;
            h->offset = twoDecimals(*h->offset + drag);
            h->point = point;
            (h->side == HandleSide::LEFT ? point->leftHandle : point->rightHandle) = h->offset;
        }
    }
    rebuild();
}

// With isForUndo set there is no confirmation and no undo record. Every entry with the point's id
// goes, so deleting the first point also removes the closing copy: A, B, C, A' becomes B, C, and
// then B, C, B' with B as the new first point.
void LandingPageState::deleteSelectedPoint(bool isForUndo) {
    Operation op(*this);
    if (!selectedPoint) return;
    if (!isForUndo && !host_.confirm(QStringLiteral("Are you sure you wish to Delete this Point?")))
        return;
    DrawPointRef deleted = selectedPoint;
    const qint64 id = deleted->id;
    // The index is taken before erasing so the undo record knows where the point sat.
    const int i = indexOfPointId(id);

    std::erase_if(*points, [id](const DrawPointRef& p) { return p->id == id; });
    std::erase_if(*handles,
                  [id](const HandlePointRef& h) { return h->point && h->point->id == id; });

    if (!points->empty() && deleted->isEndPoint) {
        // The next point takes over as the start, and the path is closed through it.
        DrawPointRef first = points->front();
        first->isEndPoint = true;
        DrawPointRef closing = first->clone();
        closing->pointType = PointType::CLOSE;
        points->push_back(closing);
        firstPointId = first->id;
    }
    if (points->empty()) firstPointId = 0;

    if (!isForUndo) addPointToUndoStack(ActionType::DELETE, i, nullptr, id, deleted);
    selectedPoint.reset();
    rebuild();
}

void LandingPageState::toggleSelectedPointType(bool isForUndo) {
    Operation op(*this);
    if (!selectedPoint) return;
    const int i = indexOfPointId(selectedPoint->id);
    if (i < 0) return;
    // The first point may be smooth only on a closed path, since its handles are built through the
    // closing copy.
    if (i == 0 && points->back()->pointType != PointType::CLOSE) {
        host_.alert(QStringLiteral("Only Closed Shapes can have handles on the First Point"));
        return;
    }
    DrawPointRef entry = (*points)[i];
    DrawPointRef previous = entry->clone();

    if (selectedPoint->pointType == PointType::HANDLE) {
        entry->pointType = PointType::NORMAL;
        entry->hasHandles = false;
        const qint64 id = entry->id;
        // The stored handle offsets stay with the point.
        std::erase_if(*handles,
                      [id](const HandlePointRef& h) { return h->point && h->point->id == id; });
    } else {
        entry->pointType = PointType::HANDLE;
        createHandles();
    }
    // The selection is set to the list's entry, which may be another object with the same id.
    selectedPoint = entry;

    if (!isForUndo) addPointToUndoStack(ActionType::TOGGLE_HANDLE, i, entry, entry->id, previous);
    rebuild();
}

// Gives default handles to smooth points that have none yet; paths of two points or fewer get
// none. In A, B, C with B smooth, B gets handles toward A and C, while a smooth last point waits
// for a successor. A closing copy at the end gives the first point handles toward the second and
// next-to-last points.
void LandingPageState::createHandles() {
    const int n = int(points->size());
    if (n <= 2) return;
    for (int i = 1; i < n; ++i) {
        DrawPointRef p = (*points)[i];
        if (i < n - 1) {
            if (p->hasHandles || p->pointType != PointType::HANDLE) continue;
            const QPointF a = (*points)[i - 1]->offset;
            const QPointF b = (*points)[i + 1]->offset;
            p->leftHandle = getPointBetweenVector(p->offset, a);
            p->rightHandle = getPointBetweenVector(p->offset, b);
            const QString base = QString::number(p->id);
            handles->push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_L", p, p->leftHandle, HandleSide::LEFT}));
            handles->push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_R", p, p->rightHandle, HandleSide::RIGHT}));
            p->hasHandles = true;
        } else {
            DrawPointRef first = points->front();
            // The closing copy keeps its flag when the first point is switched back to a corner,
            // so the first point's own flag decides whether its handles still exist.
            if (p->pointType != PointType::CLOSE || first->pointType != PointType::HANDLE ||
                first->hasHandles)
                continue;
            const QPointF f = first->offset;
            const QPointF s = (*points)[1]->offset;
            const QPointF l = (*points)[n - 2]->offset;
            first->rightHandle = getPointBetweenVector(s, f);
            first->leftHandle = getPointBetweenVector(l, f);
            const QString base = QString::number(p->id);
            handles->push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_L", first, first->leftHandle, HandleSide::LEFT}));
            handles->push_back(std::make_shared<HandlePoint>(
                HandlePoint{base + "_R", first, first->rightHandle, HandleSide::RIGHT}));
            first->hasHandles = true;
            p->hasHandles = true;
        }
    }
}

// Adds grips for points that have handles but no grip in the list, matched by object; the new
// grips are appended after the scan.
void LandingPageState::confirmHandles() {
    HandleList added;
    for (const auto& p : *points) {
        // The closing copy follows the first point; grips of its own would move nothing. A
        // corner keeps its old handle offsets for later but shows no grips for them.
        if (p->pointType == PointType::CLOSE || !p->hasHandles) continue;
        const bool referenced = std::any_of(handles->begin(), handles->end(),
                                            [&](const HandlePointRef& h) { return h->point == p; });
        if (referenced) continue;
        for (auto& h : p->extractHandlePoints()) added.push_back(h);
    }
    handles->insert(handles->end(), added.begin(), added.end());
}

}  // namespace vtn
