// Random editing: a seeded stream of clicks, drags, keys, layer and menu actions with a host
// that answers at random. After every step the editor must keep its invariants, emit changed()
// at most once, and paint.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <sstream>

#include "configuration.h"
#include "editor_fixture.h"
#include "geometry.h"
#include "random_ids.h"

namespace vtn::test {
namespace {

// Answers every question at random; open and save dialogs work on files in one folder.
class RandomHost : public EditorHost {
public:
    // The host keeps a reference to the test's generator. Its answers and the test's own choices
    // therefore come from one stream, and one seed replays the whole run.
    explicit RandomHost(std::mt19937& rng, QString folder)
        : rng_(rng), folder_(std::move(folder)) {}

    // About seven in ten confirm questions get a yes, so deletes, clears and opens go ahead often
    // while refusals are still covered.
    bool confirm(const QString&) override { return chance(70); }
    void alert(const QString&) override {}
    // One time in five the axis question is cancelled. Otherwise the answer is X or Y with even
    // odds.
    std::optional<QString> chooseSymmetryAxis() override {
        if (chance(20)) return std::nullopt;
        return chance(50) ? QStringLiteral("X") : QStringLiteral("Y");
    }
    // Each of the four outcomes, a cancel among them, comes up a quarter of the time.
    std::optional<QString> chooseShape() override {
        switch (pick(4)) {
            case 0:
                return std::nullopt;
            case 1:
                return QStringLiteral("triangle");
            case 2:
                return QStringLiteral("square");  // unreadable on purpose
            default:
                return QStringLiteral("empty");
        }
    }
    // Seventy percent of the time the answer is a full 32-bit value from the generator, alpha bits
    // included.
    std::optional<QRgb> chooseColor(QRgb) override {
        if (chance(30)) return std::nullopt;
        return QRgb(rng_());
    }
    // Open and save both choose among p0.vtn, p1.vtn and p2.vtn in the temporary folder. A later
    // open may therefore find a file an earlier save wrote, or find no file at all.
    std::optional<QString> openFilePath(const QString&, const QStringList&) override {
        if (chance(20)) return std::nullopt;
        return QDir(folder_).filePath(QStringLiteral("p%1.vtn").arg(pick(3)));
    }
    std::optional<QString> saveFilePath(const QString&, const QString&) override {
        if (chance(20)) return std::nullopt;
        return QDir(folder_).filePath(QStringLiteral("p%1.vtn").arg(pick(3)));
    }
    // Half the time the configuration dialog is cancelled. Otherwise only the canvas size changes,
    // each side somewhere from 200 to 999.
    std::optional<VTConfig> chooseConfiguration(const VTConfig& current) override {
        if (chance(50)) return std::nullopt;
        VTConfig c = current;
        c.canvasSize = QSizeF(200 + pick(800), 200 + pick(800));
        return c;
    }
    // Half the time the current width comes back unchanged, as a cancel would return it. Otherwise
    // the answer is a whole width from 1 to 49.
    float editStrokeWidth(float current) override {
        return chance(50) ? current : float(1 + pick(49));
    }
    // The gradient editors return their input unchanged, so gradient steps only switch types and
    // styles.
    VTLinearGradient editLinearGradient(const VTLinearGradient& g) override { return g; }
    VTRadialGradient editRadialGradient(const VTRadialGradient& g) override { return g; }
    double windowPhysicalWidth() const override { return 1920; }

    // pick(n) draws uniformly from 0 to n-1, so n must be positive. chance(70) is true for 70 of
    // the 100 possible draws.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }

private:
    std::mt19937& rng_;
    QString folder_;
};

class MonkeyTest : public ::testing::TestWithParam<quint32> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The generator and seedRandomSource take the same test parameter, so a reported seed
        // reproduces both the actions and the ids.
        rng.seed(GetParam());
        seedRandomSource(GetParam());
        // vtConfig() is global and outlives the state, and the steps change it, so each run resets
        // it first.
        vtConfig() = VTConfig(QStringLiteral("MonkeyProject12"), QSizeF(800, 600));
        host = std::make_unique<RandomHost>(rng, folder.path());
        state = std::make_unique<LandingPageState>(*host);
        state->assetRoot = QStringLiteral(VECTRINE_SOURCE_DIR "/tests/editor/data/");
        state->platform = QStringLiteral("linux");
        state->initState();
        // Each changed() signal raises the counter that act checks.
        QObject::connect(state.get(), &LandingPageState::changed, [this] { ++changes; });
    }

