// The selection conversion (ops -3001, -2002, -2001, -10) through the flat
// shell with the built polycalc: what each mode makes of the selection, the
// one step it records, and the layer rebuild; the merged outline's area
// against Shapely's union of the same random shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/progress_stop.h"
#include "edit_check.h"
#include "model/gbr_item_flash.h"
#include "net_objects_fixture.h"
#include "process/process.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

void convert(void* work, int32_t op, int32_t index = 0) {
    EXPECT_EQ(_d_select_netobj_s(work, index, nullptr, op, nullptr, 0, 0, 0, 0), 0);
}

// The area the layer's traces cover, dark minus clear [sq in].
double trace_area(const gbr_layer& l) {
    double a = 0;
    for (const auto& sub : l.sublayers)
        for (const item_ptr& item : sub->items) {
            const auto* t = dynamic_cast<const gbr_item_trace*>(item.get());
            if (!t) continue;
            a += (t->polarity == polarity_dark ? 1 : -1) * t->shape.get_area();
        }
    return a;
}

// The (op, item count) of the current step's op-1 and op-2 changes.
std::vector<std::pair<int32_t, size_t>> item_changes(pcb_work& w) {
    std::vector<std::pair<int32_t, size_t>> out;
    if (edit_step* s = w.history.current_step())
        for (const edit_change& c : s->changes)
            if (c.op == edit_op_taken_out || c.op == edit_op_added) out.emplace_back(c.op, c.items.size());
    return out;
}

class Conversion : public net_objects_test {
protected:
    gbr_layer& plain() { return *w().layers[2]; }
};

TEST_F(Conversion, RectanglesBecomeFlashesOfNewAperturesAndUndoBringsThemBack) {
    add_rect(plain(), {0, 0, 0.2, 0.1});
    add_rect(plain(), {1, 1, 1.1, 1.4});
    plain().select_all();
    Tbase_shapeEx before;
    plain().get_outline(before);
    const size_t steps = w().history.step_count();

    convert(doc.handle, -3001);
    EXPECT_EQ(w().history.step_count(), steps + 1);
    EXPECT_EQ(item_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{1, 2}, {2, 2}}));
    ASSERT_EQ(item_count(plain()), 2);
    std::vector<std::pair<int32_t, geo_point>> flashes;
    for (const item_ptr& item : plain().sublayers.front()->items) {
        const auto* f = dynamic_cast<const gbr_item_flash*>(item.get());
        ASSERT_NE(f, nullptr);
        flashes.emplace_back(f->dcode_number, f->pos);
    }
    std::sort(flashes.begin(), flashes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(flashes[0].first, 1001);
    EXPECT_EQ(flashes[1].first, 1002);
    const geo_point centres[] = {{0.1, 0.05}, {1.05, 1.2}};
    for (const geo_point c : centres)
        EXPECT_TRUE(std::any_of(flashes.begin(), flashes.end(), [&](const auto& f) {
            return std::fabs(f.second.x - c.x) < 1e-6 && std::fabs(f.second.y - c.y) < 1e-6;
        })) << c.x << "," << c.y;

    ASSERT_TRUE(w().history.undo(nullptr));
    Tbase_shapeEx after;
    plain().get_outline(after);
    EXPECT_TRUE(after.equals(before));
    EXPECT_EQ(plain().dcode_table->apertures().find(1001), nullptr) << "the new apertures go with the step";
}

TEST_F(Conversion, ContoursResolveClearItemsAndKeepPlainShapes) {
    add_rect(plain(), {0, 0, 1, 1});
    add_rect(plain(), {0.5, -0.5, 1.5, 0.5}, polarity_clear);
    plain().select_all();
    convert(doc.handle, -2002);
    EXPECT_NEAR(trace_area(plain()), 0.75, 1e-6) << "the dark square less the corner the clear one covers";
    for (const auto& sub : plain().sublayers)
        for (const item_ptr& item : sub->items) EXPECT_EQ(item->polarity, polarity_dark);

    host_document d;
    gbr_layer& l = new_layer(*d, "plain");
    add_rect(l, {0, 0, 1, 1});
    add_rect(l, {3, 0, 3.2, 0.2});
    l.select_all();
    convert(d.handle, -2002);
    EXPECT_EQ(item_count(l), 2) << "no clear item: the items' own shapes";
    EXPECT_NEAR(trace_area(l), 1.04, 1e-6);
}

