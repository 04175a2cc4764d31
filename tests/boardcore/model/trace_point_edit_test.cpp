// Trace edits at a point: a pick prepares a preview of the trace under the
// cursor, each commit puts the edited preview in place of the source trace.
// The edit state refers to the source weakly: a commit after the source was
// taken out (and freed) answers 0 and touches nothing.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/outline_edit.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/trace_point_edit.h"

using namespace dova::boardcore;

namespace {

constexpr double catch_distance = 0.1;

const geo_point unit_square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<geo_point> points_of(const gbr_item& item) {
    const auto* poly = static_cast<const gbr_item_trace&>(item).shape.payload_as<shape_polygon>();
    if (!poly) return {};
    return {poly->points, poly->points + poly->count};
}

void expect_points(const std::vector<geo_point>& got, const std::vector<geo_point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
}

struct edit_run {
    item_list removed;
    item_list added;
    int32_t step(gbr_sublayer& s, int32_t type, geo_point p, outline_edit_state& record) {
        removed.clear();
        added.clear();
        return s.modify_trace_at_point(nullptr, p, catch_distance, type, record, removed, added);
    }
};

// A sub-layer holding the unit square as its one trace, and no edit begun.
class TraceEdit : public ::testing::Test {
protected:
    void SetUp() override {
        reset_trace_edit();
        s.add_polygon(polarity_dark, unit_square, 4);
    }
    gbr_sublayer s{"l", nullptr};
    outline_edit_state record;
    edit_run run;
};

}  // namespace

