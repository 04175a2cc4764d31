// The clearance check against an independent answer: seeded random layers of
// round pads, tracks and rectangles written as Gerber, read through the
// Gerber reader and checked; Shapely groups the same shapes and measures
// every pair of groups (tests/boardcore/document/shapely_clearance.py). And
// the copper layers of a real board at 0.15 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "model/gbr_item_trace.h"
#include "process/process.h"
#include "test_support.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t gerber_type = 1;

// A shape is its core points grown by r: a disc around one point, a rounded stroke around a
// segment, or four corners with r at 0 for a sharp-edged rectangle. How many points there are
// depends on kind, and off_outline indexes them without checking.
struct core_shape {
    enum kind_t { circle, track, rect } kind;
    double r;  // growth of the core [in]
    std::vector<geo_point> points;  // centre; segment ends; rectangle corners
};

// Projects p onto the line through a and b and clamps the foot to the segment. With a = (0,0), b =
// (2,0) and p = (5,4), t is 10 / 4 = 2.5, clamped to 1, so the distance is hypot(3, 4) = 5. A
// zero-length segment takes t = 0, which avoids dividing by zero.
double segment_distance(geo_point p, geo_point a, geo_point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far the point lies from the shape's outline [in].
double off_outline(const core_shape& s, geo_point p) {
    switch (s.kind) {
    // The absolute value makes a point inside the shape count as off the outline as well, so only
    // points on the edge come out near 0.
    case core_shape::circle: return std::fabs(std::hypot(p.x - s.points[0].x, p.y - s.points[0].y) - s.r);
    case core_shape::track: return std::fabs(segment_distance(p, s.points[0], s.points[1]) - s.r);
    case core_shape::rect: {
        double d = 1e9;
        // The modulo closes the ring: the last edge runs from corner 3 back to corner 0.
        for (size_t i = 0; i < 4; ++i) d = std::min(d, segment_distance(p, s.points[i], s.points[(i + 1) % 4]));
        return d;
    }
    }
    return 1e9;
}

std::string gerber_number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(std::llround(v * 1e6)));
    return b;
}

// Seeded shapes on a 1 in square, written as Gerber (2.6 inch), and the
// same shapes for Shapely with the values the file holds.
std::vector<core_shape> write_random_layer(uint32_t seed, int count, const std::filesystem::path& gerber,
                                           std::ostringstream& rows) {
    // The standard fixes the sequence of mt19937 but not how a distribution maps it, so a seed
    // repeats its layer only with the same standard library. Adding or reordering a draw changes
    // every shape after it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> place(0.0, 1.0), unit(0.0, 1.0);
    // Rounds before use, so that the shapes kept for comparison equal what the file can hold.
    // Unrounded values could differ from the file by up to half a millionth, too close to the 1e-6
    // tolerances of the test.
    const auto q = [](double v) { return std::round(v * 1e6) / 1e6; };
    std::ofstream out(gerber, std::ios::binary);
    out << "%FSLAX26Y26*%\n%MOIN*%\n";
    std::vector<core_shape> shapes;
    // Aperture definitions go straight to the file while the drawing commands collect here, so
    // that every aperture is defined before the first one is used.
    std::ostringstream body;
    for (int i = 0; i < count; ++i) {
        // Each shape has an aperture of its own, numbered from 10 because Gerber keeps the lower D
        // codes for operations.
        const int32_t d = 10 + i;
        const double x = q(place(rng)), y = q(place(rng)), pick = unit(rng);
        if (pick < 0.4) {
            const double dia = q(0.01 + 0.03 * unit(rng));
            // Sizes stay below 0.1 with six decimals, so they have at most five significant digits
            // and the stream's default of six prints them in full.
            out << "%ADD" << d << "C," << dia << "*%\n";
            body << "D" << d << "*\nX" << gerber_number(x) << "Y" << gerber_number(y) << "D03*\n";
            shapes.push_back({core_shape::circle, dia / 2, {{x, y}}});
        } else if (pick < 0.7) {
            const double w = q(0.005 + 0.015 * unit(rng));
            // The far end lies at most 0.05 in from the start on each axis. The stroke is drawn
            // with a round aperture, which gives it the round ends that segment_distance minus r
            // describes.
            const double x2 = q(x + 0.1 * (unit(rng) - 0.5)), y2 = q(y + 0.1 * (unit(rng) - 0.5));
            out << "%ADD" << d << "C," << w << "*%\n";
            body << "D" << d << "*\nX" << gerber_number(x) << "Y" << gerber_number(y) << "D02*\nX"
                 << gerber_number(x2) << "Y" << gerber_number(y2) << "D01*\n";
            shapes.push_back({core_shape::track, w / 2, {{x, y}, {x2, y2}}});
        } else {
            const double w = q(0.01 + 0.04 * unit(rng)), h = q(0.01 + 0.04 * unit(rng));
            out << "%ADD" << d << "R," << w << "X" << h << "*%\n";
            body << "D" << d << "*\nX" << gerber_number(x) << "Y" << gerber_number(y) << "D03*\n";
            shapes.push_back({core_shape::rect, 0.0,
                              {{x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x + w / 2, y + h / 2}, {x - w / 2, y + h / 2}}});
        }
        const core_shape& s = shapes.back();
        // Seventeen significant digits let each double survive the trip through text unchanged.
        rows.precision(17);
        rows << (s.kind == core_shape::circle ? "circle " : s.kind == core_shape::track ? "track " : "polygon ") << s.r;
        for (const geo_point& p : s.points) rows << ' ' << p.x << ' ' << p.y;
        rows << '\n';
    }
    out.precision(6);
    out << body.str() << "M02*\n";
    return shapes;
}

