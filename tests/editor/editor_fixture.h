#pragma once
// The editor on an 800 x 600 canvas with a scripted host, plus the invariant check that every
// scenario ends with.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "landing_page_state.h"
#include "scripted_host.h"

namespace vtn::test {

// The rules the editor keeps after every operation: the selected layer shares its lists with
// the state, firstPointId names the first point, a closing point copies the first point, every
// handle record belongs to a listed point and sits at that point's stored handle offset.
void expectEditorInvariants(const LandingPageState& state);

// One line per point: "id type (x,y) L(..) R(..) flags", for whole-path comparisons.
std::string describePoints(const PointList& points);
// Handle records as "id side (x,y)", sorted: their order in the list carries no meaning.
std::string describeHandles(const HandleList& handles);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DrawPointRef point(int i) const { return state->points->at(size_t(i)); }
    size_t pointCount() const { return state->points->size(); }
    void click(double x, double y) { state->onCanvasTap(QPointF(x, y)); }
    void clickAll(const std::vector<QPointF>& positions);
    void press(EditorKey key) { state->onKeyEvent(key, KeyEventType::Press); }
    void release(EditorKey key) { state->onKeyEvent(key, KeyEventType::Release); }
    void key(EditorKey k) {
        press(k);
        release(k);
    }
    // A full drag of the grip of point i by `delta`, in `steps` equal updates.
    void dragPoint(int i, QPointF delta, int steps = 1);
    void dragHandle(const HandlePointRef& handle, QPointF delta);
    HandlePointRef handleWithId(const QString& id) const;
    std::string pathText() const { return describePoints(*state->points); }
    std::string handlesText() const { return describeHandles(*state->handles); }

    ScriptedHost host;
    std::unique_ptr<LandingPageState> state;
    int changedCount = 0;
};

}  // namespace vtn::test
