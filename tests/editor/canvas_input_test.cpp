// Zoom, pan, grips, tools and the keys that are tracked.
#include <cmath>

#include "editor_fixture.h"

namespace vtn::test {
namespace {

using InputTest = EditorTest;

// A hundred steps of -120 are enough to reach the top, so the NEAR check pins the upper clamp at
// 10.2. The hundred opposite steps then pin the lower clamp at 0.6.
TEST_F(InputTest, ZoomRunsFromPointSixToAboutTenPointTwo) {
    for (int i = 0; i < 100; ++i) state->onPointerScroll({400, 300}, -120);
    EXPECT_GE(state->zoomLevel, 10.0);
    EXPECT_NEAR(state->zoomLevel, 10.2, 1e-9);
    for (int i = 0; i < 100; ++i) state->onPointerScroll({400, 300}, 120);
    EXPECT_NEAR(state->zoomLevel, 0.6, 1e-9);
    EXPECT_LT(state->zoomLevel, 0.7);
    // Sideways scrolling counts as zooming out.
    state->onPointerScroll({400, 300}, -1);
    // After one -1 step and one zero-delta step, the level is back at the 0.6 floor.
    state->onPointerScroll({400, 300}, 0);
    EXPECT_NEAR(state->zoomLevel, 0.6, 1e-9);
    EXPECT_EQ(state->zoomAlignment, QPointF(0, 0)) << "without Left Control the focus stays";
}

// Alignment is the pointer mapped to -1..1 (x/400 - 1, y/300 - 1). A new target is taken only when
// it differs enough: (780,570) maps to (0.95, 0.9) and (400,340) to (0, 0.133), and both are kept.
// A change of 0.2, as when (720,600) gives (0.8, 1), replaces the target.
TEST_F(InputTest, LeftControlZoomsTowardsTheCursorIgnoringSmallMoves) {
    struct Step {
        QPointF pointer;
        QPointF expectedAlignment;
    };
    // Held for every step, so each scroll aims the zoom at the cursor.
    press(EditorKey::LeftControl);
    const std::vector<Step> steps = {
        {{800, 600}, {1, 1}},   {{780, 570}, {1, 1}},  // 0.05 and 0.1 away: kept
        {{720, 600}, {0.8, 1}}, {{400, 300}, {0, 0}}, {{400, 340}, {0, 0}},  // 0.13 in y only: kept
        {{400, 360}, {0, 0.2}},
    };
    for (const auto& s : steps) {
        state->onPointerScroll(s.pointer, -1);
        EXPECT_NEAR(state->zoomAlignment.x(), s.expectedAlignment.x(), 1e-12) << s.pointer.x();
        EXPECT_NEAR(state->zoomAlignment.y(), s.expectedAlignment.y(), 1e-12) << s.pointer.y();
    }
}

// This first move comes before Space is pressed. The second has Space but zoom 1.0, so neither
// move pans.
TEST_F(InputTest, PanningNeedsSpaceAndAZoomOtherThanOne) {
    state->onPointerMoveWithButton({800, 600});
    press(EditorKey::Space);
    state->onPointerMoveWithButton({800, 600});
    EXPECT_EQ(state->zoomAlignment, QPointF(0, 0)) << "no panning at zoom 1.0";
    // Without Left Control this zooms in at the unchanged (0,0) alignment, which moves the zoom
    // away from 1.0.
    state->onPointerScroll({0, 0}, -1);
    // While panning, the alignment becomes the pointer's mapped position: (600,150) gives (600/400
    // - 1, 150/300 - 1) = (0.5, -0.5).
    state->onPointerMoveWithButton({600, 150});
    EXPECT_EQ(state->zoomAlignment, QPointF(0.5, -0.5));
    release(EditorKey::Space);
    // Once Space is released, the move leaves the alignment where the pan put it.
    state->onPointerMoveWithButton({0, 0});
    EXPECT_EQ(state->zoomAlignment, QPointF(0.5, -0.5));
}

// Two clicks plus the drag make three records. The drag is still recorded as a MOVE and selects
// point 1 although Space keeps the offset unchanged.
TEST_F(InputTest, SpaceHeldDuringAPointDragRecordsAndSelectsButDoesNotMove) {
    clickAll({{100, 100}, {300, 100}});
    press(EditorKey::Space);
    // Two updates of (20, 20) each.
    dragPoint(1, {40, 40}, 2);
    EXPECT_EQ(point(1)->offset, QPointF(300, 100));
    EXPECT_EQ(state->selectedPoint, point(1));
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::MOVE);
    EXPECT_EQ(state->undoQueue.size(), 3u);
    EXPECT_EQ(state->getMouseCursor(), EditorCursor::Move);
}

// The table fixes 8 up to zoom 1 and a floor of 4 from zoom 5. At 1.5, 2 and 3 the size is 8 minus
// the zoom.
TEST_F(InputTest, GripSizeShrinksWithZoom) {
    const std::vector<std::pair<double, double>> cases = {{0.6, 8}, {1.0, 8}, {1.5, 6.5}, {2.0, 6},
                                                          {3.0, 5}, {5.0, 4}, {10.2, 4}};
    for (auto [zoom, size] : cases) {
        // Zoom is set directly, bypassing the scroll steps, so any value in range can be checked.
        state->zoomLevel = zoom;
        EXPECT_DOUBLE_EQ(state->gripSize(), size) << zoom;
    }
}

// On the 800 x 600 canvas, x maps to x/400 - 1 and y to y/300 - 1. For example, (200,450) gives
// (-0.5, 0.5).
TEST_F(InputTest, AlignmentCoordinatesSpanMinusOneToOne) {
    const std::vector<std::pair<QPointF, QPointF>> cases = {
        {{0, 0}, {-1, -1}}, {{400, 300}, {0, 0}}, {{800, 600}, {1, 1}}, {{200, 450}, {-0.5, 0.5}}};
    for (auto [canvas, alignment] : cases) EXPECT_EQ(state->alignmentFor(canvas), alignment);
}

// Of these keys, only Space and Left Control are counted, and a Repeat adds no second entry. Right
// Control and Z leave the count at 2. Releasing Left Control makes Space the newest key again, so
// the cursor returns to Move.
TEST_F(InputTest, CursorFollowsTheNewestTrackedKey) {
    struct Step {
        EditorKey key;
        KeyEventType type;
        EditorCursor cursor;
        size_t tracked;
    };
    const std::vector<Step> steps = {
        {EditorKey::Space, KeyEventType::Press, EditorCursor::Move, 1},
        {EditorKey::Space, KeyEventType::Repeat, EditorCursor::Move, 1},
        {EditorKey::LeftControl, KeyEventType::Press, EditorCursor::Basic, 2},
        {EditorKey::RightControl, KeyEventType::Press, EditorCursor::Basic, 2},
        {EditorKey::Z, KeyEventType::Press, EditorCursor::Basic, 2},
        {EditorKey::LeftControl, KeyEventType::Release, EditorCursor::Move, 1},
        {EditorKey::Space, KeyEventType::Release, EditorCursor::Basic, 0},
    };
    EXPECT_EQ(state->getMouseCursor(), EditorCursor::Basic);
    for (const auto& s : steps) {
        state->onKeyEvent(s.key, s.type);
        EXPECT_EQ(state->getMouseCursor(), s.cursor);
        EXPECT_EQ(state->pressedKeys.size(), s.tracked);
    }
}

// V selects the Move tool, hides handles and drops the selection. P later selects the Pen tool and
// shows handles again.
TEST_F(InputTest, ToolKeysAndMenuCodeNineSwitchTools) {
    clickAll({{100, 100}, {300, 100}});
    state->onPointGripTap(point(1));
    ASSERT_EQ(state->selectedPoint, point(1));
    key(EditorKey::V);
    EXPECT_EQ(state->selectedTool, LandingPageState::kMoveTool);
    EXPECT_FALSE(state->showHandles);
    EXPECT_FALSE(state->selectedPoint);

    // With the Move tool the grips take no input.
    state->onPointGripTap(point(1));
    dragPoint(1, {10, 10});
    // Neither the tap nor the drag selected or moved point 1.
    EXPECT_FALSE(state->selectedPoint);
    EXPECT_EQ(point(1)->offset, QPointF(300, 100));

    key(EditorKey::P);
    EXPECT_EQ(state->selectedTool, LandingPageState::kPenTool);
    EXPECT_TRUE(state->showHandles);
    // Menu code 9 switches to the tool passed as the second argument.
    state->handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
    EXPECT_EQ(state->selectedTool, LandingPageState::kMoveTool);
    state->handleUpperMenuItemClick(2);  // undo, from the menu
    // The menu undo takes back the second click.
    EXPECT_EQ(pointCount(), 1u);
    state->handleUpperMenuItemClick(3);  // redo
    EXPECT_EQ(pointCount(), 2u);
}

// The Press and each of the four Repeats nudge one pixel, 100 to 105, and each nudge is recorded:
// 1 click + 5 = 6 records. The Release moves nothing.
TEST_F(InputTest, HeldArrowKeysRepeatTheNudge) {
    click(100, 100);
    state->onPointGripTap(point(0));
    state->onKeyEvent(EditorKey::ArrowRight, KeyEventType::Press);
    for (int i = 0; i < 4; ++i) state->onKeyEvent(EditorKey::ArrowRight, KeyEventType::Repeat);
    state->onKeyEvent(EditorKey::ArrowRight, KeyEventType::Release);
    EXPECT_EQ(point(0)->offset, QPointF(105, 100));
    EXPECT_EQ(state->undoQueue.size(), 6u);
}

}  // namespace
}  // namespace vtn::test