struct marker {
    geo_point a, b;
    double length() const { return std::hypot(b.x - a.x, b.y - a.y); }
};

// Clearing at each matching layer leaves the markers of the last "safecheck" layer only, still in
// inches.
std::vector<marker> markers_of(const pcb_work& w) {
    std::vector<marker> out;
    for (const layer_ptr& l : w.layers) {
        if (l->name != "safecheck") continue;
        out.clear();
        for (const auto& sub : l->sublayers)
            for (const item_ptr& item : sub->items)
                if (const auto* t = dynamic_cast<const gbr_item_trace*>(item.get()))
                    if (const auto* s = t->shape.payload_as<shape_track>()) out.push_back({{s->x1, s->y1}, {s->x2, s->y2}});
    }
    return out;
}

TEST(ClearanceShapely, RandomLayersGiveThePairsShapelyFinds) {
    constexpr double gap = 0.01;
    int compared = 0;
    for (const uint32_t seed : {20261215u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        const auto folder = dova::test::make_test_folder();
        std::ostringstream rows;
        rows << "gap " << gap << "\n";
        const auto gerber = folder.path() / "random.gbr";
        const std::vector<core_shape> shapes = write_random_layer(seed, 160, gerber, rows);
        const auto list = folder.path() / "shapes.txt";
        // The temporary stream is closed at the end of this statement, so the list is on disk
        // before the script starts.
        std::ofstream(list) << rows.str();

        dova::platform::process_options options;
        options.capture_output = true;
        const auto run =
            dova::platform::run_program("/usr/bin/python3", {SHAPELY_CLEARANCE_SCRIPT, list.string()}, options);
        ASSERT_TRUE(run.started && run.exit_code == 0) << run.output;
        std::vector<int> group(shapes.size(), -1);
        std::map<std::pair<int, int>, double> pairs, skipped;
        std::istringstream theirs(run.output);
        for (std::string word; theirs >> word;) {
            // The output is read as words: "group i g" puts shape i in group g, and other words
            // are followed by two groups and a distance. "pair" entries must be found by the
            // check; the rest land in skipped, where a finding is allowed but not demanded.
            if (word == "group") {
                int i = 0, g = 0;
                theirs >> i >> g;
                group.at(static_cast<size_t>(i)) = g;
            } else {
                int a = 0, b = 0;
                double d = 0;
                theirs >> a >> b >> d;
                (word == "pair" ? pairs : skipped)[{a, b}] = d;
            }
        }

        auto w = pcb_work::init_detached();
        const std::u16string path = gerber.u16string();
        ASSERT_EQ(w->read_file(path.c_str(), nullptr, gerber_type, nullptr), 1);
        const int32_t index = w->layer_count() - 1;
        // One item per shape shows that the reader neither dropped, merged nor split any before
        // the results are compared.
        ASSERT_EQ(w->layer(index)->item_count(), static_cast<int32_t>(shapes.size()));
        ASSERT_EQ(w->check_clearance(index, nullptr, gap), 1);

        // Each marker end lies on a shape's outline: its group names it.
        const auto group_at = [&](geo_point p) {
            size_t best = 0;
            double nearest = 1e9;
            for (size_t i = 0; i < shapes.size(); ++i)
                if (const double d = off_outline(shapes[i], p); d < nearest) nearest = d, best = i;
            EXPECT_LT(nearest, 1e-6) << "a marker end off every outline";
            return group[best];
        };
        // Keys hold the smaller group first, so a marker from group 5 to 2 and one from 2 to 5
        // both become {2, 5} and the second emplace fails. The lookups below rely on the script
        // printing its groups in that order too.
        std::map<std::pair<int, int>, double> ours;
        for (const marker& m : markers_of(*w)) {
            const int a = group_at(m.a), b = group_at(m.b);
            EXPECT_NE(a, b) << "a group paired with itself";
            EXPECT_TRUE(ours.emplace(std::pair{std::min(a, b), std::max(a, b)}, m.length()).second)
                << "a pair reported twice";
        }
        for (const auto& [key, d] : pairs) {
            const auto it = ours.find(key);
            EXPECT_TRUE(it != ours.end()) << "missed: groups " << key.first << ", " << key.second << " at " << d;
            if (it != ours.end()) {
                EXPECT_NEAR(it->second, d, 1e-6);
            }
            ++compared;
        }
        for (const auto& [key, d] : ours)
            EXPECT_TRUE(pairs.count(key) || skipped.count(key))
                << "not a pair: groups " << key.first << ", " << key.second << " at " << d;
    }
    // Summed over the three seeds, this keeps the test from passing on layers with hardly a close
    // pair.
    EXPECT_GT(compared, 30);
}

TEST(ClearanceShapely, RealCopperLayersAtAFineGap) {
    constexpr double gap = 0.15 / 25.4;
    const auto board = dova::test::fixture("gerber/boards/clockblock");
    for (const char* name : {"clockblock-F_Cu.gbr", "clockblock-B_Cu.gbr"}) {
        SCOPED_TRACE(name);
        auto w = pcb_work::init_detached();
        const std::u16string path = (board / name).u16string();
        ASSERT_EQ(w->read_file(path.c_str(), nullptr, gerber_type, nullptr), 1);
        const int32_t index = w->layer_count() - 1;
        // Started after the file is read, so the printed time covers the check alone. The time and
        // the number of findings are reported, not asserted; only the marker lengths are tested.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(w->check_clearance(index, nullptr, gap), 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<marker> found = markers_of(*w);
        for (const marker& m : found) EXPECT_LE(m.length(), gap + 1e-9);
        std::printf("%s: %d items, %zu findings at 0.15 mm in %.3f s\n", name, w->layer(index)->item_count(),
                    found.size(), seconds);
    }
}

}  // namespace
