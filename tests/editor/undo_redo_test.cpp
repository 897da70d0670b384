// The undo history: its limit, every point action undone and redone, layer actions and
// records made on other layers.
#include <functional>

#include "editor_fixture.h"

namespace vtn::test {
namespace {

using UndoTest = EditorTest;

// An open three-point path; it is closed only when a test presses C.
const std::vector<QPointF> kTriangle = {{100, 100}, {300, 100}, {200, 300}};

TEST_F(UndoTest, TwentyOneAdditionsKeepTwentyRecords) {
    // Twenty-one points, one record each; the queue keeps only the newest 20.
    for (int i = 0; i < 21; ++i) click(10 + i * 10, 50);
    EXPECT_EQ(state->undoQueue.size(), 20u);
    // Only 20 of the 25 undos have a record to act on. The extra undos change nothing, and the
    // first point, whose record was dropped, stays.
    for (int i = 0; i < 25; ++i) state->onUndoClick();
    ASSERT_EQ(pointCount(), 1u) << "the first addition can no longer be undone";
    EXPECT_EQ(point(0)->offset, QPointF(10, 50));
    // Every undone record moves to redo, so redo holds all 20.
    EXPECT_EQ(state->redoQueue.size(), 20u);
}

// One undo case. setup may leave its own records; act must add exactly one record of type
// recorded; name becomes the test's suffix.
struct RoundTrip {
    const char* name;
    std::function<void(EditorTest&)> setup;
    std::function<void(EditorTest&)> act;
    ActionType recorded;
};

class UndoRoundTripTest : public EditorTest, public ::testing::WithParamInterface<RoundTrip> {
public:
    // Clicks the triangle, optionally closes it with C, and optionally makes point smoothIndex
    // smooth by selecting it and pressing H.
    void draw(bool closed, int smoothIndex = -1) {
        clickAll(kTriangle);
        if (closed) key(EditorKey::C);
        if (smoothIndex >= 0) {
            state->selectedPoint = point(smoothIndex);
            key(EditorKey::H);
        }
    }
    void select(int i) { state->selectedPoint = point(i); }
    // Delete asks for confirmation; this queues the yes answer for that dialog.
    void confirmNext() { host.confirmAnswers.push_back(true); }
    using EditorTest::click;
    using EditorTest::dragHandle;
    using EditorTest::dragPoint;
    using EditorTest::handleWithId;
    using EditorTest::key;
    using EditorTest::point;
};

// Undo gives back the path exactly as it was before the action, redo exactly as after, and the
// pair can be repeated.
TEST_P(UndoRoundTripTest, UndoRestoresAndRedoReapplies) {
    // The lambdas take EditorTest&, so the fixture itself is passed and cast back to T inside each
    // case.
    auto& t = *this;
    GetParam().setup(t);
    // Handles are part of the compared text, so handle-only actions are checked too.
    const std::string before = pathText() + handlesText();
    const size_t records = state->undoQueue.size();
    GetParam().act(t);
    // Counted from after setup, so setup's own records do not count.
    ASSERT_EQ(state->undoQueue.size(), records + 1);
    EXPECT_EQ(state->undoQueue.back().actionType, GetParam().recorded);
    const std::string after = pathText() + handlesText();
    // Guards against an action that changes nothing, which would make the round trip pass
    // trivially.
    ASSERT_NE(before, after);
    // Two rounds show that a redone record can be undone again with the same result.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        state->onUndoClick();
        EXPECT_EQ(pathText() + handlesText(), before);
        expectEditorInvariants(*state);
        state->onRedoClick();
        EXPECT_EQ(pathText() + handlesText(), after);
        expectEditorInvariants(*state);
    }
}

using T = UndoRoundTripTest;
// Each lambda casts EditorTest& to T to reach the helpers made public above; the last argument
// names each instance after RoundTrip::name.
INSTANTIATE_TEST_SUITE_P(
    EveryPointAction, UndoRoundTripTest,
    ::testing::Values(
        RoundTrip{"AddCorner", [](EditorTest& e) { static_cast<T&>(e).draw(false); },
                  [](EditorTest& e) { static_cast<T&>(e).click(400, 400); }, ActionType::ADD},
        RoundTrip{"AddFirst", [](EditorTest&) {},
                  [](EditorTest& e) { static_cast<T&>(e).click(40, 40); }, ActionType::ADD},
        RoundTrip{"Close", [](EditorTest& e) { static_cast<T&>(e).draw(false); },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::C); }, ActionType::CLOSE},
        RoundTrip{"NudgeInner",
                  [](EditorTest& e) {
                      // An open triangle with point 1 selected, so the arrow key nudges an inner
                      // point.
                      static_cast<T&>(e).draw(false);
                      static_cast<T&>(e).select(1);
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::ArrowUp); },
                  ActionType::MOVE},
        RoundTrip{"DragFirstOfOpenPath", [](EditorTest& e) { static_cast<T&>(e).draw(false); },
                  [](EditorTest& e) {
                      // Fractional offsets must come back exactly on undo.
                      static_cast<T&>(e).dragPoint(0, {12.5, 7});
                  },
                  ActionType::MOVE},
        RoundTrip{"DragFirstOfClosedPath", [](EditorTest& e) { static_cast<T&>(e).draw(true); },
                  [](EditorTest& e) {
                      // On a closed path point 0 has the closing copy at the end, and both appear
                      // in the compared text.
                      static_cast<T&>(e).dragPoint(0, {-20, 30}, 4);
                  },
                  ActionType::MOVE},
        RoundTrip{"DragSmoothPoint", [](EditorTest& e) { static_cast<T&>(e).draw(false, 1); },
                  [](EditorTest& e) {
                      static_cast<T&>(e).dragPoint(1, {5, 5});
                  },
                  ActionType::MOVE},
        RoundTrip{
            "HandleMove", [](EditorTest& e) { static_cast<T&>(e).draw(false, 1); },
            [](EditorTest& e) {
                auto& t = static_cast<T&>(e);
                // Handle ids are the owning point's id followed by "_L" for the left handle or
                // "_R" for the right.
                t.dragHandle(t.handleWithId(QString::number(t.point(1)->id) + "_L"), {-3.25, 8});
            },
            ActionType::HANDLE_MOVE},
        RoundTrip{
            "HandleMoveOnClosedFirstPoint", [](EditorTest& e) { static_cast<T&>(e).draw(true, 0); },
            [](EditorTest& e) {
                auto& t = static_cast<T&>(e);
                // On a closed path the first point's right handle is dragged; the closing copy is
                // included in the compared text.
                t.dragHandle(t.handleWithId(QString::number(t.point(0)->id) + "_R"), {10, 10});
            },
            ActionType::HANDLE_MOVE},
        RoundTrip{"DeleteSmoothInner",
                  [](EditorTest& e) {
                      static_cast<T&>(e).draw(true, 1);
                      static_cast<T&>(e).select(1);
                      // The dialog answer must be queued before act presses Delete.
                      static_cast<T&>(e).confirmNext();
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::Delete); },
                  ActionType::DELETE},
        RoundTrip{"DeleteFirstOfClosedPath",
                  [](EditorTest& e) {
                      static_cast<T&>(e).draw(true);
                      static_cast<T&>(e).select(0);
                      static_cast<T&>(e).confirmNext();
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::Delete); },
                  ActionType::DELETE},
        RoundTrip{"ToggleInnerToSmooth",
                  [](EditorTest& e) {
                      static_cast<T&>(e).draw(false);
                      static_cast<T&>(e).select(1);
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::H); },
                  ActionType::TOGGLE_HANDLE},
        RoundTrip{"ToggleInnerToCorner",
                  [](EditorTest& e) {
                      static_cast<T&>(e).draw(false, 1);
                      // This drag adds its own record during setup; only the following H toggle is
                      // counted.
                      static_cast<T&>(e).dragPoint(1, {7, 0});
                      static_cast<T&>(e).select(1);
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::H); },
                  ActionType::TOGGLE_HANDLE},
        RoundTrip{"ToggleClosedFirstToSmooth",
                  [](EditorTest& e) {
                      static_cast<T&>(e).draw(true);
                      // The first point of the closed triangle, which also has a closing copy.
                      static_cast<T&>(e).select(0);
                  },
                  [](EditorTest& e) { static_cast<T&>(e).key(EditorKey::H); },
                  ActionType::TOGGLE_HANDLE}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

