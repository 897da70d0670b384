// The upper menu's codes, the paint controls' number rules, clearing the canvas, the
// configuration entry and the project-name field.
#include "configuration.h"
#include "editor_fixture.h"
#include "paint_controls.h"

namespace vtn::test {
namespace {

using MenuActionsTest = EditorTest;

// The cases run in order on one state, so each expectation builds on the last: a cancelled colour
// keeps the red set just before, a missing style keeps fill, and a missing width keeps 12.5. The
// check on selectedLayer()->paint shows that every code, an unknown one too, copies currentPaint
// onto the selected layer.
TEST_F(MenuActionsTest, PaintCodesChangeTheCurrentPaintAndTheSelectedLayer) {
    click(100, 100);
    struct Case {
        int code;
        QVariant data;
        std::function<void(ScriptedHost&)> script;
        VTPaint expected;
    };
    // The expected paints are built up from defaultPaint() in the same order as the cases. red
    // changes only the colour, filled adds the fill style, and wide adds the 12.5 width.
    VTPaint red = defaultPaint();
    red.color = 0x80FF0000;
    VTPaint filled = red;
    filled.style = PaintingStyle::fill;
    VTPaint wide = filled;
    wide.strokeWidth = 12.5f;
    const std::vector<Case> cases = {
        {6, {}, [](ScriptedHost& h) { h.colorAnswers = {0x80FF0000}; }, red},
        {6, {}, [](ScriptedHost& h) { h.colorAnswers = {std::nullopt}; }, red},  // cancelled
        {7, QVariant::fromValue(PaintingStyle::fill), nullptr, filled},
        {7, {}, nullptr, filled},  // no style given
        {8, 12.5, nullptr, wide},
        {8, {}, nullptr, wide},
        {42, {}, nullptr, wide},  // unknown codes only copy the paint
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The script queues the host's colour answer before the menu code asks for it. Cases
        // without a script never ask the host anything.
        if (c.script) c.script(host);
        state->handleUpperMenuItemClick(c.code, c.data);
        EXPECT_EQ(state->currentPaint, c.expected);
        EXPECT_EQ(state->selectedLayer()->paint, c.expected);
    }
}

// With one point on the canvas, code 2 removes it and code 3 brings it back, so the count goes 1,
// 0, 1. Code 9 switches tools: the move tool hides handles and drops the point selection, and the
// pen tool shows handles again.
TEST_F(MenuActionsTest, UndoRedoAndToolCodes) {
    click(100, 100);
    state->handleUpperMenuItemClick(2);
    EXPECT_EQ(pointCount(), 0u);
    state->handleUpperMenuItemClick(3);
    EXPECT_EQ(pointCount(), 1u);
    // A point is selected before the tool switch so the test can see code 9 clear the selection.
    state->selectedPoint = point(0);
    state->handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
    EXPECT_EQ(state->selectedTool, LandingPageState::kMoveTool);
    EXPECT_FALSE(state->showHandles);
    EXPECT_FALSE(state->selectedPoint);
    state->handleUpperMenuItemClick(9, LandingPageState::kPenTool);
    EXPECT_TRUE(state->showHandles);
}

TEST_F(MenuActionsTest, DownloadOfAnEmptySelectedLayerShowsEmptyCanvas) {
    click(100, 100);
    state->createEmptyLayer();  // other layers hold points, the selected one does not
    // Code 4 looks only at the selected layer. The alert appears and no save is recorded, even
    // though another layer holds a point.
    state->handleUpperMenuItemClick(4);
    EXPECT_EQ(host.texts("alert"), QStringList({"Empty Canvas!"}));
    EXPECT_TRUE(host.texts("save").isEmpty());
}

TEST_F(MenuActionsTest, OpenAsksFirstAndARefusalOpensNoDialog) {
    // The queued false answers the confirm question. The empty open record then shows that a
    // refusal stops the code before any file dialog.
    host.confirmAnswers = {false};
    state->handleUpperMenuItemClick(5);
    EXPECT_EQ(host.texts("confirm"),
              QStringList({"By opening a New File you will loose any Unsaved Data on the "
                           "canvas. Continue?"}));
    EXPECT_TRUE(host.texts("open").isEmpty());
}

TEST_F(MenuActionsTest, SliderRoundsToTwoDecimalsAndReportsTheStoredWidth) {
    click(100, 100);
    // roundToTwoDecimals, tested below, turns 7.256 into 7.26. The rounded value reaches both
    // currentPaint and the selected layer.
    state->onStrokeWidthSlider(7.256);
    EXPECT_EQ(state->currentPaint.strokeWidth, 7.26f);
    EXPECT_EQ(state->selectedLayer()->paint.strokeWidth, 7.26f);
}

TEST_F(MenuActionsTest, WidthDialogReportsItsOutcomeEvenWhenCancelled) {
    click(100, 100);
    // Only currentPaint holds 3 here. The layer can therefore reach 3 only if the cancelled dialog
    // still runs code 8, which copies the paint onto the layer.
    state->currentPaint.strokeWidth = 3;  // not yet on the layer
    host.strokeWidthAnswers = {3.0f};     // "Cancel"
    state->onStrokeWidthBoxClick();
    EXPECT_EQ(state->selectedLayer()->paint.strokeWidth, 3.0f) << "code 8 still ran";
    host.strokeWidthAnswers = {12.5f};  // "Save"
    state->onStrokeWidthBoxClick();
    EXPECT_EQ(state->selectedLayer()->paint.strokeWidth, 12.5f);
    // The host records the starting width of each call. That is 3 both times, because the
    // cancelled first call left the width at 3.
    EXPECT_EQ(host.texts("width"), QStringList({"3", "3"}));
}

// Accepted texts parse to a value from 1 to 50, and surrounding spaces are ignored. 0.5 and 51 are
// out of range; letters, empty text, trailing characters and nan fail; 1e1 is read as 10.
// Six-character texts such as 12.345 and 49.999 are refused even though their values lie in range.
TEST(StrokeWidthText, AcceptanceRuleOfTheWidthField) {
    struct Case {
        const char* text;
        std::optional<double> accepted;
    };
    const std::vector<Case> cases = {
        {"12.5", 12.5}, {"1", 1},      {"50", 50},     {"50.0", 50},   {" 7 ", 7},
        {"0.5", {}},    {"51", {}},    {"12.345", {}}, {"a", {}},      {"", {}},
        {"1e1", 10},    {"12.5a", {}}, {"nan", {}},    {"49.999", {}},  // six characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(acceptStrokeWidthText(QString::fromLatin1(c.text)), c.accepted);
    }
}

// Whole widths keep one decimal place in the text, so 5 shows as 5.0 and not 5.
TEST(StrokeWidthText, DefaultNumberTextAndSliderRounding) {
    EXPECT_EQ(strokeWidthText(5.0f), "5.0");
    EXPECT_EQ(strokeWidthText(12.5f), "12.5");
    EXPECT_EQ(roundToTwoDecimals(7.256), 7.26);
    EXPECT_EQ(roundToTwoDecimals(1.005), 1.0) << "the binary value of 1.005 lies below the half";
    EXPECT_EQ(roundToTwoDecimals(12.125), 12.13) << "an exact half goes away from zero";
}

// For LINEAR and RADIAL, onGradientTypeChosen opens the matching host editor, stores the returned
// gradient on the selected layer and sets fill on both currentPaint and the layer. For NONE it
// only resets the type and copies currentPaint, stroke included, onto the layer.
TEST_F(MenuActionsTest, GradientStepEditsACopyAndSwitchesTheLayerToFill) {
    click(100, 100);
    // The scripted edit changes the colours of the gradient handed to the editor. The layer then
    // holding exactly those colours shows that the editor's returned value is what gets stored.
    host.linearEdits = {[](VTLinearGradient& g) { g.colors = {0xFFFF0000, 0xFF0000FF}; }};
    state->onGradientTypeChosen(VTGradientType::LINEAR);
    const VTGradient& g = state->selectedLayer()->gradient;
    EXPECT_EQ(g.type, VTGradientType::LINEAR);
    EXPECT_EQ(g.linear.colors, QList<QRgb>({0xFFFF0000, 0xFF0000FF}));
    EXPECT_EQ(state->currentPaint.style, PaintingStyle::fill);
    EXPECT_EQ(state->selectedLayer()->paint.style, PaintingStyle::fill);

    host.radialEdits = {[](VTRadialGradient& r) { r.radius = 80; }};
    state->onGradientTypeChosen(VTGradientType::RADIAL);
    EXPECT_EQ(state->selectedLayer()->gradient.radial.radius, 80);

    state->currentPaint.style = PaintingStyle::stroke;
    state->onGradientTypeChosen(VTGradientType::NONE);  // no editor opens
    EXPECT_EQ(state->selectedLayer()->gradient.type, VTGradientType::NONE);
    EXPECT_EQ(state->selectedLayer()->paint.style, PaintingStyle::stroke);
    // Only two editor calls were recorded, one linear and one radial, so NONE opened no editor.
    EXPECT_EQ(host.texts("linear").size() + host.texts("radial").size(), 2);
}

// The test walks through three cases of clearCanvas in turn: an empty selected layer, a refused
// confirmation, and an accepted one.
TEST_F(MenuActionsTest, ClearCanvasLeavesOneEmptyLayerAndNoHistory) {
    state->createEmptyLayer();
    click(100, 100);
    state->handleLayerChange(state->layers[0]);
    state->clearCanvas();  // the selected layer is empty: nothing happens, nothing is asked
    EXPECT_EQ(state->layers.size(), 2u);

    state->handleLayerChange(state->layers[1]);
    // A refused confirmation leaves the point on layers[1] in place.
    host.confirmAnswers = {false};
    state->clearCanvas();
    EXPECT_EQ(pointCount(), 1u);

    // The move tool is chosen first so the test can see that a confirmed clear switches back to
    // the pen tool.
    state->handleUpperMenuItemClick(9, LandingPageState::kMoveTool);
    host.confirmAnswers = {true};
    // The id is read before clearing because the one remaining layer keeps the selected layer's id
    // while it is renamed to Layer 1.
    const qint64 id = state->selectedLayerId;
    state->clearCanvas();
    EXPECT_EQ(host.texts("confirm").back(), "Are you sure you wish to clear this Canvas?");
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_EQ(state->layers[0]->id, id);
    EXPECT_TRUE(state->points->empty());
    EXPECT_TRUE(state->undoQueue.empty());
    EXPECT_TRUE(state->redoQueue.empty());
    EXPECT_EQ(state->selectedTool, LandingPageState::kPenTool);
    click(50, 50);
    EXPECT_EQ(pointCount(), 1u) << "drawing goes on in the new layer";
}

// A null answer is a cancelled dialog, so the canvas keeps its 800 by 600 size.
TEST_F(MenuActionsTest, ConfigurationEntryInstallsTheReturnedConfiguration) {
    host.configAnswers = {std::nullopt};
    state->onConfigClick();
    EXPECT_EQ(state->canvasSize, QSizeF(800, 600));

    // changed starts as a copy of the global configuration, so only the canvas size and
    // responsiveCode differ from it.
    VTConfig changed = vtConfig();
    changed.canvasSize = QSizeF(1000, 500);
    changed.responsiveCode = false;
    host.configAnswers = {changed};
    state->onConfigClick();
    EXPECT_EQ(state->canvasSize, QSizeF(1000, 500));
    // The drawing area is rebuilt from the origin at the new size. The global configuration takes
    // the new flag, and its ruler marks are rebuilt as 20 across and 10 down.
    EXPECT_EQ(state->drawingArea, QRectF(0, 0, 1000, 500));
    EXPECT_FALSE(vtConfig().responsiveCode);
    EXPECT_EQ(vtConfig().xRulerMarks.size(), 20);
    EXPECT_EQ(vtConfig().yRulerMarks.size(), 10);
}

// onProjectNameChanged only edits the field text and raises isProjectNameEdited.
// onProjectNameUpdate trims the text, commits it to vtConfig and clears the flag. A text that is
// blank after trimming puts the default back in the field and leaves the committed name unchanged.
TEST_F(MenuActionsTest, ProjectNameCommitsTrimmedAndFallsBackToTheDefaultWhenEmpty) {
    EXPECT_EQ(state->projectNameText, "Untitled Project");
    state->onProjectNameChanged(QStringLiteral("  Logo  "));
    EXPECT_TRUE(state->isProjectNameEdited);
    EXPECT_EQ(vtConfig().projectName, "Untitled Project") << "not before Update";
    state->onProjectNameUpdate();
    EXPECT_EQ(vtConfig().projectName, "Logo");
    EXPECT_FALSE(state->isProjectNameEdited);

    state->onProjectNameChanged(QStringLiteral("   "));
    state->onProjectNameUpdate();
    EXPECT_EQ(state->projectNameText, "Untitled Project");
    EXPECT_EQ(vtConfig().projectName, "Logo");
}

// One toggle each turns the layers panel on and the grid off. With nothing drawn, the new-file,
// configuration and clear entries of the right menu are all enabled.
TEST_F(MenuActionsTest, ViewEntriesFlipTheirFlags) {
    state->toggleLayersPanel();
    state->toggleGrid();
    EXPECT_TRUE(state->showLayersPanel);
    EXPECT_FALSE(state->showGrid);
    for (auto entry : {RightMenuEntry::NewFile, RightMenuEntry::Config, RightMenuEntry::Clear})
        EXPECT_FALSE(state->isRightMenuEntryDisabled(entry));
}

}  // namespace
}  // namespace vtn::test