// 200 items go through one union, 201 through the region building of a
// temporary layer; the 201st lies inside the others, so both outlines
// cover the same area.
TEST_F(Conversion, OutlineOfTwoHundredAndTwoHundredOneItemsAgree) {
    std::vector<double> areas;
    std::vector<geo_rect> boxes;
    for (const int count : {200, 201}) {
        SCOPED_TRACE(count);
        host_document d;
        gbr_layer& l = new_layer(*d, "plain");
        for (int i = 0; i < 200; ++i) {
            const double x = (i % 20) * 0.15, y = (i / 20) * 0.15;
            add_rect(l, {x, y, x + 0.2, y + 0.1});  // overlapping in x
        }
        if (count == 201) add_rect(l, {0.01, 0.01, 0.05, 0.05});
        l.select_all();
        convert(d.handle, -2001);
        EXPECT_EQ(item_changes(*d), (std::vector<std::pair<int32_t, size_t>>{{1, static_cast<size_t>(count)}, {2, 10}}))
            << "ten merged rows";
        areas.push_back(trace_area(l));
        boxes.push_back(l.get_bounds());
    }
    EXPECT_NEAR(areas[0], areas[1], 1e-9);
    EXPECT_NEAR(areas[0], 10 * (19 * 0.15 + 0.2) * 0.1, 1e-6);
    EXPECT_NEAR(boxes[0].x2, boxes[1].x2, 1e-9);
}

