// Symmetric drawing: starting it, the mirror copy, the drawing area, the merge when it ends, and
// the features it refuses meanwhile.
#include "configuration.h"
#include "editor_fixture.h"

namespace vtn::test {
namespace {

class SymmetryTest : public EditorTest {
protected:
    // Starts symmetric drawing about `axis`, with grid snapping switched off again.
    void start(const QString& axis = QStringLiteral("X")) {
        host.axisAnswers = {axis};
        state->onSymmetricDrawSwitch(true);
        state->setGridSnapping(false);
    }
    // The first point exactly on the axis, where grid snapping puts a click next to it.
    void clickOnAxis(double y) {
        state->setGridSnapping(true);
        click(398, y);
        state->setGridSnapping(false);
    }
    void end() {
        host.confirmAnswers = {true};
        state->onSymmetricDrawSwitch(false);
    }
    std::string offsets(const PointList& pts) const {
        std::string out;
        for (const auto& p : pts)
            out += "(" + std::to_string(int(p->offset.x())) + "," +
                   std::to_string(int(p->offset.y())) + ")" +
                   (p->pointType == PointType::CLOSE ? "C " : " ");
        return out;
    }
};

TEST_F(SymmetryTest, StartAddsALayerSwitchesSnappingOnAndHalvesTheDrawingArea) {
    struct Case {
        QString axis;
        QRectF area;
    };
    for (const Case& c : {Case{"X", {0, 0, 400, 600}}, Case{"Y", {0, 0, 800, 300}}}) {
        SCOPED_TRACE(c.axis.toStdString());
        SetUp();
        vtConfig().gridSnapping = false;
        host.axisAnswers = {c.axis};
        state->onSymmetricDrawSwitch(true);
        EXPECT_EQ(state->symmetryAxis, c.axis);
        EXPECT_EQ(state->drawingArea, c.area);
        EXPECT_TRUE(vtConfig().gridSnapping);
        ASSERT_EQ(state->layers.size(), 2u);
        EXPECT_EQ(state->selectedLayerId, state->layers[1]->id);
        EXPECT_EQ(state->undoQueue.back().actionType, ActionType::LAYER_ADD);
        expectEditorInvariants(*state);
    }
}

TEST_F(SymmetryTest, CancelledAxisChoiceAddsNoLayer) {
    host.axisAnswers = {std::nullopt};
    state->onSymmetricDrawSwitch(true);
    EXPECT_EQ(state->symmetryAxis, "N");
    EXPECT_EQ(state->layers.size(), 1u);
    EXPECT_FALSE(vtConfig().gridSnapping);
}

TEST_F(SymmetryTest, ClicksLandOnlyInTheLeftHalfAndAreMirrored) {
    start();
    struct Case {
        double x;
        bool snapping;
        std::optional<double> placed;  // nothing: the click adds no point
    };
    const std::vector<Case> cases = {
        {500, false, std::nullopt},
        {400, false, std::nullopt},  // the centre line lies outside the area
        {399, false, 399},
        {398, true, 400},  // snapping comes after the check and may land on the axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        state->setGridSnapping(c.snapping);
        const size_t before = pointCount();
        click(c.x, 100);
        if (!c.placed) {
            EXPECT_EQ(pointCount(), before);
            continue;
        }
        ASSERT_EQ(pointCount(), before + 1);
        const DrawPointRef p = state->points->back();
        EXPECT_EQ(p->offset.x(), *c.placed);
        const DrawPointRef m = state->reflectedPoints.back();
        EXPECT_EQ(m->offset, QPointF(800 - *c.placed, 100));
        EXPECT_EQ(m->id, p->id + 10);
    }
    const LayerRef mirror = state->reflectionsByLayerId.value(state->selectedLayerId);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->points->size(), pointCount());
    EXPECT_TRUE(state->selectedLayer()->hasReflection);
    ASSERT_EQ(state->reflectionLayers.size(), 1u);
}

TEST_F(SymmetryTest, YAxisMirrorsAcrossTheHorizontalCentreLine) {
    start(QStringLiteral("Y"));
    click(120, 250);
    click(120, 310);  // bottom half: refused
    ASSERT_EQ(pointCount(), 1u);
    EXPECT_EQ(state->reflectedPoints.front()->offset, QPointF(120, 350));
}

TEST_F(SymmetryTest, AHalfStartingOnTheAxisMergesIntoOneClosedPath) {
    start();
    clickOnAxis(100);
    clickAll({{300, 200}, {350, 300}});
    end();

    EXPECT_EQ(state->symmetryAxis, "N");
    EXPECT_EQ(state->drawingArea, QRectF(0, 0, 800, 600));
    ASSERT_EQ(state->layers.size(), 1u) << "the empty first layer vanished";
    EXPECT_EQ(offsets(*state->points),
              "(400,100) (300,200) (350,300) (450,300) (500,200) (400,100)C ");
    EXPECT_FALSE(state->layers[0]->hasReflection);
    EXPECT_TRUE(state->reflectionsByLayerId.empty());
    EXPECT_TRUE(state->reflectionLayers.empty());
    EXPECT_TRUE(state->reflectedPoints.empty());
}

TEST_F(SymmetryTest, AClosedHalfOnTheAxisStaysClosedWithItsCurvesWhenMerged) {
    start();
    clickOnAxis(100);
    clickAll({{300, 200}, {350, 300}});
    key(EditorKey::C);
    state->selectedPoint = point(1);
    key(EditorKey::H);  // a curve point, so handles travel through the merge
    end();

    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(offsets(*state->points),
              "(400,100) (300,200) (350,300) (400,100) (450,300) (500,200) (400,100)C ");
    // The mirrored curve point runs backwards: its handles are exchanged.
    const DrawPointRef curve = point(1);
    const DrawPointRef mirrored = point(5);
    ASSERT_TRUE(curve->leftHandle && mirrored->rightHandle);
    EXPECT_EQ(mirrored->rightHandle->x(), 800 - curve->leftHandle->x());
    EXPECT_EQ(mirrored->leftHandle->x(), 800 - curve->rightHandle->x());
    EXPECT_EQ(state->handles->size(), 4u);
}

TEST_F(SymmetryTest, AHalfEndingOnTheAxisKeepsItsLastPointAndItsMirror) {
    start();
    clickOnAxis(100);
    click(300, 200);
    clickOnAxis(300);
    end();
    EXPECT_EQ(offsets(*state->points),
              "(400,100) (300,200) (400,300) (400,300) (500,200) (400,100)C ");
}

TEST_F(SymmetryTest, AHalfOffTheAxisKeepsItsMirrorAsARefLayer) {
    start();
    clickAll({{394, 100}, {300, 200}, {350, 300}});  // 6 pixels off the axis
    const qint64 id = state->selectedLayerId;
    end();

    ASSERT_EQ(state->layers.size(), 2u);
    EXPECT_EQ(state->layers[0]->id, id);
    EXPECT_EQ(state->layers[0]->name, "Layer 2");
    EXPECT_EQ(state->layers[1]->name, "Layer 2 Ref");
    EXPECT_NE(state->layers[1]->id, id);
    EXPECT_EQ(offsets(*state->layers[1]->points), "(406,100) (500,200) (450,300) ");
    EXPECT_EQ(state->selectedLayerId, state->layers[1]->id) << "the last layer with points";
}

TEST_F(SymmetryTest, EmptyLayersVanishAndAnAllEmptyDrawingKeepsOneLayer) {
    start();
    host.shapeAnswers = {QStringLiteral("empty")};
    state->handleLayerAdd();
    end();
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_TRUE(state->points->empty());
}

// Records of a layer that vanished in the merge have nothing to act on; they must never land in
// the layer that is selected instead.
TEST_F(SymmetryTest, RecordsOfAVanishedLayerAreDroppedNotAppliedElsewhere) {
    click(100, 100);
    const LayerRef first = state->layers[0];
    start();
    click(300, 100);
    state->selectedPoint = state->points->front();
    host.confirmAnswers = {true};
    state->deleteSelectedPoint();  // the layer is empty again, its ADD and DELETE records remain
    end();
    ASSERT_EQ(state->layers.size(), 1u) << "the empty layer vanished";
    ASSERT_EQ(state->layers[0], first);
    const std::string before = describePoints(*first->points);
    state->onUndoClick();  // the vanished layer's records have nothing to act on
    EXPECT_EQ(describePoints(*first->points), before);
    state->onUndoClick();
    state->onUndoClick();
    EXPECT_EQ(first->points->size(), 0u) << "the first layer's own addition is still undoable";
}

TEST_F(SymmetryTest, CancellingTheEndKeepsSymmetricDrawingOn) {
    start();
    click(300, 100);
    const int records = int(state->undoQueue.size());
    host.confirmAnswers = {false};
    state->endSymmetricDraw();
    EXPECT_EQ(host.texts("confirm").back(),
              "All your Symmetric Layers will be Merged! Are you sure you wish to proceed?");
    EXPECT_EQ(state->symmetryAxis, "X");
    EXPECT_EQ(state->drawingArea, QRectF(0, 0, 400, 600));
    EXPECT_EQ(state->layers.size(), 2u);
    EXPECT_EQ(state->reflectionsByLayerId.size(), 1u);
    EXPECT_EQ(int(state->undoQueue.size()), records);
}

TEST_F(SymmetryTest, MirrorCopiesFollowTheLayerOrder) {
    start();
    click(300, 100);
    const qint64 first = state->selectedLayerId;
    host.shapeAnswers = {QStringLiteral("empty")};
    state->handleLayerAdd();
    click(200, 100);
    const qint64 second = state->selectedLayerId;
    ASSERT_EQ(state->reflectionLayers.size(), 2u);
    state->moveLayer(false);
    ASSERT_EQ(state->reflectionLayers.size(), 2u);
    EXPECT_EQ(state->reflectionLayers[0]->id, second);
    EXPECT_EQ(state->reflectionLayers[1]->id, first);
}

TEST_F(SymmetryTest, ProjectFeaturesAreRefusedWhileOn) {
    start();
    click(300, 100);
    const VTGradient before = state->selectedLayer()->gradient;
    const QString refusal = QStringLiteral("Please Finish your Symmetric Draw to Use this Feature");

    state->handleUpperMenuItemClick(5);  // Open: no question, no dialog
    VTGradient linear;
    linear.type = VTGradientType::LINEAR;
    state->handleUpperMenuItemClick(10, QVariant::fromValue(linear));
    state->onGradientTypeChosen(VTGradientType::RADIAL);  // no editor opens
    EXPECT_EQ(host.texts("alert"), QStringList({refusal, refusal, refusal}));
    EXPECT_EQ(state->selectedLayer()->gradient.type, before.type);
    EXPECT_EQ(state->currentPaint.style, PaintingStyle::stroke);

    for (auto entry : {RightMenuEntry::NewFile, RightMenuEntry::Storage, RightMenuEntry::GetCode,
                       RightMenuEntry::Config, RightMenuEntry::Clear})
        EXPECT_TRUE(state->isRightMenuEntryDisabled(entry));
    for (auto entry : {RightMenuEntry::Save, RightMenuEntry::Download, RightMenuEntry::Layers,
                       RightMenuEntry::Grid})
        EXPECT_FALSE(state->isRightMenuEntryDisabled(entry));
    state->clearCanvas();
    state->onConfigClick();
    EXPECT_EQ(pointCount(), 1u);
    EXPECT_TRUE(host.texts("config").isEmpty());
}

TEST_F(SymmetryTest, MergingAJoinedLayerAgainGivesNoPointIdTwice) {
    // Mirrored points take their source's id plus 10, so a joined path already holds the ids a
    // second mirror of it would bring.
    start();
    clickOnAxis(100);
    click(300, 200);
    click(350, 300);
    end();
    ASSERT_EQ(state->layers.size(), 1u);
    const qint64 joined = state->selectedLayerId;

    start();  // a new layer above; undoing its addition selects the joined layer again
    state->onUndoClick();
    ASSERT_EQ(state->selectedLayerId, joined);
    dragPoint(1, QPointF(-10, 0));  // a recorded change: the joined layer gets a mirror copy
    end();
    ASSERT_EQ(state->layers.size(), 1u);
}

TEST_F(SymmetryTest, MergeUsesTheHalfAsItIsAfterAnUndo) {
    // Undo leaves the mirror copy as it was; the merge must not bring back what was undone.
    start();
    clickOnAxis(100);
    click(300, 200);
    click(350, 300);
    state->onUndoClick();
    end();
    EXPECT_EQ(offsets(*state->points), "(400,100) (300,200) (500,200) (400,100)C ");
}

TEST_F(SymmetryTest, UndoAfterTheMergeGaveACornerItsGripsLeavesNoGripBehind) {
    // A corner keeps the offsets of its former handles; the merge shows grips for them. Undoing
    // a move recorded before the merge puts back the corner without grips, and its grips must go
    // with the point they belonged to.
    start();
    clickAll({{100, 100}, {200, 100}, {150, 200}});
    state->selectedPoint = point(1);
    key(EditorKey::H);
    key(EditorKey::H);
    dragPoint(1, QPointF(5, 0));
    end();
    state->onUndoClick();
    EXPECT_EQ(point(1)->offset, QPointF(200, 100));
    EXPECT_TRUE(state->handles->empty()) << handlesText();
}

}  // namespace
}  // namespace vtn::test