namespace vtn::test {
namespace {

// While the mirror is on, points stay in the left half and the mirror copy follows each record.
TEST_F(InputTest, SymmetricDrawingKeepsPointsInTheDrawingAreaAndMirrorsThem) {
    // Axis X with the left half as the area: x = 400 and beyond is refused, 399 is accepted.
    state->symmetryAxis = "X";
    state->drawingArea = QRectF(0, 0, 400, 600);
    click(500, 100);
    click(400, 100);
    EXPECT_EQ(pointCount(), 0u) << "the centre line and the right half are outside";
    click(399, 100);
    click(300, 200);
    ASSERT_EQ(pointCount(), 2u);
    ASSERT_EQ(state->reflectionLayers.size(), 1u);
    // The mirror layer is looked up by the drawn layer's id. Each mirrored point sits at 800 - x
    // with id + 10, so 399 maps to 401 and 300 to 500.
    const LayerRef mirror = state->reflectionsByLayerId.value(state->selectedLayerId);
    ASSERT_TRUE(mirror);
    ASSERT_EQ(mirror->points->size(), 2u);
    EXPECT_EQ(mirror->points->at(0)->offset, QPointF(401, 100));
    EXPECT_EQ(mirror->points->at(0)->id, point(0)->id + 10);
    EXPECT_EQ(mirror->points->at(1)->offset, QPointF(500, 200));
    EXPECT_TRUE(state->selectedLayer()->hasReflection);

    // A point may step one pixel out of the area, then it stops.
    state->selectedPoint = point(0);
    // Three presses from 399 move the point only once, to 400.
    for (int i = 0; i < 3; ++i) press(EditorKey::ArrowRight);
    EXPECT_EQ(point(0)->offset, QPointF(400, 100));
    // Drags that would leave the area do nothing.
    dragPoint(1, {150, 0});
    EXPECT_EQ(point(1)->offset, QPointF(300, 200));

    // Painting the mirror copies never touches the code.
    state->paintLayers(nullptr);
    // Two points give exactly one lineTo in the path0 block, and the mirror layer gets no path1
    // block.
    EXPECT_EQ(state->painterCode.count("path0.lineTo"), 1);
    EXPECT_FALSE(state->painterCode.contains("path1"));
    // Back to unmirrored settings, since the teardown check requires drawingArea to equal
    // wholeCanvas() once the state is not symmetric.
    state->symmetryAxis = "N";
    state->drawingArea = state->wholeCanvas();
}

}  // namespace
}  // namespace vtn::test
