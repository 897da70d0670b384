// Start-up, new projects, empty layers, snapshots and the painter hand-off.
#include <QPainter>
#include <functional>

#include "configuration.h"
#include "editor_fixture.h"

namespace vtn::test {
namespace {

using StateTest = EditorTest;

TEST_F(StateTest, StartsWithOneEmptySelectedLayerAndDefaultView) {
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    // The one starting layer is the selected one, and its id is never 0.
    EXPECT_EQ(state->layers[0]->id, state->selectedLayerId);
    EXPECT_NE(state->selectedLayerId, 0);
    EXPECT_TRUE(state->points->empty());
    EXPECT_EQ(state->selectedTool, LandingPageState::kPenTool);
    EXPECT_EQ(state->zoomLevel, 1.0);
    EXPECT_EQ(state->canvasSize, QSizeF(800, 600));
    EXPECT_EQ(state->drawingArea, QRectF(0, 0, 800, 600));
    EXPECT_EQ(state->scaleStep, 0.001);
    EXPECT_EQ(state->symmetryAxis, "N");
    EXPECT_EQ(state->currentPaint, defaultPaint());
    for (bool shown :
         {state->showGrid, state->showRulers, state->showHandles, state->showInstructions,
          state->showCanvasSizeHint, state->showBackgroundEditor, state->isSidePanelOpen})
        EXPECT_TRUE(shown);
    EXPECT_FALSE(state->showLayersPanel);
}

TEST_F(StateTest, ResetCanvasStartsAnEmptyProjectAndHidesTheBackgroundEditor) {
    // Before the reset there are points in two layers, a zoom from the scroll, a held Space key
    // and a changed scale step, so each check afterwards shows a value the reset restored.
    clickAll({{10, 10}, {100, 10}, {100, 100}});
    state->createEmptyLayer();
    click(300, 300);
    state->onPointerScroll({400, 300}, -1);
    // A press without a release leaves Space in `pressedKeys`.
    press(EditorKey::Space);
    state->scaleStep = 0.07;
    const qint64 oldId = state->selectedLayerId;

    state->resetCanvas();

    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_NE(state->selectedLayerId, oldId);
    EXPECT_TRUE(state->points->empty());
    EXPECT_TRUE(state->undoQueue.empty());
    EXPECT_TRUE(state->redoQueue.empty());
    EXPECT_TRUE(state->pressedKeys.empty());
    EXPECT_EQ(state->zoomLevel, 1.0);
    EXPECT_EQ(state->firstPointId, 0);
    EXPECT_FALSE(state->selectedPoint);
    EXPECT_FALSE(state->showBackgroundEditor);
    EXPECT_EQ(state->scaleStep, 0.001);
    EXPECT_TRUE(state->painterCode.isEmpty());
}

TEST_F(StateTest, APointShowsInTheSelectedLayerAtOnce) {
    click(50, 60);
    ASSERT_EQ(state->layers[0]->points->size(), 1u);
    EXPECT_EQ(state->layers[0]->points->front()->offset, QPointF(50, 60));
}

// After the first two creations the order is Layer 1, 2, 3; selecting Layer 2 and creating again
// inserts Layer 4 at index 2 and pushes Layer 3 to index 3.
TEST_F(StateTest, EmptyLayersGoAboveTheSelectedOneAndCountLayersForTheirName) {
    state->createEmptyLayer();  // Layer 2, selected
    state->createEmptyLayer();  // Layer 3 above it
    state->handleLayerChange(state->layers[1]);
    state->createEmptyLayer();  // goes directly above Layer 2
    ASSERT_EQ(state->layers.size(), 4u);
    EXPECT_EQ(state->layers[2]->name, "Layer 4");
    EXPECT_EQ(state->layers[2]->id, state->selectedLayerId);
    EXPECT_EQ(state->layers[3]->name, "Layer 3");
    const PointAction& last = state->undoQueue.back();
    EXPECT_EQ(last.actionType, ActionType::LAYER_ADD);
    EXPECT_EQ(last.layerIndex, 2);
    EXPECT_EQ(last.layer, state->layers[2]);
    // An addition has no previous layer to restore.
    EXPECT_FALSE(last.previousLayer);

    // Names count layers and may repeat.
    host.confirmAnswers = {true};
    // Deleting leaves three layers, so the next new layer is named "Layer 4" again.
    state->deleteLayer();
    state->createEmptyLayer();
    EXPECT_EQ(state->selectedLayer()->name, "Layer 4");
}

TEST_F(StateTest, SnapshotIsIndependentOfLaterEdits) {
    clickAll({{10, 10}, {100, 10}, {100, 100}});
    // Point 1 becomes a curve point, so the snapshot holds its two handles.
    state->selectedPoint = point(1);
    state->toggleSelectedPointType();
    const LayerRef snapshot = state->getLatestLayerSnapshot();
    const std::string before = describePoints(*snapshot->points);
    ASSERT_EQ(snapshot->handles->size(), 2u);
    for (const auto& h : *snapshot->handles)
        EXPECT_EQ(h->point, snapshot->points->at(1)) << "snapshot handles keep their own point";

    state->selectedPoint = point(1);
    // Moving the point, dragging a handle and adding a point all change the live layer; the
    // snapshot's text and its separate point objects must stay as they were.
    key(EditorKey::ArrowRight);
    dragHandle(state->handles->front(), {5, 5});
    click(200, 200);
    EXPECT_EQ(describePoints(*snapshot->points), before);
    for (size_t i = 0; i < snapshot->points->size(); ++i)
        EXPECT_NE(snapshot->points->at(i), state->points->at(i));
}

TEST_F(StateTest, PainterHandOffStoresWithoutAskingForARebuild) {
    clickAll({{100, 100}, {300, 100}, {300, 200}});
    const int before = changedCount;
    // Painting without a painter still produces the code hand-off and must not count as a change.
    state->paintLayers(nullptr);
    EXPECT_EQ(changedCount, before);
    EXPECT_TRUE(state->painterCode.startsWith("class KTZCustomPainter"));
    EXPECT_TRUE(state->customPaintCode.startsWith("child: CustomPaint("));
    // The three points span x 100 to 300 and y 100 to 200, hence a 200 by 100 box at (100, 100).
    EXPECT_EQ(state->selectedLayerBounds, QRectF(100, 100, 200, 100));

    // Bounds of another layer are not the selected layer's.
    state->setSelectedLayerBounds(QRectF(1, 2, 3, 4), state->selectedLayerId + 1);
    EXPECT_EQ(state->selectedLayerBounds, QRectF(100, 100, 200, 100));

    // Painting on a real canvas gives the same hand-off.
    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    state->painterCode.clear();
    state->paintLayers(&painter);
    EXPECT_FALSE(state->painterCode.isEmpty());
    EXPECT_EQ(changedCount, before);
}

// One signal per operation, however many inner steps it takes; none when nothing changed.
TEST_F(StateTest, EachOperationEmitsChangedOnceOrNotAtAll) {
    struct Case {
        const char* name;
        std::function<void()> run;
        int emitted;
    };
    // The cases run in order on one state and depend on each other: three clicks make a path, C
    // closes it, so the click after it adds nothing; the second Space press finds Space already
    // held and emits nothing.
    const std::vector<Case> cases = {
        {"click", [&] { click(10, 10); }, 1},
        {"second click", [&] { click(100, 10); }, 1},
        {"third click", [&] { click(100, 100); }, 1},
        {"close with C press", [&] { press(EditorKey::C); }, 1},
        {"C release rebuilds", [&] { release(EditorKey::C); }, 1},
        {"click on a closed path", [&] { click(5, 5); }, 0},
        {"undo", [&] { state->onUndoClick(); }, 1},
        {"new layer", [&] { state->createEmptyLayer(); }, 1},
        {"undo of the new layer", [&] { state->onUndoClick(); }, 1},
        {"layer move drag start", [&] { state->onCanvasDragStart(); }, 0},
        {"layer move drag end", [&] { state->onCanvasDragEnd(); }, 1},
        {"nudge without selection", [&] { press(EditorKey::ArrowLeft); }, 0},
        {"Space press", [&] { press(EditorKey::Space); }, 1},
        {"Space repeat", [&] { press(EditorKey::Space); }, 0},
        {"redo with empty queue", [&] { state->onRedoClick(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = changedCount;
        c.run();
        EXPECT_EQ(changedCount - before, c.emitted);
        // The editor's invariants are checked after every step, not only at the end.
        expectEditorInvariants(*state);
    }
}

}  // namespace
}  // namespace vtn::test