TEST_F(UndoTest, UndoingTheOnlyPointAndRedoingItSetsTheFirstPointAgain) {
    click(40, 40);
    const qint64 id = point(0)->id;
    state->onUndoClick();
    EXPECT_EQ(pointCount(), 0u);
    // With no points left, firstPointId drops back to 0.
    EXPECT_EQ(state->firstPointId, 0);
    state->onRedoClick();
    ASSERT_EQ(pointCount(), 1u);
    // Redo restores the same point id as the first point and selects that point.
    EXPECT_EQ(state->firstPointId, id);
    EXPECT_EQ(state->selectedPoint, point(0));
}

TEST_F(UndoTest, UndoingTheDeletionOfTheOnlyPointRestoresItAlone) {
    click(40, 40);
    state->selectedPoint = point(0);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    state->onUndoClick();
    ASSERT_EQ(pointCount(), 1u);
    // The restored point is a plain point again, with no closing or end role.
    EXPECT_EQ(point(0)->pointType, PointType::NORMAL);
}

TEST_F(UndoTest, UndoingTheDeletionOfAnOpenPathsFirstPointKeepsThePathClosed) {
    // Deleting the start of an open path closes the rest; undo puts the start back in front
    // of that closed path.
    clickAll(kTriangle);
    const qint64 firstId = point(0)->id;
    state->selectedPoint = point(0);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    state->onUndoClick();
    // Three points plus a closing copy at index 3 carrying the first point's id.
    ASSERT_EQ(pointCount(), 4u);
    EXPECT_EQ(point(0)->id, firstId);
    EXPECT_EQ(point(3)->id, firstId);
    // The former last point is inside the closed path, not an end.
    EXPECT_FALSE(point(1)->isEndPoint);
}

