// Saving and opening projects through the host's file dialogs: the round trip, data URLs,
// unreadable files, failed saves and the cloud entry point.
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "configuration.h"
#include "editor_fixture.h"

namespace vtn::test {
namespace {

// Keeps every saved and opened file in one temporary directory; `save` and `open` queue the host's
// dialog answers and then click the matching upper menu entry, so each test scripts only what
// differs from those two paths.
class ProjectFilesTest : public EditorTest {
protected:
    // The base set-up runs first so `state` and `host` exist; asserting the directory is valid
    // stops the test before any file path is built inside a directory that could not be created.
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unopenable file reads as an empty array, so a missing file compares unequal to any
    // expected content instead of failing inside the helper.
    QByteArray readFile(const QString& p) const {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Entry 4 is the save entry; exactly one path is queued, so a second save dialog within the
    // same click would be an unscripted question and fail the test.
    void save(const QString& name) {
        host.saveAnswers = {path(name)};
        state->handleUpperMenuItemClick(4);
    }
    // A yes is queued for a confirmation the open may ask before its dialog, then the single path
    // the open dialog returns; entry 5 is the open entry.
    void open(const QString& name) {
        host.confirmAnswers = {true};
        host.openAnswers = {path(name)};
        state->handleUpperMenuItemClick(5);
    }
    // Everything an opened file replaces, as one comparable text.
    std::string drawing() const {
        // Covers project name, canvas size, axis and, per layer, name, visibility and points, so
        // two drawings compare equal only if an open restored all of these, e.g. "Logo 800x500
        // axis X" followed by one block per layer.
        std::string out = vtConfig().projectName.toStdString() + " " +
                          std::to_string(state->canvasSize.width()) + "x" +
                          std::to_string(state->canvasSize.height()) + " axis " +
                          state->symmetryAxis.toStdString() + "\n";
        for (const auto& l : state->layers)
            out += l->name.toStdString() + (l->visible ? "" : " hidden") + "\n" +
                   describePoints(*l->points);
        return out;
    }
    // A document of the current drawing with `edit` applied.
    QByteArray documentWith(const std::function<void(ordered_json&)>& edit) const {
        // Serialises the current layers, configuration, mirror layers and axis; `edit` may damage
        // or change the JSON before encoding, and a null `edit` encodes it unchanged.
        ordered_json doc = prepareRawVTNFileData(
            state->layers, vtConfig(), state->reflectionsByLayerId.values(), state->symmetryAxis);
        if (edit) edit(doc);
        return encodeVTNFile(doc);
    }

    // Removed together with its contents when the fixture is destroyed, so files never leak
    // between tests.
    QTemporaryDir dir;
};

TEST_F(ProjectFilesTest, SaveThenOpenRestoresConfigurationLayersMirrorsAndAxis) {
    VTConfig config = vtConfig();
    config.canvasSize = QSizeF(800, 500);
    config.responsiveCode = false;
    host.configAnswers = {config};
    state->onConfigClick();
    state->onProjectNameChanged(QStringLiteral("Logo"));
    state->onProjectNameUpdate();
    clickAll({{100, 100}, {200, 100}, {200, 200}});
    host.linearEdits = {nullptr};
    state->onGradientTypeChosen(VTGradientType::LINEAR);
    host.axisAnswers = {QStringLiteral("X")};
    state->onSymmetricDrawSwitch(true);
    clickAll({{300, 100}, {250, 200}});
    const qint64 mirrored = state->selectedLayerId;
    const std::string saved = drawing();

    // The target folders do not exist yet, so the save must create them; the dialog itself was
    // offered "data.vtn" as its suggested name.
    save(QStringLiteral("new/folders/project.vtn"));
    EXPECT_EQ(host.texts("save"), QStringList({"data.vtn"}));
    EXPECT_TRUE(host.texts("alert").isEmpty()) << "a save elsewhere than Windows says nothing";

    // Leave symmetric drawing and start over on another canvas, then open the file.
    host.confirmAnswers = {true};
    // The queued yes answers the merge confirmation; resetting the configuration afterwards makes
    // the drawing differ, so the later equality proves the file restored it.
    state->endSymmetricDraw();
    state->setVTConfig();
    ASSERT_NE(drawing(), saved);
    open(QStringLiteral("new/folders/project.vtn"));

    EXPECT_EQ(drawing(), saved);
    EXPECT_FALSE(vtConfig().responsiveCode);
    EXPECT_EQ(vtConfig().xRulerMarks.size(), 16);
    EXPECT_EQ(vtConfig().yRulerMarks.size(), 10);
    EXPECT_EQ(state->projectNameText, "Logo");
    // The X axis halves the drawing width of the 800 by 500 canvas to 400.
    EXPECT_EQ(state->drawingArea, QRectF(0, 0, 400, 500));
    EXPECT_EQ(state->layers[0]->gradient.type, VTGradientType::LINEAR);
    EXPECT_EQ(state->selectedLayerId, mirrored) << "the last layer with points";
    ASSERT_TRUE(state->reflectionsByLayerId.contains(mirrored));
    ASSERT_EQ(state->reflectionLayers.size(), 1u);
    // The first mirrored point is (300, 100) reflected across x = 400, giving (500, 100).
    EXPECT_EQ(state->reflectionLayers[0]->points->front()->offset, QPointF(500, 100));
    EXPECT_EQ(state->reflectedPoints.size(), 2u);
}

TEST_F(ProjectFilesTest, ADataUrlOpensLikeThePlainFileAndKeepsNonAsciiNames) {
    clickAll({{10, 10}, {20, 20}});
    state->selectedLayer()->name = QStringLiteral("Café ✓ Ebene");
    const std::string before = drawing();
    // The file holds "base64," followed by the encoded document in Base64; the non-ASCII layer
    // name must survive both encodings.
    writeFile("url.vtn", "base64," + documentWith(nullptr).toBase64());
    state->setVTConfig();
    open("url.vtn");
    EXPECT_EQ(drawing(), before);
    EXPECT_TRUE(host.texts("alert").isEmpty());
}

TEST_F(ProjectFilesTest, UnreadableFilesGiveTheMessageAndChangeNothing) {
    clickAll({{10, 10}, {20, 20}, {30, 10}});
    const QByteArray valid = documentWith(nullptr);
    QByteArray latin1 = valid;
    latin1.replace("Layer 1", "Layer \xE9");  // a Latin-1 byte: not UTF-8
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Every case must give exactly the corrupt-file alert and leave the drawing untouched, whether
    // it fails in decoding, in parsing or in checking the document's content.
    const std::vector<Case> cases = {
        {"not JSON", "this is no project"},
        {"truncated", valid.left(valid.size() / 2)},
        {"not UTF-8", latin1},
        {"bad Base64", "base64,@@not*base64@@"},
        {"Base64 of non-UTF-8", "base64," + latin1.toBase64()},
        {"no env", documentWith([](ordered_json& d) { d.erase("env"); })},
        {"axis not text", documentWith([](ordered_json& d) { d["env"]["sA"] = 1; })},
        {"unknown axis", documentWith([](ordered_json& d) { d["env"]["sA"] = "Q"; })},
        {"25 numbers", documentWith([](ordered_json& d) { d["data"]["0"]["data"] = "[1, 2, 3]"; })},
    };
    const std::string before = drawing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.vtn", c.bytes);
        // Clearing before each open keeps the alert list to this case's own message.
        host.messages.clear();
        open("bad.vtn");
        EXPECT_EQ(host.texts("alert"), QStringList({QLatin1String(kCorruptFileMessage)}));
        EXPECT_EQ(drawing(), before);
    }
    // A cancelled dialog and a path to a file that does not exist give the same alert as a damaged
    // file.
    for (const std::optional<QString>& chosen :
         {std::optional<QString>(), std::optional(path("missing.vtn"))}) {
        host.messages.clear();
        host.confirmAnswers = {true};
        host.openAnswers = {chosen};
        state->handleUpperMenuItemClick(5);
        EXPECT_EQ(host.texts("alert"), QStringList({QLatin1String(kCorruptFileMessage)}));
        EXPECT_EQ(drawing(), before);
    }
}

// Layer 1 gets a point, two empty layers follow, and the second click lands in Layer 3 because it
// is selected; Layer 2 has no points, so opening drops it and keeps Layer 1 and Layer 3 in order.
TEST_F(ProjectFilesTest, LayersWithoutPointsAreLeftOutAndAnEmptyProjectGetsOneLayer) {
    click(10, 10);
    state->createEmptyLayer();
    state->createEmptyLayer();
    click(30, 30);
    writeFile("gaps.vtn", documentWith(nullptr));
    // Empties the point list of every layer, so no layer with points remains in the file.
    writeFile("empty.vtn", documentWith([](ordered_json& d) {
                  for (auto& [key, layer] : d["data"].items()) layer["data"] = "[]";
              }));

    open("gaps.vtn");
    ASSERT_EQ(state->layers.size(), 2u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_EQ(state->layers[1]->name, "Layer 3");

    open("empty.vtn");
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_TRUE(state->points->empty()) << "nothing of the previous drawing remains";
    click(50, 50);
    EXPECT_EQ(pointCount(), 1u);
}

TEST_F(ProjectFilesTest, OpeningAProjectStartsAFreshHistory) {
    click(10, 10);
    writeFile("one.vtn", documentWith(nullptr));
    state->createEmptyLayer();
    click(40, 40);
    host.confirmAnswers = {true};
    // The queued yes answers the deletion's confirmation.
    state->deleteLayer();  // an undoable deletion from the drawing about to be replaced
    ASSERT_FALSE(state->undoQueue.empty());

    open("one.vtn");
    const std::string opened = drawing();
    EXPECT_TRUE(state->undoQueue.empty());
    EXPECT_TRUE(state->redoQueue.empty());
    // Undo and redo on the emptied queues must leave the opened drawing as it is.
    state->onUndoClick();
    state->onRedoClick();
    EXPECT_EQ(drawing(), opened) << "nothing of the previous drawing comes back";
}

TEST_F(ProjectFilesTest, CloudDataKeepsTheCurrentPointsWhenNoLayerHasAnyAndFailsWithoutChange) {
    clickAll({{10, 10}, {20, 20}});
    const std::string before = drawing();
    QString error;
    // A document holding only a version is refused, with the reason written to `error` and the
    // drawing unchanged.
    EXPECT_FALSE(state->openFileDataOnCanvas(ordered_json{{"version", 3}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(drawing(), before);

    // The encoded bytes are parsed back into JSON, which `openFileDataOnCanvas` takes directly
    // without any dialog; its only layer has no points, so the name changes while the two current
    // points remain in one layer.
    ordered_json doc = ordered_json::parse(documentWith([](ordered_json& d) {
                                               d["data"]["0"]["data"] = "[]";
                                               d["config"]["projectName"] = "Cloud";
                                           }).toStdString());
    ASSERT_TRUE(state->openFileDataOnCanvas(doc));
    EXPECT_EQ(vtConfig().projectName, "Cloud");
    ASSERT_EQ(state->layers.size(), 1u);
    EXPECT_EQ(state->layers[0]->name, "Layer 1");
    EXPECT_EQ(pointCount(), 2u);
}

TEST_F(ProjectFilesTest, CancelledSaveWritesNothingAndSavingReplacesAnExistingFile) {
    click(10, 10);
    // An empty answer is a cancelled dialog: no file is written and no alert is shown.
    host.saveAnswers = {std::nullopt};
    state->handleUpperMenuItemClick(4);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(host.texts("alert").isEmpty());

    // A file that is not a project is overwritten by the save, and reading it back gives a
    // document with the one layer.
    writeFile("data.vtn", "old");
    save("data.vtn");
    const auto read = readVTNBytes(readFile(path("data.vtn")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.document->layers.size(), 1u);
}

TEST_F(ProjectFilesTest, AFailedSaveReportsAndLeavesTheExistingFileIntact) {
    click(10, 10);
    // A folder that cannot be created: its parent is a file.
    writeFile("blocker", "x");
    // The folder `blocker/sub` cannot be created because `blocker` is a file.
    save("blocker/sub/data.vtn");
    EXPECT_EQ(host.texts("alert"), QStringList({"Problem Saving File"}));

    // A write that fails half-way (file size limit, which binds root too) over an old file.
    writeFile("keep.vtn", "OLD CONTENT");
    // The current file-size limit is kept to restore it; a soft limit of 16 bytes makes the
    // project write fail part-way, and SIGXFSZ is ignored because its default action ends the
    // process when the limit is exceeded.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tiny = old;
    tiny.rlim_cur = 16;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    save("keep.vtn");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(host.texts("alert"), QStringList({"Problem Saving File", "Problem Saving File"}));
    // The failed write must leave the old content and no extra file in the directory.
    EXPECT_EQ(readFile(path("keep.vtn")), "OLD CONTENT");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"blocker", "keep.vtn"}))
        << "no temporary file left behind";
}

TEST_F(ProjectFilesTest, OnWindowsTheFileGoesIntoProjectsAndTheAlertNamesIt) {
    click(10, 10);
    // On Windows no save dialog opens: the file goes into a Projects folder under the working
    // directory with a numbered name, and the alert names it under a fixed display path.
    state->platform = QStringLiteral("windows");
    state->workingDirectory = dir.path();
    state->handleUpperMenuItemClick(4);
    const QStringList files = QDir(path("Projects")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^data_\\d+\\.vtn$").match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_EQ(host.texts("alert"),
              QStringList({"File Saved To:\n ../ProgramFiles(x86)/Vectrine/Projects/" + files[0]}));
    EXPECT_TRUE(host.texts("save").isEmpty());
    EXPECT_TRUE(readVTNBytes(readFile(path("Projects/" + files[0]))));

    writeFile("blocker", "x");
    // A working directory that is a file makes the Projects folder impossible, which gives the
    // alert that suggests administrator privileges.
    state->workingDirectory = path("blocker");
    host.messages.clear();
    state->handleUpperMenuItemClick(4);
    EXPECT_EQ(
        host.texts("alert"),
        QStringList({"Problem Saving File. Try Running Vectrine with Administrator Privileges"}));
}

}  // namespace
}  // namespace vtn::test
