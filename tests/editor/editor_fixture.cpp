/*
 * Shared test scaffolding: text renderings of points and handle records for whole-string
 * comparisons, an invariant check run after every test, and the fixture's setup, teardown and
 * gesture helpers. SetUp installs an 800 x 600 project configuration before building and
 * initialising the state on the scripted host, and counts changed signals. TearDown runs the
 * invariant check on the final state, then requires every scripted confirm answer to have been
 * used. The drag helpers send a start, the updates and an end, in that order, to the same point or
 * handle.
 */
#include "editor_fixture.h"

#include <QSet>
#include <algorithm>
#include <sstream>

#include "configuration.h"
#include "random_ids.h"

namespace vtn::test {

namespace {

// Absent offsets print as "-". Otherwise the stream's default formatting is used, so 280.0 prints
// as 280, giving "(280,250)".
std::string text(const std::optional<QPointF>& p) {
    if (!p) return "-";
    std::ostringstream out;
    out << "(" << p->x() << "," << p->y() << ")";
    return out.str();
}

// Any type other than HANDLE or CLOSE is shown as NORMAL.
const char* typeName(PointType t) {
    return t == PointType::HANDLE ? "HANDLE" : t == PointType::CLOSE ? "CLOSE" : "NORMAL";
}

}  // namespace

std::string describePoints(const PointList& points) {
    std::ostringstream out;
    for (const auto& p : points) {
        out << p->id << " " << typeName(p->pointType) << " " << text(p->offset);
        // A closing point's own handle fields are never drawn: the path uses the first point's.
        if (p->pointType != PointType::CLOSE)
            out << " L" << text(p->leftHandle) << " R" << text(p->rightHandle)
                << (p->hasHandles ? " h" : "");
        // The end-point flag is printed for every type, closing points included.
        out << (p->isEndPoint ? " e" : "") << "\n";
    }
    return out.str();
}

std::string describeHandles(const HandleList& handles) {
    std::vector<std::string> lines;
    for (const auto& h : handles)
        lines.push_back(h->id.toStdString() + (h->side == HandleSide::LEFT ? " L " : " R ") +
                        text(h->offset));
    // Sorting makes the text independent of list order. Ids lead each line, so "102_L" sorts
    // before "102_R".
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

void expectEditorInvariants(const LandingPageState& s) {
    SCOPED_TRACE("editor invariants");
    // The selected layer: exactly one, sharing its very lists with the state.
    const auto selected = std::count_if(s.layers.begin(), s.layers.end(), [&](const LayerRef& l) {
        return l->id == s.selectedLayerId;
    });
    // An ASSERT here leaves the whole check, because selectedLayer() below relies on exactly one
    // match.
    ASSERT_EQ(selected, 1) << "the selected layer must exist once";
    const LayerRef layer = s.selectedLayer();
    // Compares the list objects themselves, so a layer holding an equal but separate copy still
    // fails.
    EXPECT_EQ(layer->points, s.points) << "points list is not shared with the selected layer";
    EXPECT_EQ(layer->handles, s.handles) << "handle list is not shared with the selected layer";
    for (const auto& other : s.layers) {
        if (other == layer) continue;
        EXPECT_NE(other->points, s.points) << "an unselected layer shares the current points";
        EXPECT_NE(other->handles, s.handles);
    }

    const PointList& pts = *s.points;
    // An empty path requires firstPointId 0.
    EXPECT_EQ(s.firstPointId, pts.empty() ? 0 : pts.front()->id);
    if (!pts.empty()) {
        EXPECT_TRUE(pts.front()->isEndPoint) << "the first point must carry isEndPoint";
        // Stops before the last point, which is checked separately below.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            EXPECT_NE(pts[i]->pointType, PointType::CLOSE) << "only the last point may close";
        const DrawPoint& last = *pts.back();
        if (last.pointType == PointType::CLOSE) {
            EXPECT_EQ(last.id, pts.front()->id) << "closing point must copy the first point";
            EXPECT_EQ(last.offset, pts.front()->offset) << "closing point must follow the first";
            EXPECT_TRUE(last.isEndPoint);
        }
    }
    for (const auto& p : pts)
        EXPECT_EQ(p->leftHandle.has_value(), p->rightHandle.has_value()) << "handles come in pairs";
    // Points are found by id (handles, undo records): only the closing copy repeats one.
    QSet<qint64> pointIds;
    // The closing copy is skipped because the check above requires it to repeat the first point's
    // id.
    for (const auto& p : pts) {
        if (p->pointType == PointType::CLOSE) continue;
        EXPECT_FALSE(pointIds.contains(p->id)) << "two points with id " << p->id;
        pointIds.insert(p->id);
    }

    QSet<QString> handleIds;
    for (const auto& h : *s.handles) {
        // A handle without a point ends the check, since the lines below dereference it.
        ASSERT_TRUE(h->point) << h->id.toStdString();
        EXPECT_FALSE(handleIds.contains(h->id)) << "two records for handle " << h->id.toStdString();
        handleIds.insert(h->id);
        // The closing copy follows the first point; a grip of its own would drag a stale copy.
        EXPECT_NE(h->point->pointType, PointType::CLOSE)
            << "handle " << h->id.toStdString() << " belongs to a closing point";
        EXPECT_TRUE(std::any_of(pts.begin(), pts.end(),
                                [&](const DrawPointRef& p) { return p == h->point; }))
            << "handle " << h->id.toStdString() << " belongs to no listed point";
        // Picks the stored offset for the record's side: a left record must match leftHandle, a
        // right one rightHandle.
        const auto& stored =
            h->side == HandleSide::LEFT ? h->point->leftHandle : h->point->rightHandle;
        EXPECT_EQ(h->offset, stored) << "handle " << h->id.toStdString() << " is off its point";
        // Ids are the point id plus "_L" or "_R"; point 102 gives "102_L".
        EXPECT_EQ(h->id,
                  QString::number(h->point->id) + (h->side == HandleSide::LEFT ? "_L" : "_R"));
    }

    if (s.selectedPoint) {
        EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [&](const DrawPointRef& p) {
            return p == s.selectedPoint;
        })) << "the selected point is not in the path";
    }
    EXPECT_LE(s.undoQueue.size(), size_t(LandingPageState::kUndoLimit));
    // The area must cover the whole canvas only when no mirror is active.
    if (!s.isSymmetric()) {
        EXPECT_EQ(s.drawingArea, s.wholeCanvas());
    }
}