TEST_F(UndoTest, UndoingTwoFirstPointDeletionsLosesNoPoint) {
    // Deleting the start of a two-point path leaves the other point closed on itself; deleting
    // that one too empties the path. Undoing the second deletion gives back the point alone, so
    // the path has no closing copy left for the first undo to replace.
    click(100, 100);
    click(300, 100);
    const qint64 a = point(0)->id;
    const qint64 b = point(1)->id;
    host.confirmAnswers = {true, true};
    state->selectedPoint = point(0);
    key(EditorKey::Delete);
    state->selectedPoint = point(0);
    key(EditorKey::Delete);
    // Both deletions were confirmed, one queued answer each.
    ASSERT_EQ(pointCount(), 0u);

    state->onUndoClick();
    state->onUndoClick();
    // On failure, the path text is printed to show which point was lost.
    ASSERT_EQ(pointCount(), 2u) << pathText();
    EXPECT_EQ(point(0)->id, a);
    EXPECT_EQ(point(1)->id, b);
    EXPECT_FALSE(point(1)->isEndPoint);
}

TEST_F(UndoTest, RedoingTheDeletionOfTheLastPointBeforeTheClosingCopySelectsTheFirstPoint) {
    // Redo selects the point that took the deleted one's place; here that is the closing copy,
    // which stands for the first point and must never be edited by itself.
    clickAll(kTriangle);
    key(EditorKey::C);
    state->selectedPoint = point(2);
    host.confirmAnswers = {true};
    key(EditorKey::Delete);
    state->onUndoClick();
    state->onRedoClick();
    ASSERT_EQ(pointCount(), 3u);
    // Point 0 is selected, not index 2, which after redo holds the closing copy.
    EXPECT_EQ(state->selectedPoint, point(0));
    press(EditorKey::ArrowRight);
    // An arrow nudge moves point 0 by one pixel, which shows the real first point was selected.
    EXPECT_EQ(point(0)->offset, QPointF(101, 100));
}