TEST_F(Conversion, TwoActiveLayersGiveOneStepWithTheirOwnChanges) {
    gbr_layer& second = new_layer(w(), "second");
    add_rect(plain(), {0, 0, 1, 1});
    add_rect(second, {0, 0, 1, 1});
    add_rect(second, {2, 0, 3, 1});
    plain().select_all();
    second.select_all();
    gbr_layer& hidden = new_layer(w(), "hidden");
    add_rect(hidden, {0, 0, 1, 1});
    hidden.select_all();
    hidden.visible = 0;
    const size_t steps = w().history.step_count();
    convert(doc.handle, -2002);
    EXPECT_EQ(w().history.step_count(), steps + 1);
    EXPECT_EQ(item_changes(w()), (std::vector<std::pair<int32_t, size_t>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(selected_count(hidden), 1) << "a hidden layer keeps its selection";

    // Nothing selected: an empty step all the same.
    convert(doc.handle, -2001);
    EXPECT_EQ(w().history.step_count(), steps + 2);
    EXPECT_TRUE(item_changes(w()).empty());
}

TEST_F(Conversion, LayerRebuildTouchesLayerZeroOnlyForIndexZero) {
    for (const int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        host_document d;
        new_layer(*d, "plain");
        for (gbr_layer* l : {d->layers[0].get(), d->layers[1].get()}) {
            add_rect(*l, {0, 0, 1, 1});
            add_rect(*l, {0.5, 0, 1.5, 1});
        }
        d->history.begin_step();
        const std::vector<gbr_item*> zero_before = [&] {
            std::vector<gbr_item*> v;
            d->layers[0]->collect_items(v);
            return v;
        }();
        convert(d.handle, -10, index);
        EXPECT_EQ(d->history.step_count(), 0u);
        gbr_layer& rebuilt = *d->layers[static_cast<size_t>(index)];
        EXPECT_EQ(item_count(rebuilt), 1) << "the two rectangles merged";
        EXPECT_NEAR(rebuilt.get_bounds().x2, 1.5, 1e-6);
        if (index == 1) {
            std::vector<gbr_item*> zero_after;
            d->layers[0]->collect_items(zero_after);
            EXPECT_EQ(zero_after, zero_before) << "layer 0 left alone";
        } else {
            EXPECT_NE(dynamic_cast<const gbr_item_trace*>(rebuilt.sublayers.front()->items[0].get()), nullptr);
        }
    }
    // An index past the list: nothing.
    const int32_t layers = w().layer_count();
    convert(doc.handle, -10, 99);
    EXPECT_EQ(w().layer_count(), layers);
}

// The host's progress callback of the stop tests: every percentage it is
// shown, and a stop answered from stop_from on.
std::vector<int32_t> shown;
int32_t stop_from = 101;
int32_t host_progress(int32_t percent) {
    shown.push_back(percent);
    return percent >= stop_from ? boardcore_progress_stop : boardcore_progress_go_on;
}

void convert_reporting(void* work, int32_t op, int32_t index = 0) {
    boardcore_progress_fn fn = host_progress;
    EXPECT_EQ(_d_select_netobj_s(work, index, &fn, op, nullptr, 0, 0, 0, 0), 0);
}

// lines x lines overlapping rectangles, one net of many holes, with a clear
// square over a corner: a union and a polarity resolution long enough for
// polycalc to report between its steps.
void add_hatch(gbr_layer& l, int lines) {
    constexpr double pitch = 0.04, width = 0.008;
    for (int i = 0; i < lines; ++i) {
        const double a = i * pitch;
        add_rect(l, {0, a, lines * pitch, a + width});
        add_rect(l, {a, 0, a + width, lines * pitch});
    }
    add_rect(l, {0, 0, 0.1, 0.1}, polarity_clear);
}

bool non_decreasing(const std::vector<int32_t>& v) { return std::is_sorted(v.begin(), v.end()); }

struct stop_case {
    const char* name;
    int32_t op;
    int32_t index;
    int32_t stop_from;  // in the second layer's half for the two-layer conversions
};
const stop_case stop_cases[] = {
    {"apertures", -3001, 0, 60},
    {"contours", -2002, 0, 60},
    {"outline through regions", -2001, 0, 60},
    {"layer rebuild", -10, 3, 30},
};

// A conversion the host stops leaves the board, its aperture tables, its
// history and its modified mark as they were, even when the first of two
// layers had been converted whole; run again without a stop it converts.
TEST(ConversionStop, AStoppedConversionLeavesTheDocumentAsItWas) {
    for (const stop_case& c : stop_cases) {
        SCOPED_TRACE(c.name);
        host_document d;
        for (const char* name : {"first", "second"}) {
            gbr_layer& l = new_layer(*d, name);
            add_hatch(l, 150);
            l.select_all();
        }
        d->history.begin_step();
        d->history.begin_step();
        ASSERT_TRUE(d->history.undo(nullptr));
        d->modified = 0;
        const std::string before = project_bytes(*d);
        ASSERT_FALSE(before.empty());
        const int32_t apertures = d->layers[2]->dcode_table->apertures().size();

        shown.clear();
        stop_from = c.stop_from;
        convert_reporting(d.handle, c.op, c.index);
        ASSERT_FALSE(shown.empty());
        EXPECT_GE(shown.back(), c.stop_from) << "the conversion must have been stopped";
        EXPECT_LT(shown.back(), 100);
        EXPECT_TRUE(non_decreasing(shown));
        EXPECT_TRUE(project_bytes(*d) == before) << "the stopped conversion changed the board";
        EXPECT_EQ(d->layers[2]->dcode_table->apertures().size(), apertures);
        EXPECT_EQ(d->history.step_count(), 2u);
        EXPECT_EQ(d->history.index(), 0) << "the step to redo is kept";
        EXPECT_EQ(d->modified, 0);

        shown.clear();
        stop_from = 101;
        convert_reporting(d.handle, c.op, c.index);
        EXPECT_TRUE(project_bytes(*d) != before) << "the stop was the conversion's own";
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(non_decreasing(shown));
        EXPECT_EQ(shown.back(), 100);
    }
}

// The merged outline of seeded random shapes against Shapely's union area;
// the worst relative difference over the seeds.
double worst_difference_from_shapely(bool with_round_shapes) {
    const char* script =
        "import sys\n"
        "from shapely.geometry import Point, LineString, box\n"
        "from shapely.ops import unary_union\n"
        "shapes = []\n"
        "for line in open(sys.argv[1]):\n"
        "    w = line.split()\n"
        "    v = [float(x) for x in w[1:]]\n"
        "    if w[0] == 'r': shapes.append(box(v[0], v[1], v[2], v[3]))\n"
        "    if w[0] == 'c': shapes.append(Point(v[0], v[1]).buffer(v[2], 4096))\n"
        "    if w[0] == 't': shapes.append(LineString([(v[0], v[1]), (v[2], v[3])]).buffer(v[4], 4096))\n"
        "print(repr(unary_union(shapes).area))\n";
    double worst = 0;
    for (const unsigned seed : {7u, 99u, 1234u}) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> at(0.0, 2.0), size(0.05, 0.4);
        // On polycalc's grid, so that both sides see the same shapes [in].
        const auto grid = [](double v) { return std::round(v * 1e5) / 1e5; };
        host_document d;
        gbr_layer& l = new_layer(*d, "plain");
        std::ostringstream shapes;
        shapes.precision(17);
        for (int i = 0; i < 30; ++i) {
            const double x = grid(at(random)), y = grid(at(random)), s = grid(size(random));
            gbr_sublayer& sub = l.first_sublayer();
            switch (with_round_shapes ? i % 3 : 0) {
            case 0:
                add_rect(l, {x, y, x + s, y + s / 2});
                shapes << "r " << x << ' ' << y << ' ' << x + s << ' ' << y + s / 2 << '\n';
                break;
            case 1:
                sub.add_flash(l.dcode_table->find_or_make_round(s)->number(), polarity_dark, x, y, 0);
                shapes << "c " << x << ' ' << y << ' ' << s / 2 << '\n';
                break;
            default: {
                const double w = grid(s / 4);
                sub.add_line(l.dcode_table->find_or_make_round(w)->number(), polarity_dark, {x, y}, {x + s, y + s / 3});
                shapes << "t " << x << ' ' << y << ' ' << x + s << ' ' << y + s / 3 << ' ' << w / 2 << '\n';
            }
            }
        }
        l.select_all();
        convert(d.handle, -2001);
        const double ours = trace_area(l);

        const std::string path = testing::TempDir() + "outline_shapes_" + std::to_string(with_round_shapes) + "_" +
                                 std::to_string(seed) + ".txt";
        {
            std::ofstream(path) << shapes.str();
        }
        dova::platform::process_options options;
        options.capture_output = true;
        const auto answer = dova::platform::run_program("/usr/bin/python3", {"-c", script, path}, options);
        std::filesystem::remove(path);
        EXPECT_EQ(answer.exit_code, 0) << answer.output;
        const double theirs = std::stod(answer.output);
        const double difference = std::fabs(ours / theirs - 1.0);
        if (difference > 1e-6) std::cout << "seed " << seed << ": ours " << ours << ", Shapely " << theirs << '\n';
        worst = std::max(worst, difference);
    }
    return worst;
}

TEST(ConversionShapely, RectanglesOutlineAreaIsShapelysUnionArea) {
    EXPECT_LE(worst_difference_from_shapely(false), 1e-6);
}

// polycalc hands the merged outline's round edges back as chords, which
// cut a little off every circle and track end: about 4e-5 of the area
// here, short of 1e-6.
TEST(ConversionShapely, RoundShapesOutlineAreaIsShapelysWithinTheChords) {
    const double worst = worst_difference_from_shapely(true);
    std::cout << "worst relative difference with circles and tracks: " << worst << '\n';
    EXPECT_LE(worst, 1e-4);
}

}  // namespace