void EditorTest::SetUp() {
    seedRandomSource(20240611);
    // vtConfig() is global, so it is replaced before the state is built. Its 800 x 600 size is the
    // canvas that the alignment and generated-code tests measure against.
    vtConfig() = VTConfig(QStringLiteral("TestProject123"), QSizeF(800, 600));
    state = std::make_unique<LandingPageState>(host);
    state->initState();
    // changedCount lets tests check that an operation emitted no change.
    QObject::connect(state.get(), &LandingPageState::changed, [this] { ++changedCount; });
}

void EditorTest::TearDown() {
    expectEditorInvariants(*state);
    // Each test must consume every confirm answer it scripts.
    EXPECT_TRUE(host.confirmAnswers.empty()) << "a scripted answer was never asked for";
}

void EditorTest::clickAll(const std::vector<QPointF>& positions) {
    for (const auto& p : positions) click(p.x(), p.y());
}

// The point is fetched once, and the same reference goes to start, each update and end. Delta is
// split evenly, so (40,40) in 2 steps gives two updates of (20,20).
void EditorTest::dragPoint(int i, QPointF delta, int steps) {
    DrawPointRef p = point(i);
    state->onPointGripDragStart(p);
    for (int k = 0; k < steps; ++k) state->onPointGripDragUpdate(p, delta / steps);
    state->onPointGripDragEnd(p);
}

void EditorTest::dragHandle(const HandlePointRef& handle, QPointF delta) {
    state->onHandleGripDragStart(handle);
    state->onHandleGripDragUpdate(handle, delta);
    state->onHandleGripDragEnd(handle);
}

// Linear search by id; returns null when no record matches.
HandlePointRef EditorTest::handleWithId(const QString& id) const {
    for (const auto& h : *state->handles)
        if (h->id == id) return h;
    return nullptr;
}

}  // namespace vtn::test