    int pick(int n) { return host->pick(n); }
    bool chance(int percent) { return host->chance(percent); }
    // For an 800-wide canvas the range runs from -20 to 820.
    double coordinate(double size) {
        // Mostly on the canvas, sometimes just off it.
        return std::uniform_real_distribution<double>(-20, size + 20)(rng);
    }
    QPointF position() {
        return {coordinate(state->canvasSize.width()), coordinate(state->canvasSize.height())};
    }
    QPointF delta() {
        std::uniform_real_distribution<double> d(-40, 40);
        return {d(rng), d(rng)};
    }
    // Returns null for an empty path; callers skip the step in that case.
    DrawPointRef anyPoint() {
        if (state->points->empty()) return nullptr;
        return state->points->at(size_t(pick(int(state->points->size()))));
    }
    HandlePointRef anyHandle() {
        if (state->handles->empty()) return nullptr;
        return state->handles->at(size_t(pick(int(state->handles->size()))));
    }
    // Expects at least one layer, because pick needs a positive count.
    LayerRef anyLayer() { return state->layers.at(size_t(pick(int(state->layers.size())))); }
    // A row of the layers panel that takes input: during symmetric drawing only the layers
    // that have a mirror copy.
    LayerRef anyEnabledLayer() {
        LayerRef l = anyLayer();
        return !state->isSymmetric() || l->hasReflection ? l : nullptr;
    }

    // One operation as the window would call it: it may ask for one rebuild, not more.
    void act(const std::function<void()>& operation) {
        // The counter is reset before each operation so that earlier emissions are not charged to
        // this one.
        changes = 0;
        operation();
        EXPECT_LE(changes, 1) << "changed() emitted " << changes << " times by one operation";
    }
    // One random user action; returns its name for the trace.
    std::string step();
    // A 160 by 120 image scaled by 0.2 holds an 800 by 600 canvas. The scale step relies on this
    // paint to refresh selectedLayerBounds.
    void paint() {
        QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.scale(0.2, 0.2);
        state->paintLayers(&painter);
    }

    QTemporaryDir folder;
    std::mt19937 rng;
    std::unique_ptr<RandomHost> host;
    std::unique_ptr<LandingPageState> state;
    int changes = 0;
};

