// Scaling the selected layer with the corner grips of the transform box.
#include <cmath>

#include "configuration.h"
#include "editor_fixture.h"
#include "geometry.h"

namespace vtn::test {
namespace {

class TransformBoxTest : public EditorTest {
protected:
    // The order matters: the square must be closed and the Move tool chosen before painting,
    // because painting with the Move tool is what fills selectedLayerBounds, and corner() reads
    // it.
    void SetUp() override {
        EditorTest::SetUp();
        // A closed 200 x 200 square around (400, 300), with the Move tool.
        clickAll({{300, 200}, {500, 200}, {500, 400}, {300, 400}});
        key(EditorKey::C);
        // Menu item 9 with the Move tool constant switches tools; each test here starts on the
        // Move tool.
        state->handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
        state->paintLayers(nullptr);  // the painter reports the box
    }
    // The index follows the order of getRectPoints, which the icon test pins down as top-left,
    // top-right, bottom-right, bottom-left. The bounds are only as fresh as the last paintLayers
    // call.
    QPointF corner(int i) const { return getRectPoints(state->selectedLayerBounds)[size_t(i)]; }
    // Horizontal extent of the point offsets only; handles are left out. For the fixture square
    // this is 500 - 300 = 200. With no points the sentinels would give -2e9, so callers rely on
    // the square being there.
    double width() const {
        double lo = 1e9, hi = -1e9;
        for (const auto& p : *state->points) {
            lo = std::min(lo, p->offset.x());
            hi = std::max(hi, p->offset.x());
        }
        return hi - lo;
    }
};

TEST_F(TransformBoxTest, TheBoxComesFromThePainterAndEachCornerHasItsArrow) {
    // The bounds are exactly the square's corners, so no margin is added around the box.
    ASSERT_EQ(state->selectedLayerBounds, QRectF(300, 200, 200, 200));
    const char* icons[] = {"assets/images/arrow_tl.png", "assets/images/arrow_tr.png",
                           "assets/images/arrow_br.png", "assets/images/arrow_bl.png"};
    // Icon i belongs to corner i; streaming i names the failing corner.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(state->getScaleIcon(corner(i)), icons[i]) << i;
}

TEST_F(TransformBoxTest, TheDirectionOfTheGrowthDependsOnTheCornerAndTheMotion) {
    struct Case {
        int corner;
        QPointF motion;
        bool grows;
    };
    // The corners are 0 top-left, 1 top-right, 2 bottom-right and 3 bottom-left. Whether a motion
    // grows the layer depends on both the corner and the motion, not on the motion alone.
    const std::vector<Case> cases = {
        {2, {10, 0}, true},  {2, {-10, 0}, false}, {2, {0, 10}, true},   // bottom-right
        {1, {10, 0}, true},  {1, {0, 10}, true},                         // top-right
        {0, {10, 0}, false}, {0, {-10, 0}, true},  {0, {0, 10}, false},  // top-left
        {3, {10, 0}, false}, {3, {0, 10}, false},                        // bottom-left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "corner " << c.corner << " motion " << c.motion.x() << "," << c.motion.y());
        // The start lies far from the box, so only the difference between updates can matter, not
        // where the pointer is.
        const QPointF start(1000, 1000);
        state->onScaleGripDragStart(corner(c.corner));
        state->onScaleGripDragUpdate(start);  // the first step compares with the last drag
        // Measured after the first update, so the ratio covers only the second, 10-pixel step.
        const double before = width();
        state->onScaleGripDragUpdate(start + c.motion);
        const double after = width();
        state->onScaleGripDragEnd();
        // Whatever corner was dragged, the flag is cleared by the end of the drag.
        EXPECT_FALSE(state->isScalingFromLeft);
        // One step scales by a fixed factor, whatever its length: a 200-wide square becomes 200.2
        // or 199.8. Because the ratio is compared, earlier cases that changed the width do not
        // disturb later ones.
        EXPECT_NEAR(after / before, c.grows ? 1.001 : 0.999, 1e-4);
        // The centre stays put.
        EXPECT_NEAR(point(0)->offset.x() + point(1)->offset.x(), 800, 0.02);
        // Repainting refreshes selectedLayerBounds, so the next case's corner() uses the box after
        // this scaling.
        state->paintLayers(nullptr);
    }
}

TEST_F(TransformBoxTest, ALongDragScalesGeometricallyAndTheClosedPathStaysClosed) {
    state->onScaleGripDragStart(corner(2));
    // Each of the 100 one-pixel steps counts as one growth step. The factor compounds to 1.001^100
    // ≈ 1.105, so the width ends near 221.
    for (int k = 1; k <= 100; ++k) state->onScaleGripDragUpdate(QPointF(k, 0));
    state->onScaleGripDragEnd();
    EXPECT_NEAR(width() / 200, std::pow(1.001, 100), 1e-3);
    // Four corners plus the closing copy; scaling must move the copy with point 0, not leave it
    // behind.
    ASSERT_EQ(pointCount(), 5u);
    EXPECT_EQ(state->points->back()->pointType, PointType::CLOSE);
    EXPECT_EQ(state->points->back()->offset, point(0)->offset);
    for (const auto& p : *state->points)
        EXPECT_EQ(p->offset.x() * 100, std::round(p->offset.x() * 100)) << "two decimals at most";
}

TEST_F(TransformBoxTest, HandlesScaleWithTheirPointAndAlwaysRoundToTwoDecimals) {
    // Handles are made under the Pen tool: select point 1, then press H. After that the test
    // returns to the Move tool.
    state->handleUpperMenuItemClick(9, LandingPageState::kPenTool);
    state->selectedPoint = point(1);
    key(EditorKey::H);
    state->handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
    state->setGridSnapping(true);  // points keep exact values then, handles do not
    const QPointF left = *point(1)->leftHandle;
    // The square's centre, from which both the point and its handle are scaled.
    const QPointF c(400, 300);

    state->onScaleGripDragStart(corner(2));
    // A single large motion still gives only one 1.001 step, as in the long-drag test.
    state->onScaleGripDragUpdate(QPointF(5000, 0));
    state->onScaleGripDragEnd();

    const QPointF expected = c + (left - c) * 1.001;
    // 0.005 is half a hundredth, the most that rounding to two decimals can move the value.
    EXPECT_NEAR(point(1)->leftHandle->x(), expected.x(), 0.005);
    EXPECT_NEAR(point(1)->leftHandle->y(), expected.y(), 0.005);
    EXPECT_EQ(point(1)->leftHandle->x() * 100, std::round(point(1)->leftHandle->x() * 100));
    // Exact equality holds because, with snapping on, the point keeps the unrounded product of the
    // scaling.
    EXPECT_EQ(point(1)->offset, getPointBetweenVector(c, QPointF(500, 200), 1.001)) << "unrounded";
    // The handle object found by the "<point id>_L" id must follow the point's left handle, not
    // keep its old position.
    EXPECT_EQ(handleWithId(QString::number(point(1)->id) + "_L")->offset, point(1)->leftHandle);
}

TEST_F(TransformBoxTest, HoldingSpaceBlocksScalingButTheDragIsStillRecorded) {
    const std::string path = pathText();
    // The record count is taken before the drag, so exactly one new record is expected.
    const size_t records = state->undoQueue.size();
    press(EditorKey::Space);
    state->onScaleGripDragStart(corner(2));
    for (int k = 1; k <= 10; ++k) state->onScaleGripDragUpdate(QPointF(100 * k, 0));
    state->onScaleGripDragEnd();
    release(EditorKey::Space);
    // Ten long steps with Space held leave the path text unchanged.
    EXPECT_EQ(pathText(), path);
    EXPECT_EQ(state->undoQueue.size(), records + 1);
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::LAYER_SCALE);
}

TEST_F(TransformBoxTest, UndoRestoresTheLayerBeforeTheDragAndRedoScalesItAgain) {
    const std::string before = pathText();
    state->onScaleGripDragStart(corner(0));
    // Twenty steps move the top-left grip leftward, from x 990 down to x 800.
    for (int k = 1; k <= 20; ++k) state->onScaleGripDragUpdate(QPointF(1000 - 10 * k, 0));
    state->onScaleGripDragEnd();
    const std::string after = pathText();
    ASSERT_NE(after, before);

    // Menu item 2 must undo the whole drag as one record, and item 3 redo it.
    state->handleUpperMenuItemClick(2);
    EXPECT_EQ(pathText(), before);
    // After undo, the editor state must still satisfy the fixture's invariants, not just match in
    // text.
    expectEditorInvariants(*state);
    state->handleUpperMenuItemClick(3);
    EXPECT_EQ(pathText(), after);
}

}  // namespace
}  // namespace vtn::test
