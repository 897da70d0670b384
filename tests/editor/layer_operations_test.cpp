// Adding, duplicating, reordering, updating and deleting layers through the layers panel's
// operations.
#include <functional>

#include "editor_fixture.h"

namespace vtn::test {
namespace {

// threeLayers leaves the list as Layer 1, 2, 3 with index 0 at the bottom, each layer holding one
// point, and selects index 1. names() reads the names in list order.
class LayerOperationsTest : public EditorTest {
protected:
    // Three layers with one point each, the middle one selected.
    void threeLayers() {
        click(10, 10);
        state->createEmptyLayer();
        click(20, 20);
        state->createEmptyLayer();
        click(30, 30);
        state->handleLayerChange(state->layers[1]);
    }
    QStringList names() const {
        QStringList out;
        for (const auto& l : state->layers) out << l->name;
        return out;
    }
};

TEST_F(LayerOperationsTest, EmptyLayerGoesDirectlyAboveTheSelectedOne) {
    threeLayers();
    // The scripted host answers the shape choice with "empty".
    host.shapeAnswers = {QStringLiteral("empty")};
    state->handleLayerAdd();
    // The new layer is numbered after the existing three but inserted at index 2, right above the
    // selected index 1, and it becomes selected.
    EXPECT_EQ(names(), QStringList({"Layer 1", "Layer 2", "Layer 4", "Layer 3"}));
    EXPECT_EQ(state->layers[2]->id, state->selectedLayerId);
    EXPECT_EQ(state->undoQueue.back().actionType, ActionType::LAYER_ADD);
}

TEST_F(LayerOperationsTest, CancelledChoiceAddsNothing) {
    // An empty optional cancels the choice: no layer is added and no changed signal is emitted.
    host.shapeAnswers = {std::nullopt};
    const int before = changedCount;
    state->handleLayerAdd();
    EXPECT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(changedCount, before);
}

TEST_F(LayerOperationsTest, ShapeGoesOnTopSelectedWithItsHandlesAndIsNotUndone) {
    // Shapes are read from the test data directory.
    state->assetRoot = QStringLiteral(VECTRINE_SOURCE_DIR "/tests/editor/data/");
    threeLayers();
    // Record count before the add, to show that the shape adds none.
    const size_t records = state->undoQueue.size();
    host.shapeAnswers = {QStringLiteral("triangle")};
    state->handleLayerAdd();

    ASSERT_EQ(state->layers.size(), 4u);
    // The shape is appended at the top rather than above the selected layer. Its paint colour and
    // firstPointId come from the file.
    const LayerRef shape = state->layers.back();
    EXPECT_EQ(shape->name, "Triangle");  // the file's first layer only
    EXPECT_NE(shape->id, 7) << "a shape gets a fresh id";
    EXPECT_EQ(shape->id, state->selectedLayerId);
    EXPECT_EQ(state->currentPaint.color, qRgba(244, 67, 54, 255));
    EXPECT_EQ(state->firstPointId, 101);
    ASSERT_EQ(pointCount(), 4u);
    EXPECT_TRUE(point(1)->hasHandles);
    // Point 1 is smooth, so its two grips are listed under its id, 102.
    EXPECT_EQ(handlesText(), "102_L L (280,250)\n102_R R (320,350)\n");
    EXPECT_EQ(state->undoQueue.size(), records) << "a shape is not recorded";

    state->onUndoClick();  // undoes the point of Layer 3, not the shape
    // The shape layer survives this undo, since it left no record.
    EXPECT_EQ(state->layers.size(), 4u);
    EXPECT_EQ(state->layers.back()->name, "Triangle");
}

TEST_F(LayerOperationsTest, UnreadableOrUnknownShapesEndTheAddQuietly) {
    state->assetRoot = QStringLiteral(VECTRINE_SOURCE_DIR "/tests/editor/data/");
    // square.vtn is not a project; heart.vtn does not exist; the last is no shape at all.
    for (const char* name : {"square", "heart", "../shapes/triangle"}) {
        SCOPED_TRACE(name);
        host.shapeAnswers = {QString::fromLatin1(name)};
        state->handleLayerAdd();
        // Each failure leaves the single layer in place.
        EXPECT_EQ(state->layers.size(), 1u);
    }
    // No alert was shown for any of the three.
    EXPECT_TRUE(host.texts("alert").isEmpty());
}

TEST_F(LayerOperationsTest, BottomLayerCannotBeDeleted) {
    // No confirm answers are scripted, so neither delete below may ask.
    host.confirmAnswers = {};
    state->deleteLayer();  // the only layer
    threeLayers();
    // Index 0 is the bottom layer.
    state->handleLayerChange(state->layers[0]);
    state->deleteLayer();  // the bottom of three
    EXPECT_EQ(state->layers.size(), 3u);
    EXPECT_TRUE(host.texts("confirm").isEmpty()) << "nothing to ask about";
}

TEST_F(LayerOperationsTest, DeleteSelectsTheLayerBelowAndUndoRestoresItWithItsPoints) {
    threeLayers();
    // Adds a second point to the selected middle layer, so the restored path has two points.
    click(40, 40);
    const qint64 id = state->selectedLayerId;
    const std::string path = pathText();

    // A false answer cancels the deletion.
    host.confirmAnswers = {false};
    state->deleteLayer();
    EXPECT_EQ(state->layers.size(), 3u) << "cancelled";

    host.confirmAnswers = {true};
    state->deleteLayer();
    EXPECT_EQ(names(), QStringList({"Layer 1", "Layer 3"}));
    // After the middle layer is deleted, the one below it, index 0, is selected.
    EXPECT_EQ(state->selectedLayerId, state->layers[0]->id);

    state->onUndoClick();
    ASSERT_EQ(state->layers.size(), 3u);
    // Undo puts the layer back at index 1 under its old id, selects it and restores its path.
    EXPECT_EQ(state->layers[1]->id, id);
    EXPECT_EQ(state->selectedLayerId, id);
    EXPECT_EQ(pathText(), path);
}

TEST_F(LayerOperationsTest, SwitchingLayersKeepsCopiesOfThePoints) {
    clickAll({{10, 10}, {50, 10}});
    const LayerRef a = state->layers[0];
    const DrawPointRef live = point(0);
    const std::string path = pathText();
    state->createEmptyLayer();
    click(300, 300);
    EXPECT_EQ(describePoints(*a->points), path);
    EXPECT_NE(a->points->front(), live) << "the old layer holds copies made at the switch";
    // Changing the former live point leaves the stored copy unchanged.
    live->offset = QPointF(1, 1);
    EXPECT_EQ(describePoints(*a->points), path);

    // Switching back restores the path text and firstPointId from the stored points.
    state->handleLayerChange(a);
    EXPECT_EQ(pathText(), path);
    EXPECT_EQ(state->firstPointId, a->points->front()->id);
}

TEST_F(LayerOperationsTest, DuplicateIsADeepCopyAboveTheSourceUnderANewId) {
    threeLayers();
    clickAll({{60, 60}, {90, 60}});
    // A non-default gradient shows that the copy carries it over.
    state->layers[1]->gradient.type = VTGradientType::RADIAL;
    const LayerRef source = state->layers[1];
    const std::string path = pathText();

    // Duplicates the selected middle layer, which now holds three points.
    state->duplicateSelectedLayer();

    ASSERT_EQ(state->layers.size(), 4u);
    // The copy sits at index 2, directly above the source, named after it with " Copy", under a
    // new id and selected.
    const LayerRef copy = state->layers[2];
    EXPECT_EQ(copy->name, "Layer 2 Copy");
    EXPECT_NE(copy->id, source->id);
    EXPECT_EQ(state->selectedLayerId, copy->id);
    EXPECT_EQ(copy->gradient.type, VTGradientType::RADIAL);
    EXPECT_EQ(pathText(), path);
    // Recorded as a LAYER_ADD that keeps the index and the layer object.
    const PointAction& record = state->undoQueue.back();
    EXPECT_EQ(record.actionType, ActionType::LAYER_ADD);
    EXPECT_EQ(record.layerIndex, 2);
    EXPECT_EQ(record.layer, copy);

    // Drags point 0 of the copy, which is now the live path.
    dragPoint(0, {5, 5});
    EXPECT_EQ(describePoints(*source->points), path) << "editing the copy leaves the source";

    state->onUndoClick();  // the drag
    state->onUndoClick();  // the duplicate
    EXPECT_EQ(state->layers.size(), 3u);
    // Undoing the duplicate removes it and selects the source again.
    EXPECT_EQ(state->selectedLayerId, source->id);
}

TEST_F(LayerOperationsTest, MoveLayerSwapsWithTheNeighbourAndStopsAtTheEnds) {
    threeLayers();
    struct Case {
        int selected;
        bool up;
        QStringList expected;
    };
    const QStringList start{"Layer 1", "Layer 2", "Layer 3"};
    // Moving up from the top or down from the bottom changes nothing. From the middle, up swaps
    // with Layer 3 and down with Layer 1.
    const std::vector<Case> cases = {
        {2, true, start},
        {0, false, start},
        {1, true, {"Layer 1", "Layer 3", "Layer 2"}},
        {1, false, {"Layer 2", "Layer 1", "Layer 3"}},
    };
    for (const auto& c : cases) {
        // Labels failures as selected*10 + up; for example, 11 is the middle layer moved up.
        SCOPED_TRACE(c.selected * 10 + c.up);
        // Back to the start order, by name.
        std::sort(state->layers.begin(), state->layers.end(),
                  [](const LayerRef& a, const LayerRef& b) { return a->name < b->name; });
        // Selects by index after the sort, then reads the id back.
        state->handleLayerChange(state->layers[size_t(c.selected)]);
        const qint64 id = state->selectedLayerId;
        const size_t records = state->undoQueue.size();
        // The selected layer keeps its id, and the undo queue does not grow.
        state->moveLayer(c.up);
        EXPECT_EQ(names(), c.expected);
        EXPECT_EQ(state->selectedLayerId, id);
        EXPECT_EQ(state->undoQueue.size(), records) << "reordering is not recorded";
    }
}

TEST_F(LayerOperationsTest, UpdateStoresNameAndVisibilityAndHidingDropsTheBox) {
    threeLayers();
    // A box set by hand, to see which updates clear it.
    state->selectedLayerBounds = QRectF(10, 10, 50, 50);
    const LayerRef other = state->layers[0];
    other->visible = false;
    // Hiding an unselected layer keeps the selected layer's box.
    state->handleLayerUpdate(other);
    EXPECT_EQ(state->selectedLayerBounds, QRectF(10, 10, 50, 50)) << "not the selected layer";

    const LayerRef selected = state->layers[1];
    selected->name = QStringLiteral("Renamed");
    // Renaming the selected layer keeps the box.
    state->handleLayerUpdate(selected);
    EXPECT_EQ(state->layers[1]->name, "Renamed");
    EXPECT_EQ(state->selectedLayerBounds, QRectF(10, 10, 50, 50));

    selected->visible = false;
    // Hiding the selected layer clears the box to a null rectangle.
    state->handleLayerUpdate(selected);
    EXPECT_TRUE(state->selectedLayerBounds.isNull());
    EXPECT_FALSE(state->layers[1]->visible);
}

// A layer taken over from a copy (a duplicate, a layer put back by undo or redo of a drag) must
// show grips for its smooth points only: not for the closing copy of a smooth first point, and
// not for a corner that still keeps the offsets of its former handles.
struct AdoptedCopyCase {
    // Case label, also used as the instance name.
    const char* name;
    // Action run on the prepared state between setup and the checks.
    std::function<void(LandingPageState&)> act;
};

class AdoptedCopyTest : public EditorTest, public ::testing::WithParamInterface<AdoptedCopyCase> {};

// C closes the triangle and H on point 0 makes the first point smooth. H twice on point 1 makes it
// smooth, then a corner again.
TEST_P(AdoptedCopyTest, ShowsGripsOnlyForSmoothPoints) {
    clickAll({{100, 100}, {300, 100}, {200, 300}});
    key(EditorKey::C);
    state->selectedPoint = point(0);
    key(EditorKey::H);  // a smooth first point of a closed path
    state->selectedPoint = point(1);
    key(EditorKey::H);
    key(EditorKey::H);  // back to a corner; the offsets stay stored
    // The first point's id, used later to find its left grip by name.
    const QString first = QString::number(point(0)->id);

    GetParam().act(*state);

    // The grips must be exactly those that point 0 reports: two records on point 0, none for point
    // 1 or for the closing copy.
    EXPECT_EQ(handlesText(), describeHandles(point(0)->extractHandlePoints()));
    ASSERT_EQ(state->handles->size(), 2u);
    EXPECT_EQ(state->handles->at(0)->point, point(0));
    EXPECT_TRUE(handleWithId(first + "_L"));
}

// Switches to the Move tool with menu code 9 and drags the whole layer by (10,5). The undo cases
// then take that drag back.
void dragLayerWithMoveTool(LandingPageState& s) {
    s.handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
    s.onCanvasDragStart();
    s.onCanvasDragUpdate(QPointF(10, 5));
    s.onCanvasDragEnd();
}

// Each instance is labelled with its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, AdoptedCopyTest,
                         ::testing::Values(AdoptedCopyCase{"Duplicate",
                                                           [](LandingPageState& s) {
                                                               s.duplicateSelectedLayer();
                                                           }},
                                           AdoptedCopyCase{"UndoLayerMove",
                                                           [](LandingPageState& s) {
                                                               dragLayerWithMoveTool(s);
                                                               s.onUndoClick();
                                                           }},
                                           AdoptedCopyCase{"RedoLayerMove",
                                                           [](LandingPageState& s) {
                                                               dragLayerWithMoveTool(s);
                                                               s.onUndoClick();
                                                               s.onRedoClick();
                                                           }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vtn::test