// Draws one of 30 outcomes. Taps take four of them, and grip drags, keys and undo take two each,
// so drawing happens most often.
std::string MonkeyTest::step() {
    auto& s = *state;
    switch (pick(30)) {
        case 0:
        case 1:
        case 2:
        case 3:
            act([&] { s.onCanvasTap(position()); });
            return "tap";
        case 4:
            // With no points the tap is skipped, but the step name is still returned.
            if (auto p = anyPoint()) act([&] { s.onPointGripTap(p); });
            return "grip tap";
        case 5:
        case 6: {
            auto p = anyPoint();
            if (!p) return "grip drag (none)";
            act([&] { s.onPointGripDragStart(p); });
            // A drag gets zero to three updates, each with a fresh delta of up to 40 units per
            // axis. With zero updates, the start is followed straight by the end.
            for (int k = pick(4); k > 0; --k) act([&] { s.onPointGripDragUpdate(p, delta()); });
            act([&] { s.onPointGripDragEnd(p); });
            return "grip drag";
        }
        case 7: {
            auto h = anyHandle();
            if (!h) return "handle drag (none)";
            act([&] { s.onHandleGripDragStart(h); });
            for (int k = pick(4); k > 0; --k) act([&] { s.onHandleGripDragUpdate(h, delta()); });
            act([&] { s.onHandleGripDragEnd(h); });
            return "handle drag";
        }
        case 8:
            act([&] { s.onCanvasDragStart(); });
            for (int k = pick(4); k > 0; --k) act([&] { s.onCanvasDragUpdate(delta()); });
            act([&] { s.onCanvasDragEnd(); });
            return "canvas drag";
        case 9:
        case 10: {
            static constexpr EditorKey keys[] = {EditorKey::LeftControl, EditorKey::RightControl,
                                                 EditorKey::Space,       EditorKey::C,
                                                 EditorKey::Delete,      EditorKey::H,
                                                 EditorKey::P,           EditorKey::V,
                                                 EditorKey::Z,           EditorKey::Y,
                                                 EditorKey::ArrowLeft,   EditorKey::ArrowRight,
                                                 EditorKey::ArrowUp,     EditorKey::ArrowDown,
                                                 EditorKey::Other};
            const EditorKey k = keys[pick(std::size(keys))];
            // The cast covers the first three values of KeyEventType.
            const KeyEventType t = KeyEventType(pick(3));
            act([&] { s.onKeyEvent(k, t); });
            return "key " + std::to_string(int(k)) + "/" + std::to_string(int(t));
        }
        case 11:
            // Select as a grip tap would: a closing copy's grip takes no taps.
            if (auto p = anyPoint(); p && p->pointType != PointType::CLOSE) s.selectedPoint = p;
            // handleButtonAction gets 0, 1 or 2. The point selected just above, if any, is the one
            // it acts on.
            act([&] { s.handleButtonAction(pick(3)); });
            return "toolbox";
        case 12:
        case 13:
            if (s.undoQueue.empty()) return "undo (none)";
            {
                // The action type is read before the click so the trace names the entry that is
                // being undone.
                const std::string what = actionTypeName(s.undoQueue.back().actionType);
                act([&] { s.onUndoClick(); });
                return "undo " + what;
            }
        case 14:
            if (s.redoQueue.empty()) return "redo (none)";
            {
                const std::string what = actionTypeName(s.redoQueue.back().actionType);
                act([&] { s.onRedoClick(); });
                return "redo " + what;
            }
        case 15:
            act([&] { s.handleLayerAdd(); });
            return "layer add";
        case 16:
            act([&] { s.duplicateSelectedLayer(); });
            return "duplicate";
        case 17:
            // The random boolean covers both values of moveLayer's argument.
            act([&] { s.moveLayer(chance(50)); });
            return "move layer";
        case 18:
            act([&] { s.deleteLayer(); });
            return "delete layer";
        case 19:
            if (LayerRef l = anyEnabledLayer()) act([&] { s.handleLayerChange(l); });
            return "select layer";
        case 20: {
            LayerRef l = anyEnabledLayer();
            if (!l) return "layer update (dimmed)";
            // Half the time visibility flips; otherwise the name grows by one character. The layer
            // is changed before handleLayerUpdate so that the update sees the change.
            if (chance(50)) {
                l->visible = !l->visible;
            } else {
                l->name += QStringLiteral("x");
            }
            act([&] { s.handleLayerUpdate(l); });
            return "layer update";
        }
        case 21:
            act([&] { s.onSymmetricDrawSwitch(!s.isSymmetric()); });
            return "symmetry";
        case 22: {
            paint();  // the box comes from the last paint
            // With no box from the last paint, there is no corner to grab.
            if (s.selectedLayerBounds.isNull()) return "scale (no box)";
            const auto corners = getRectPoints(s.selectedLayerBounds);
            // The drag starts at one of the four corners from getRectPoints and then moves to up
            // to five random positions, some of them just off the canvas.
            act([&] { s.onScaleGripDragStart(corners[size_t(pick(4))]); });
            for (int k = pick(6); k > 0; --k) act([&] { s.onScaleGripDragUpdate(position()); });
            act([&] { s.onScaleGripDragEnd(); });
            return "scale";
        }
        case 23: {
            // Codes run from 2 to 11. Codes 7 to 10 get data of the kind their branch sets up, and
            // the rest get an empty QVariant.
            const int code = 2 + pick(10);
            QVariant data;
            switch (code) {
                case 7:
                    data = QVariant::fromValue(chance(50) ? PaintingStyle::fill
                                                          : PaintingStyle::stroke);
                    break;
                case 8:
                    data = double(1 + pick(50));
                    break;
                case 9:
                    data = 1 + pick(2);
                    break;
                case 10: {
                    VTGradient g;
                    // The type is drawn from the first three values of VTGradientType.
                    g.type = VTGradientType(pick(3));
                    data = QVariant::fromValue(g);
                    break;
                }
                default:
                    break;
            }
            act([&] { s.handleUpperMenuItemClick(code, data); });
            return "menu " + std::to_string(code);
        }
        case 24:
            act([&] { s.clearCanvas(); });
            return "clear";
        case 25:
            // Flips the global snapping flag. This changes how later taps and drags place points.
            act([&] { s.setGridSnapping(!vtConfig().gridSnapping); });
            return "snapping";
        case 26:
            // Direction -1 is chosen 60 percent of the time.
            act([&] { s.onPointerScroll(position(), chance(60) ? -1 : 1); });
            return "scroll";
        case 27:
            act([&] { s.onPointerMoveWithButton(position()); });
            return "pan";
        case 28:
            act([&] { s.onGradientTypeChosen(VTGradientType(pick(3))); });
            return "gradient";
        default:
            if (chance(50)) {
                act([&] { s.onConfigClick(); });
                return "config";
            }
            // Continuous widths from 1 to 50, unlike the whole numbers of code 8, exercise the
            // slider's two-decimal rounding.
            act([&] { s.onStrokeWidthSlider(std::uniform_real_distribution<double>(1, 50)(rng)); });
            return "width slider";
    }
}

