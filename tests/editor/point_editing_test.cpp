// Drawing paths: adding and closing, smooth points and their handles, nudging, dragging,
// snapping and deleting.
#include "configuration.h"
#include "editor_fixture.h"

namespace vtn::test {
namespace {

using PointEditingTest = EditorTest;

// Three corners shared by several tests. Closing adds a fourth entry that copies the first.
const std::vector<QPointF> kTriangle = {{100, 100}, {300, 100}, {200, 300}};

// The two ways of closing a path that the parameterized test compares.
enum class CloseBy { FirstPointClick, KeyC };

class CloseTriangleTest : public EditorTest, public ::testing::WithParamInterface<CloseBy> {};

// Either way of closing appends a CLOSE point at index 3 with the first point's id and records it
// as one CLOSE undo entry at that index. pathOpen then turns false, and later clicks add nothing.
TEST_P(CloseTriangleTest, ThreeClicksAndCloseMakeAClosedPath) {
    clickAll(kTriangle);
    ASSERT_EQ(pointCount(), 3u);
    EXPECT_TRUE(state->pathOpen());
    // Selecting the last point lets the key route show the selection staying put and the tap route
    // show it moving to point 0.
    state->selectedPoint = point(2);
    if (GetParam() == CloseBy::FirstPointClick)
        state->onPointGripTap(point(0));
    else
        key(EditorKey::C);

    ASSERT_EQ(pointCount(), 4u);
    EXPECT_FALSE(state->pathOpen());
    EXPECT_EQ(point(3)->pointType, PointType::CLOSE);
    EXPECT_EQ(point(3)->id, point(0)->id);
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::CLOSE);
    EXPECT_EQ(state->undoQueue.back().pointIndex, 3);
    // A click on the first point selects it; the key leaves the selection alone.
    EXPECT_EQ(state->selectedPoint, GetParam() == CloseBy::FirstPointClick ? point(0) : point(2));