TEST_F(UndoTest, RedoingALayerAdditionAfterUndoingADragOnItBringsTheLayerAsItWas) {
    // Undoing a drag puts the layer's earlier state back; redoing the layer's addition later
    // must bring that layer, not the state it had before the drag was undone.
    state->createEmptyLayer();
    click(100, 100);
    state->onCanvasDragStart();  // the Pen tool: a record that changes nothing
    state->onCanvasDragEnd();
    // Three records, newest first: the drag, the point, then the layer.
    for (int i = 0; i < 3; ++i) state->onUndoClick();  // the drag, the point, the layer
    ASSERT_EQ(state->layers.size(), 1u);

    state->onRedoClick();
    ASSERT_EQ(state->layers.size(), 2u);
    // The first redo brings the layer back empty, as it was when it was added.
    EXPECT_EQ(pointCount(), 0u) << pathText();
    state->onRedoClick();
    EXPECT_EQ(pointCount(), 1u) << pathText();
}

TEST_F(UndoTest, RedoingNudgesOneByOneRetracesEveryStep) {
    click(100, 100);
    state->selectedPoint = point(0);
    // Each nudge is its own one-pixel record.
    for (int i = 0; i < 3; ++i) press(EditorKey::ArrowRight);
    for (int i = 0; i < 3; ++i) state->onUndoClick();
    EXPECT_EQ(point(0)->offset, QPointF(100, 100));
    // Each redo replays one nudge: 101, then 102, then 103.
    for (double x : {101, 102, 103}) {
        state->onRedoClick();
        EXPECT_EQ(point(0)->offset, QPointF(x, 100));
    }
}

TEST_F(UndoTest, ANewActionAfterUndoEmptiesRedo) {
    clickAll(kTriangle);
    state->onUndoClick();
    // Undoing the third point leaves one record to redo.
    EXPECT_EQ(state->redoQueue.size(), 1u);
    click(20, 20);
    // The new click discards the redo record, so the following redo does nothing.
    EXPECT_TRUE(state->redoQueue.empty());
    state->onRedoClick();
    // Two triangle points plus the new one.
    EXPECT_EQ(pointCount(), 3u);
}

TEST_F(UndoTest, ControlZAndYWorkOnlyWithLeftControlHeld) {
    clickAll(kTriangle);
    struct Step {
        std::vector<EditorKey> held;
        EditorKey released;
        size_t points;
    };
    // The expected counts trace the steps: plain Z and Right Control+Z leave 3 points; Left
    // Control+Z undoes to 2, then 1; plain Y keeps 1; Left Control+Y redoes to 2.
    const std::vector<Step> steps = {
        {{}, EditorKey::Z, 3},
        {{EditorKey::RightControl}, EditorKey::Z, 3},
        {{EditorKey::LeftControl}, EditorKey::Z, 2},
        {{EditorKey::LeftControl}, EditorKey::Z, 1},
        {{}, EditorKey::Y, 1},
        {{EditorKey::LeftControl}, EditorKey::Y, 2},
    };
    for (const auto& s : steps) {
        for (EditorKey k : s.held) press(k);
        press(s.released);
        release(s.released);
        for (EditorKey k : s.held) release(k);
        EXPECT_EQ(pointCount(), s.points);
        // Each step releases every key it pressed, so no key may stay in the pressed set.
        EXPECT_TRUE(state->pressedKeys.empty());
    }
}