TEST(TraceEditAtPoint, PickThenCommitReplacesTheTraceAndMovesItLast) {
    struct row {
        const char* name;
        int32_t pick;
        geo_point at;
        geo_point place[2];  // the record's points the host moves (p[0], p[1])
        std::vector<geo_point> want;
    };
    const row rows[] = {
        {"add a vertex", 1, {0.5, 0}, {{0, 0}, {0.5, -0.2}}, {{0, 0}, {0.5, -0.2}, {1, 0}, {1, 1}, {0, 1}}},
        {"move a vertex", 3, {1, 1}, {{1, 0}, {1.5, 1.25}}, {{0, 0}, {1, 0}, {1.5, 1.25}, {0, 1}}},
        {"move an edge", 5, {0.5, 0}, {{0, -0.1}, {1, -0.1}}, {{0, -0.1}, {1, -0.1}, {1, 1}, {0, 1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        reset_trace_edit();
        gbr_dcode_table table;
        gbr_sublayer s("l", &table);
        s.add_polygon(polarity_dark, unit_square, 4);
        s.add_track_drawn(nullptr, 0, 0.01, {5, 5}, {6, 5});
        const item_ptr source = s.items[0];
        s.selected = {s.items[1].get()};
        outline_edit_state record;
        edit_run run;
        ASSERT_EQ(run.step(s, r.pick, r.at, record), 1);
        EXPECT_TRUE(s.selected.empty());
        EXPECT_EQ(s.items[0], source) << "a pick changes no list";
        EXPECT_TRUE(run.removed.empty() && run.added.empty());

        record.p[0] = r.place[0];
        record.p[1] = r.place[1];
        ASSERT_EQ(run.step(s, r.pick + 1, {0, 0}, record), 1);
        ASSERT_EQ(run.removed.size(), 1u);
        EXPECT_EQ(run.removed[0], source);
        ASSERT_EQ(run.added.size(), 1u);
        EXPECT_EQ(s.items.size(), 2u) << "one out, one in";
        EXPECT_EQ(s.items.back(), run.added[0]) << "the edited trace is drawn last";
        expect_points(points_of(*s.items.back()), r.want);
        expect_points(points_of(*source), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        EXPECT_EQ(run.added[0]->bounds.y1, std::min(0.0, r.want[1].y));
    }
}

TEST_F(TraceEdit, EdgeToArcCommitGivesAnArcPolygon) {
    ASSERT_EQ(run.step(s, 7, {0.5, 0}, record), 1);
    record.p[0] = {0.5, 0};       // centre
    record.p[1] = {180, 360};     // angles
    record.p[2] = {0, 0.5};       // diameter in y
    ASSERT_EQ(run.step(s, 8, {0, 0}, record), 1);
    const auto& edited = static_cast<const gbr_item_trace&>(*s.items.back());
    const auto* arcs = edited.shape.payload_as<shape_arc_polygon>();
    ASSERT_NE(arcs, nullptr);
    bool curved = false;
    for (int32_t i = 0; i < arcs->count; ++i) curved = curved || arcs->vertices[i].diameter > 0;
    EXPECT_TRUE(curved);
}

TEST_F(TraceEdit, RepeatedCommitsEditTheResultAgain) {
    ASSERT_EQ(run.step(s, 5, {0.5, 0}, record), 1);
    record.p[0] = {0, -0.1};
    record.p[1] = {1, -0.1};
    ASSERT_EQ(run.step(s, 6, {0, 0}, record), 1);
    const item_ptr first = run.added.at(0);
    record.p[0] = {0, -0.3};
    record.p[1] = {1, -0.3};
    ASSERT_EQ(run.step(s, 6, {0, 0}, record), 1);
    ASSERT_EQ(run.removed.size(), 1u);
    EXPECT_EQ(run.removed[0], first) << "the second pair takes out the first result";
    ASSERT_EQ(run.added.size(), 1u);
    EXPECT_NE(run.added[0], first);
    ASSERT_EQ(s.items.size(), 1u);
    expect_points(points_of(*s.items[0]), {{0, -0.3}, {1, -0.3}, {1, 1}, {0, 1}});
}

TEST_F(TraceEdit, CommitAnswersOnlyWhereTheSourceStillIs) {
    gbr_sublayer other("o", nullptr);
    other.add_polygon(polarity_dark, unit_square, 4);
    ASSERT_EQ(run.step(s, 1, {0.5, 0}, record), 1);
    record.p[1] = {0.5, -0.2};

    // Another sub-layer is offered the commit first: it answers 0 and the
    // preview is left for the right one.
    EXPECT_EQ(run.step(other, 2, {0, 0}, record), 0);
    EXPECT_EQ(other.items.size(), 1u);
    record.p[1] = {0.5, -0.4};
    ASSERT_EQ(run.step(s, 2, {0, 0}, record), 1);
    expect_points(points_of(*s.items[0]), {{0, 0}, {0.5, -0.4}, {1, 0}, {1, 1}, {0, 1}});

    // The committed trace taken out (an undo) while the history keeps it:
    // it is in no list here, so the next commit answers 0.
    s.selected = {s.items[0].get()};
    item_list history;
    s.extract_selected(nullptr, history);
    EXPECT_EQ(run.step(s, 2, {0, 0}, record), 0);
    EXPECT_TRUE(run.removed.empty() && run.added.empty());

    // Taken out and freed: the state's reference is gone, nothing is touched.
    s.add_items(history);
    history.clear();
    ASSERT_EQ(run.step(s, 1, {0.5, -0.4}, record), 1);
    s.selected = {s.items[0].get()};
    item_list freed;
    s.extract_selected(nullptr, freed);
    freed.clear();
    EXPECT_EQ(run.step(s, 2, {0, 0}, record), 0);
    EXPECT_TRUE(s.items.empty());
    EXPECT_TRUE(run.removed.empty() && run.added.empty());
}

TEST(TraceEditAtPoint, StepsThatAnswerZero) {
    gbr_dcode_table table;
    table.start(10, "C");
    table.add_circle(1, 0, 0, 1.0);
    table.commit();
    gbr_sublayer s("l", &table);
    s.add_polygon(polarity_dark, unit_square, 4);
    outline_edit_state record;
    edit_run run;

    reset_trace_edit();
    EXPECT_EQ(run.step(s, 2, {0.5, 0}, record), 0) << "a commit without a pick";
    EXPECT_EQ(run.step(s, 1, {5, 5}, record), 0) << "nothing under the point";
    EXPECT_EQ(run.step(s, 2, {5, 5}, record), 0);
    for (int32_t type : {0, 9, 10, -1}) {
        EXPECT_EQ(run.step(s, type, {0.5, 0}, record), 0) << type;
    }
    EXPECT_EQ(s.items.size(), 1u);
    EXPECT_EQ(trace_edit().preview, nullptr);

    gbr_sublayer flashes("f", &table);
    flashes.add_flash(10, polarity_dark, 0.5, 0, 0);
    EXPECT_EQ(run.step(flashes, 1, {0.5, 0}, record), 0) << "flashes are not edited";
}