TEST_P(MonkeyTest, RandomEditingKeepsTheEditorSound) {
    // Unreadable shapes and missing files are reported on the diagnostic output thousands of
    // times here; keep the test log readable.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The guard puts the previous handler back on every exit, the early return after a failure
    // included.
    struct Restore {
        QtMessageHandler handler;
        ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};
    constexpr int kSteps = 2700;
    std::vector<std::string> trace;
    for (int i = 0; i < kSteps; ++i) {
        // The point and handle text is captured before each step so that a failure report can show
        // the state the failing step started from.
        const std::string before =
            describePoints(*state->points) + describeHandles(*state->handles);
        trace.push_back(step());
        // Invariants and a paint run after every step, so a failure is tied to the step that
        // caused it.
        expectEditorInvariants(*state);
        paint();
        // The run stops at the first failure, because later steps would build on a broken state
        // and bury the first report.
        if (HasFailure()) {
            std::ostringstream out;
            // Only the last 40 steps are listed. After step 100 the trace holds 101 entries, so
            // the report shows entries 61 to 100.
            const size_t from = trace.size() > 40 ? trace.size() - 40 : 0;
            for (size_t j = from; j < trace.size(); ++j)
                out << "  " << j << ": " << trace[j] << "\n";
            ADD_FAILURE() << "seed " << GetParam() << ", step " << i << "; last steps:\n"
                          << out.str() << "points before the last step:\n"
                          << before << "after:\n"
                          << describePoints(*state->points) << describeHandles(*state->handles)
                          << "snapping " << vtConfig().gridSnapping << " axis "
                          << state->symmetryAxis.toStdString();
            return;
        }
    }
}

// Seeds that ran into faults while this test was written; scenario tests pin each fault down.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest,
                         ::testing::Values(7u, 100u, 107u, 119u, 130u, 133u, 166u, 226u, 255u, 2024u));

}  // namespace
}  // namespace vtn::test