TEST_F(UndoTest, UndoOfARecordOnAnotherLayerSelectsThatLayerFirst) {
    clickAll(kTriangle);
    // Layer 1, holding the triangle.
    const LayerRef first = state->selectedLayer();
    state->createEmptyLayer();
    // Switching from layer 2 to layer 1 here is not recorded either, as the check below relies on.
    state->handleLayerChange(first);
    state->handleLayerChange(state->layers[1]);  // back on the new layer, not recorded
    click(500, 500);
    state->handleLayerChange(first);
    // The record for the new point belongs to layer 2 although layer 1 is now selected.
    ASSERT_EQ(state->undoQueue.back().layerId, state->layers[1]->id);

    state->onUndoClick();  // the point on layer 2
    // Undo first switches to the record's layer, then removes the point there.
    EXPECT_EQ(state->selectedLayerId, state->layers[1]->id);
    EXPECT_TRUE(state->points->empty());
    EXPECT_EQ(first->points->size(), 3u) << "switching layers keeps the first layer's points";

    state->onUndoClick();  // the new layer itself
    ASSERT_EQ(state->layers.size(), 1u);
    // Removing the layer selects layer 1 again.
    EXPECT_EQ(state->selectedLayerId, first->id);

    state->onUndoClick();  // the triangle's last point, back on layer 1
    // The next record is back on layer 1: the triangle's third point.
    EXPECT_EQ(pointCount(), 2u);

    state->onRedoClick();
    state->onRedoClick();  // the layer comes back at the top, selected
    ASSERT_EQ(state->layers.size(), 2u);
    // The restored layer is index 1, the top of two.
    EXPECT_EQ(state->layers[1]->id, state->selectedLayerId);
    state->onRedoClick();
    EXPECT_EQ(pointCount(), 1u);
    // The last redo puts the point back on layer 2, at its original place.
    EXPECT_EQ(point(0)->offset, QPointF(500, 500));
    EXPECT_EQ(first->points->size(), 3u);
}

TEST_F(UndoTest, DeletedLayerComesBackWithItsPointsAndRedoDeletesItAgain) {
    // The bottom layer holds a single point.
    const LayerRef bottom = state->selectedLayer();
    click(10, 10);
    state->createEmptyLayer();
    clickAll(kTriangle);
    const LayerRef top = state->selectedLayer();

    // The bottom layer cannot be deleted.
    state->handleLayerChange(bottom);
    // Deleting the bottom layer does nothing, and no message is shown.
    state->deleteLayer();
    EXPECT_EQ(state->layers.size(), 2u);
    EXPECT_TRUE(host.messages.empty());

    state->handleLayerChange(top);
    // A declined confirmation keeps the layer and adds no deletion.
    host.confirmAnswers = {false};
    state->deleteLayer();
    EXPECT_EQ(state->layers.size(), 2u);
    host.confirmAnswers = {true};
    state->deleteLayer();
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->selectedLayerId, bottom->id);
    // Both attempts on the top layer asked the same confirmation; the bottom layer attempt asked
    // none.
    EXPECT_EQ(host.texts("confirm"),
              QStringList(2, "Are you sure you wish to delete this layer? This cannot be undone"));
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::LAYER_DELETE);

    state->onUndoClick();
    ASSERT_EQ(state->layers.size(), 2u);
    // The deleted layer returns on top, with its id and its three points.
    EXPECT_EQ(state->layers[1]->id, top->id);
    EXPECT_EQ(state->selectedLayerId, top->id);
    EXPECT_EQ(pointCount(), 3u);

    state->onRedoClick();  // deletes the restored layer again, not the one below it
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->id, bottom->id);
    // The bottom layer's single point is untouched by the redo.
    EXPECT_EQ(bottom->points->size(), 1u);
}