    click(400, 400);
    EXPECT_EQ(pointCount(), 4u) << "a closed path takes no more points";
}

INSTANTIATE_TEST_SUITE_P(Both, CloseTriangleTest,
                         ::testing::Values(CloseBy::FirstPointClick, CloseBy::KeyC));

// With only two points, neither the C key nor a tap on the first point closes the path; the tap
// just selects.
TEST_F(PointEditingTest, TwoPointsDoNotClose) {
    clickAll({{100, 100}, {300, 100}});
    key(EditorKey::C);
    EXPECT_EQ(pointCount(), 2u);
    state->onPointGripTap(point(0));
    EXPECT_EQ(pointCount(), 2u);
    EXPECT_EQ(state->selectedPoint, point(0)) << "clicking the first point selects it";
}

// Each case starts from resetCanvas, so its click makes the one and first point. With snapping,
// 14.9,25.1 lands on 10,30 and 795,596 on 800,600, both multiples of 10. Without it, coordinates
// round to whole units: 10.5 goes up to 11 and 20.49 down to 20.
TEST_F(PointEditingTest, NewPointsAreRoundedCornersAndTheFirstIsAnEndPoint) {
    struct Case {
        bool snapping;
        QPointF click;
        QPointF expected;
    };
    const std::vector<Case> cases = {
        {true, {14.9, 25.1}, {10, 30}},
        {false, {14.9, 25.1}, {15, 25}},
        {false, {10.5, 20.49}, {11, 20}},
        {true, {795, 596}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.click.x() << "," << c.click.y() << " snap " << c.snapping);
        state->resetCanvas();
        vtConfig().gridSnapping = c.snapping;
        click(c.click.x(), c.click.y());
        ASSERT_EQ(pointCount(), 1u);
        EXPECT_EQ(point(0)->offset, c.expected);
        EXPECT_EQ(point(0)->pointType, PointType::NORMAL);
        EXPECT_TRUE(point(0)->isEndPoint);
        EXPECT_EQ(state->firstPointId, point(0)->id);
    }
}

// V switches to the move tool, under which canvas clicks add nothing.
TEST_F(PointEditingTest, MoveToolClicksAddNothing) {
    key(EditorKey::V);
    click(100, 100);
    EXPECT_EQ(pointCount(), 0u);
}

// Handles sit a quarter of the way from the point towards each neighbour. For 200,100 between
// 100,100 and 200,300, the left handle is 200 - 25 = 175 and the right handle is 100 + 50 = 150 in
// y.
TEST_F(PointEditingTest, InnerSmoothPointGetsHandlesAQuarterWayToItsNeighbours) {
    clickAll({{100, 100}, {200, 100}});
    state->selectedPoint = point(1);
    state->toggleSelectedPointType();  // two points: no handles yet
    EXPECT_EQ(point(1)->pointType, PointType::HANDLE);
    EXPECT_FALSE(point(1)->hasHandles);
    EXPECT_TRUE(state->handles->empty());

    click(200, 300);  // the third point gives the second its handles
    EXPECT_TRUE(point(1)->hasHandles);
    EXPECT_EQ(point(1)->leftHandle, QPointF(175, 100));
    EXPECT_EQ(point(1)->rightHandle, QPointF(200, 150));
    const QString id = QString::number(point(1)->id);
    // The handle list equals what extractHandlePoints gives for the point. Each grip is found by
    // the point's id plus _L or _R and refers back to its point.
    EXPECT_EQ(handlesText(), describeHandles(point(1)->extractHandlePoints()));
    ASSERT_TRUE(handleWithId(id + "_L"));
    EXPECT_EQ(handleWithId(id + "_L")->point, point(1));
    EXPECT_FALSE(point(2)->hasHandles) << "the last point of an open path never gets handles";
}

// On an open path, H on the first point only raises the alert; the path and the three undo entries
// stay as they were.
TEST_F(PointEditingTest, FirstPointHandlesNeedAClosedPath) {
    clickAll(kTriangle);
    const std::string before = pathText();
    state->selectedPoint = point(0);
    key(EditorKey::H);
    EXPECT_EQ(host.texts("alert"),
              QStringList{"Only Closed Shapes can have handles on the First Point"});
    EXPECT_EQ(pathText(), before);
    EXPECT_EQ(state->undoQueue.size(), 3u);

    key(EditorKey::C);
    state->selectedPoint = point(0);
    key(EditorKey::H);
    // After closing, H raises no second alert.
    EXPECT_EQ(host.texts("alert").size(), 1);
    // Three quarters of the way from the first point towards its neighbours.
    EXPECT_EQ(point(0)->rightHandle, QPointF(250, 100));
    // Right: 100,100 plus 0.75 of (200,0) is 250,100. Left: 100,100 plus 0.75 of (100,200) is
    // 175,250.
    EXPECT_EQ(point(0)->leftHandle, QPointF(175, 250));
    EXPECT_TRUE(point(0)->hasHandles);
    // The closing copy also gets handles, yet only two grips exist, so the copy adds no grips of
    // its own.
    EXPECT_TRUE(point(3)->hasHandles);
    EXPECT_EQ(state->handles->size(), 2u);
    expectEditorInvariants(*state);

    // Off and on again: fresh grips come back.
    key(EditorKey::H);
    EXPECT_TRUE(state->handles->empty());
    EXPECT_EQ(point(0)->pointType, PointType::NORMAL);
    key(EditorKey::H);
    EXPECT_EQ(point(0)->pointType, PointType::HANDLE);
    EXPECT_EQ(state->handles->size(), 2u);
}

// Turning a smooth point back into a corner removes its grips but keeps the stored offsets. Making
// it smooth again ignores those offsets and places defaults.
TEST_F(PointEditingTest, CornerAgainKeepsOffsetsAndSmoothAgainPlacesDefaults) {
    clickAll(kTriangle);
    state->selectedPoint = point(1);
    key(EditorKey::H);
    dragHandle(handleWithId(QString::number(point(1)->id) + "_L"), {-20, 7});
    const auto moved = point(1)->leftHandle;
    state->selectedPoint = point(1);
    key(EditorKey::H);
    EXPECT_EQ(point(1)->pointType, PointType::NORMAL);
    EXPECT_FALSE(point(1)->hasHandles);
    EXPECT_TRUE(state->handles->empty());
    EXPECT_EQ(point(1)->leftHandle, moved) << "the stored offsets stay";
    key(EditorKey::H);
    // The default for 300,100 with the neighbour 100,100 is a quarter of the way back along x: 300
    // - 50 = 250.
    EXPECT_EQ(point(1)->leftHandle, QPointF(250, 100));
    EXPECT_EQ(state->handles->size(), 2u);
}

// Each press moves the point one unit, kept within 0 to 800 across and 0 to 600 down. A point
// already on the edge stays there, and 799 reaches 800.
TEST_F(PointEditingTest, NudgingStopsAtTheCanvasEdge) {
    struct Case {
        QPointF start;
        EditorKey key;
        QPointF expected;
    };
    const std::vector<Case> cases = {
        {{800, 50}, EditorKey::ArrowRight, {800, 50}}, {{0, 50}, EditorKey::ArrowLeft, {0, 50}},
        {{50, 0}, EditorKey::ArrowUp, {50, 0}},        {{50, 600}, EditorKey::ArrowDown, {50, 600}},
        {{799, 50}, EditorKey::ArrowRight, {800, 50}}, {{50, 50}, EditorKey::ArrowLeft, {49, 50}},
        {{50, 50}, EditorKey::ArrowUp, {50, 49}},      {{50, 50}, EditorKey::ArrowDown, {50, 51}},
    };
    for (const auto& c : cases) {
        // resetCanvas also clears the history, so after one click and one press the queue holds
        // exactly two entries.
        state->resetCanvas();
        click(c.start.x(), c.start.y());
        state->selectedPoint = point(0);
        press(c.key);
        EXPECT_EQ(point(0)->offset, c.expected) << c.start.x() << "," << c.start.y();
        // Each press is one undo entry, even when the point stays on the edge.
        EXPECT_EQ(state->undoQueue.back().actionType, ActionType::MOVE);
        EXPECT_EQ(state->undoQueue.size(), 2u);
    }
}

// Two presses move the first point down to 102, and the closing copy follows it.
TEST_F(PointEditingTest, NudgingTheFirstPointMovesTheClosingPoint) {
    clickAll(kTriangle);
    key(EditorKey::C);
    state->selectedPoint = point(0);
    press(EditorKey::ArrowDown);
    press(EditorKey::ArrowDown);
    EXPECT_EQ(point(0)->offset, QPointF(100, 102));
    EXPECT_EQ(point(3)->offset, QPointF(100, 102));
}

// The drag takes the first point from 100,100 to 130,80. The closing copy follows and keeps its
// CLOSE type, and the MOVE entry stores both offsets.
TEST_F(PointEditingTest, DraggingTheFirstPointOfAClosedPathMovesTheClosingPoint) {
    clickAll(kTriangle);
    key(EditorKey::C);
    dragPoint(0, {30, -20}, 2);
    EXPECT_EQ(point(0)->offset, QPointF(130, 80));
    EXPECT_EQ(point(3)->offset, QPointF(130, 80));
    EXPECT_EQ(point(3)->pointType, PointType::CLOSE);
    EXPECT_EQ(state->selectedPoint, point(0));
    const PointAction& a = state->undoQueue.back();
    EXPECT_EQ(a.actionType, ActionType::MOVE);
    EXPECT_EQ(a.previousPoint->offset, QPointF(100, 100));
    EXPECT_EQ(a.point->offset, QPointF(130, 80));

    // The closing point takes no drags of its own.
    const size_t records = state->undoQueue.size();
    dragPoint(3, {50, 50});
    EXPECT_EQ(point(3)->offset, QPointF(130, 80));
    EXPECT_EQ(state->undoQueue.size(), records);
}

// Without snapping, the drag rounds to two decimals: 100.123,100.456 becomes 100.12,100.46, and a
// huge delta is clamped to 800,0. With snapping, 104.4,105.2 becomes 100,110 and 85.1 becomes 90.
TEST_F(PointEditingTest, DragsRoundToTwoDecimalsOrSnapAtTheEnd) {
    struct Case {
        bool snapping;
        QPointF delta;
        QPointF expected;
    };
    const std::vector<Case> cases = {
        {false, {0.123, 0.456}, {100.12, 100.46}},
        {false, {1000, -1000}, {800, 0}},  // kept inside the canvas
        {true, {4.4, 5.2}, {100, 110}},
        {true, {-14.9, 0}, {90, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delta.x() << "," << c.delta.y());
        state->resetCanvas();
        // Snapping is off while the points are placed, and the case's setting applies only to the
        // drag.
        vtConfig().gridSnapping = false;
        clickAll({{100, 100}, {300, 100}});
        vtConfig().gridSnapping = c.snapping;
        dragPoint(0, c.delta);
        EXPECT_EQ(point(0)->offset, c.expected);
    }
}

// A move of 10.004,-5 rounds the point to 310,95. Both default handles, 250,100 and 275,150, shift
// by the same 10,-5.
TEST_F(PointEditingTest, DraggingASmoothPointCarriesItsHandles) {
    clickAll(kTriangle);
    state->selectedPoint = point(1);
    key(EditorKey::H);
    dragPoint(1, {10.004, -5});
    EXPECT_EQ(point(1)->offset, QPointF(310, 95));
    EXPECT_EQ(point(1)->leftHandle, QPointF(260, 95));
    EXPECT_EQ(point(1)->rightHandle, QPointF(285, 145));
}

TEST_F(PointEditingTest, HandleDragsMoveOneHandleWithTwoDecimals) {
    clickAll(kTriangle);
    state->selectedPoint = point(1);
    key(EditorKey::H);
    const QString id = QString::number(point(1)->id) + "_R";
    HandlePointRef h = handleWithId(id);
    state->onHandleGripDragStart(h);
    EXPECT_EQ(state->activeHandleId, id);
    state->onHandleGripDragUpdate(h, {1000.111, 0.25});
    EXPECT_EQ(point(1)->rightHandle, QPointF(1275.11, 150.25)) << "handles may leave the canvas";
    EXPECT_EQ(point(1)->leftHandle, QPointF(250, 100));
    state->onHandleGripDragEnd(h);
    EXPECT_TRUE(state->activeHandleId.isEmpty());
    const PointAction& a = state->undoQueue.back();
    EXPECT_EQ(a.actionType, ActionType::HANDLE_MOVE);
    EXPECT_EQ(a.point->rightHandle, QPointF(1275.11, 150.25));
}

// The Delete key and toolbox button 0 ask the same question. After a yes, point 1 is removed, the
// selection is cleared, and a DELETE entry records index 1.
TEST_F(PointEditingTest, DeletingAsksFirst) {
    clickAll(kTriangle);
    state->selectedPoint = point(1);
    host.confirmAnswers = {false};
    key(EditorKey::Delete);
    EXPECT_EQ(pointCount(), 3u);
    host.confirmAnswers = {true};
    state->handleButtonAction(0);
    EXPECT_EQ(pointCount(), 2u);
    EXPECT_EQ(host.texts("confirm"), QStringList(2, "Are you sure you wish to Delete this Point?"));
    EXPECT_FALSE(state->selectedPoint);
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::DELETE);
    EXPECT_EQ(state->undoQueue.back().pointIndex, 1);
}

// The old second point becomes the start: it is marked as an end point, the closing copy takes its
// id, and firstPointId follows. Dragging the new start from 300,100 by 0,-50 therefore moves the
// copy to 300,50.
TEST_F(PointEditingTest, DeletingTheFirstPointOfAClosedPathMakesTheSecondTheStart) {
    clickAll({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    key(EditorKey::C);
    const qint64 secondId = point(1)->id;
    state->selectedPoint = point(0);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    ASSERT_EQ(pointCount(), 4u);
    EXPECT_EQ(point(0)->id, secondId);
    EXPECT_TRUE(point(0)->isEndPoint);
    EXPECT_EQ(point(3)->pointType, PointType::CLOSE);
    EXPECT_EQ(point(3)->id, secondId);
    EXPECT_EQ(state->firstPointId, secondId);
    dragPoint(0, {0, -50});
    EXPECT_EQ(point(3)->offset, QPointF(300, 50)) << "the new start drags its closing point";
}

// On an open path, deleting the first point leaves the other three plus a CLOSE copy, four entries
// in all.
TEST_F(PointEditingTest, DeletingTheFirstPointOfAnOpenPathClosesTheRest) {
    clickAll({{100, 100}, {300, 100}, {300, 300}, {100, 300}});
    state->selectedPoint = point(0);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    ASSERT_EQ(pointCount(), 4u);
    EXPECT_EQ(point(0)->offset, QPointF(300, 100));
    EXPECT_EQ(point(3)->pointType, PointType::CLOSE);
    EXPECT_FALSE(state->pathOpen());
}

// Once the only point is gone, the next click starts a new path and becomes its first point.
TEST_F(PointEditingTest, DeletingTheOnlyPointEmptiesThePath) {
    click(100, 100);
    state->selectedPoint = point(0);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    EXPECT_EQ(pointCount(), 0u);
    click(50, 50);
    EXPECT_EQ(state->firstPointId, point(0)->id);
}

// With nothing selected, Delete, H, an arrow key and toolbox button 1 leave the path as it was.
// They send no host message and add nothing to the three undo entries.
TEST_F(PointEditingTest, NoSelectionMeansNoOperation) {
    clickAll(kTriangle);
    const std::string before = pathText();
    for (EditorKey k : {EditorKey::Delete, EditorKey::H, EditorKey::ArrowUp}) key(k);
    state->handleButtonAction(1);
    EXPECT_EQ(pathText(), before);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(state->undoQueue.size(), 3u);
}

}  // namespace
}  // namespace vtn::test