TEST_F(UndoTest, APenDragOnEmptyCanvasRecordsALayerMoveThatChangesNothing) {
    clickAll(kTriangle);
    const std::string before = pathText();
    state->onCanvasDragStart();
    // With the Pen tool, this drag leaves the path as it was.
    state->onCanvasDragUpdate({50, 50});
    state->onCanvasDragEnd();
    EXPECT_EQ(pathText(), before);
    const PointAction& a = state->undoQueue.back();
    EXPECT_EQ(a.actionType, ActionType::LAYER_MOVE);
    // The record holds identical point lists before and after.
    EXPECT_EQ(describePoints(*a.previousLayer->points), describePoints(*a.layer->points));
    state->onUndoClick();
    EXPECT_EQ(pathText(), before);
    // Undoing this no-op record removes no point.
    EXPECT_EQ(pointCount(), 3u);
}

TEST_F(UndoTest, MoveToolDragMovesTheWholeLayerAndUndoesInOneStep) {
    clickAll(kTriangle);
    key(EditorKey::C);
    state->selectedPoint = point(1);
    key(EditorKey::H);
    const std::string before = pathText() + handlesText();
    // V switches to the Move tool, which hides handles and clears the point selection.
    key(EditorKey::V);
    EXPECT_FALSE(state->showHandles);
    EXPECT_FALSE(state->selectedPoint);
    state->onCanvasDragStart();
    // Four updates of (-30, 10) add up to (-120, 40). Point 0 goes from (100, 100) to (-20, 140),
    // and the left handle from (250, 100) to (130, 140).
    for (int i = 0; i < 4; ++i) state->onCanvasDragUpdate({-30, 10});
    state->onCanvasDragEnd();
    EXPECT_EQ(point(0)->offset, QPointF(-20, 140)) << "a whole layer may leave the canvas";
    // The closing copy moves with point 0.
    EXPECT_EQ(point(3)->offset, QPointF(-20, 140));
    EXPECT_EQ(point(1)->leftHandle, QPointF(130, 140));
    const std::string after = pathText() + handlesText();

    // All four updates are undone by a single undo.
    state->onUndoClick();
    EXPECT_EQ(pathText() + handlesText(), before);
    expectEditorInvariants(*state);
    state->onRedoClick();
    EXPECT_EQ(pathText() + handlesText(), after);
}

// Moving layers is not recorded, so a layer action can meet the layer at the bottom, where it
// cannot be deleted. Putting back a layer that is still there must select it, never list it twice.
struct BottomLayerCase {
    const char* name;
    std::function<void(LandingPageState&, ScriptedHost&)> act;
};

// Each case starts from one point on the default layer and must end with two layers with different
// ids.
class BottomLayerUndoTest : public EditorTest,
                            public ::testing::WithParamInterface<BottomLayerCase> {};

TEST_P(BottomLayerUndoTest, NeverListsALayerTwice) {
    click(100, 100);
    GetParam().act(*state, host);
    ASSERT_EQ(state->layers.size(), 2u);
    EXPECT_NE(state->layers[0]->id, state->layers[1]->id);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BottomLayerUndoTest,
    ::testing::Values(BottomLayerCase{"RedoOfAnAddedLayerMovedToTheBottom",
                                      [](LandingPageState& s, ScriptedHost&) {
                                          s.createEmptyLayer();
                                          // The new layer goes to the bottom, and that move is not
                                          // recorded.
                                          s.moveLayer(false);
                                          s.onUndoClick();  // the bottom layer stays
                                          s.onRedoClick();
                                      }},
                      BottomLayerCase{"UndoOfADeletedLayerMovedToTheBottom",
                                      [](LandingPageState& s, ScriptedHost& host) {
                                          s.createEmptyLayer();
                                          host.confirmAnswers.push_back(true);
                                          // The confirmation for this deletion is queued just
                                          // above.
                                          s.deleteLayer();
                                          s.onUndoClick();
                                          // The restored layer is moved to the bottom, again
                                          // unrecorded.
                                          s.moveLayer(false);
                                          s.onRedoClick();  // the bottom layer stays
                                          // Undoing the deletion again meets a layer that is still
                                          // listed; it must be selected, not added a second time.
                                          s.onUndoClick();
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtn::test
