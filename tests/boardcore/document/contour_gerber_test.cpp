// The first layer's outline as a Gerber file through the built polycalc:
// read back with our Gerber reader, drawn by gerbv against boardpaint's
// drawing of the pads where they should land, and the refusals that leave
// no file.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "board_pictures.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "geometry/plane.h"
#include "selection/contour_grid.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t gerber_type = 1;
constexpr double pitch = 0.1;
constexpr double read_tol = 1e-5;
const geo_point ref{0.5, 0.4};
// The measured grid is the regular one 2 % too large about ref.
constexpr double measured_scale = 1.02;

struct pad {
    geo_point centre;  // on the regular grid
    double w, h;       // a round pad has h = 0
};

// Pads on and beyond a 4 x 5 grid, in cells and outside them.
std::vector<pad> regular_pads() {
    std::vector<pad> out;
    for (int r = -1; r < 4; ++r)
        for (int c = -1; c < 5; ++c) {
            const geo_point at{ref.x + (c + 0.5) * pitch, ref.y + (r + 0.5) * pitch};
            out.push_back((r + c) % 2 ? pad{at, 0.04, 0.02} : pad{at, 0.03, 0});
        }
    return out;
}

geo_point measured(geo_point p) { return {ref.x + (p.x - ref.x) * measured_scale, ref.y + (p.y - ref.y) * measured_scale}; }

std::vector<geo_point> measured_grid() {
    std::vector<geo_point> out;
    for (int r = 3; r >= 0; --r)
        for (int c = 0; c < 5; ++c) out.push_back(measured({ref.x + c * pitch, ref.y + r * pitch}));
    return out;
}

void put_pads(gbr_layer& l, const std::vector<pad>& pads, bool measured_places) {
    for (const pad& p : pads) {
        const geo_point at = measured_places ? measured(p.centre) : p.centre;
        const int32_t number = p.h > 0 ? l.dcode_table->find_or_make_rect(p.w, p.h)->number()
                                       : l.dcode_table->find_or_make_round(p.w)->number();
        l.first_sublayer().add_flash(number, polarity_dark, at.x, at.y, 0.0);
    }
}

// A drawing document whose first layer holds the pads.
std::unique_ptr<pcb_work> pad_document(const std::vector<pad>& pads, bool measured_places) {
    auto w = std::make_unique<pcb_work>(canvas_px, canvas_px);
    w->add_layer("top", 11);
    put_pads(*w->layer(0), pads, measured_places);
    return w;
}

// Centre and size of every item of a file read back by our Gerber reader,
// sorted by place.
struct placed {
    geo_point c;
    double w, h;
};
std::vector<placed> read_back(const fs::path& file) {
    auto w = pcb_work::init_detached();
    const std::u16string path = file.u16string();
    EXPECT_EQ(w->read_file(path.c_str(), nullptr, gerber_type, nullptr), 1) << file;
    std::vector<placed> out;
    if (w->layers.empty()) return out;
    std::vector<gbr_item*> items;
    w->layers.back()->collect_items(items);
    for (const gbr_item* i : items)
        out.push_back({{(i->bounds.x1 + i->bounds.x2) / 2, (i->bounds.y1 + i->bounds.y2) / 2},
                       i->bounds.x2 - i->bounds.x1,
                       i->bounds.y2 - i->bounds.y1});
    return out;
}

void sort_by_place(std::vector<placed>& v) {
    std::sort(v.begin(), v.end(), [](const placed& a, const placed& b) {
        return std::lround(a.c.y * 1e4) != std::lround(b.c.y * 1e4) ? a.c.y < b.c.y : a.c.x < b.c.x;
    });
}

// The pads at their wanted centres, sizes unturned.
std::vector<placed> wanted(const std::vector<pad>& pads, double rot_deg, bool from_measured) {
    std::vector<placed> out;
    for (const pad& p : pads) {
        geo_point c = from_measured ? measured(p.centre) : p.centre;
        rotate_points(&c, 1, rot_deg);
        out.push_back({c, p.w, p.h > 0 ? p.h : p.w});
    }
    return out;
}

void expect_same_places(std::vector<placed> got, std::vector<placed> want) {
    sort_by_place(got);
    sort_by_place(want);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].c.x, want[i].c.x, read_tol);
        EXPECT_NEAR(got[i].c.y, want[i].c.y, read_tol);
        EXPECT_NEAR(got[i].w, want[i].w, read_tol) << "a shape was turned";
        EXPECT_NEAR(got[i].h, want[i].h, read_tol) << "a shape was turned";
    }
}

struct written {
    int32_t result;
    fs::path file;
};
written write(pcb_work& w, const fs::path& file, const std::vector<geo_point>& points, int32_t count, double pitch_in,
              double angle) {
    const gerber_record rec(file.string(), false, 2, 6);
    return {w.write_contour_gerber(&rec.params, points.empty() ? nullptr : points.data(), count, pitch_in, 0,
                                   plain_gerber_coords, angle),
            file};
}

TEST(ContourGerber, PlainAndStraightenedOutlinesReadBack) {
    const std::vector<pad> pads = regular_pads();
    auto w = pad_document(pads, false);
    const dova::platform::temp_folder folder;
    // Count 0 and angle 0: the outline unchanged. Angles off a quarter turn
    // turn the centres about the origin; each pad keeps its orientation.
    const struct {
        double angle, rot;
    } rows[] = {{0, 0}, {92, -2}, {170, 10}, {359, 1}, {-30, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.angle);
        const written out = write(*w, folder.path() / ("a" + std::to_string(row.rot) + ".gbr"), {}, 0, pitch, row.angle);
        ASSERT_EQ(out.result, contour_gerber_written);
        expect_same_places(read_back(out.file), wanted(pads, row.rot, false));
    }
    // The layer itself is never moved.
    std::vector<gbr_item*> items;
    w->layer(0)->collect_items(items);
    EXPECT_NEAR(items.front()->bounds.x1 + items.front()->bounds.x2, 2 * pads.front().centre.x, 1e-12);
}

TEST(ContourGerber, GridCorrectedPadsLandOnTheRegularGrid) {
    const std::vector<pad> pads = regular_pads();
    auto w = pad_document(pads, true);
    const dova::platform::temp_folder folder;
    const std::vector<geo_point> grid = measured_grid();
    // Pads at measured places land on their regular places, then turn.
    for (double angle : {0.0, 92.0}) {
        SCOPED_TRACE(angle);
        const written out = write(*w, folder.path() / ("grid" + std::to_string(int(angle)) + ".gbr"), grid,
                                  static_cast<int32_t>(grid.size()), pitch, angle);
        ASSERT_EQ(out.result, contour_gerber_written);
        EXPECT_DOUBLE_EQ(grid_row_tolerance(), pitch * 0.2);
        // Inside the grid a pad lands on its regular place; beyond an edge
        // it keeps its measured distance to that edge (before the first
        // row and column it stays where it is).
        const auto axis = [](double v, double lo, double hi) {
            if (v < lo) return lo + (v - lo) * measured_scale;
            if (v > hi) return hi + (v - hi) * measured_scale;
            return v;
        };
        std::vector<placed> want;
        for (const pad& p : pads) {
            geo_point c{axis(p.centre.x, ref.x, ref.x + 4 * pitch), axis(p.centre.y, ref.y, ref.y + 3 * pitch)};
            rotate_points(&c, 1, straightening_rotation(angle));
            want.push_back({c, p.w, p.h > 0 ? p.h : p.w});
        }
        expect_same_places(read_back(out.file), want);
    }
}

TEST(ContourGerber, GerbvDrawsThePadsWhereTheyShouldLand) {
    // The written file against boardpaint's drawing of the pads inside the
    // grid placed at their regular places.
    std::vector<pad> pads;
    for (const pad& p : regular_pads())
        if (p.centre.x > ref.x && p.centre.y > ref.y && p.centre.x < ref.x + 4 * pitch && p.centre.y < ref.y + 3 * pitch)
            pads.push_back(p);
    auto w = pad_document(pads, true);
    const dova::platform::temp_folder folder;
    const std::vector<geo_point> grid = measured_grid();
    const written out =
        write(*w, folder.path() / "grid.gbr", grid, static_cast<int32_t>(grid.size()), pitch, 0.0);
    ASSERT_EQ(out.result, contour_gerber_written);

    auto expected = pad_document(pads, false);
    show_only(*expected, {0});
    const render_window win = window_over(expected->compute_extents(), canvas_px);
    const QImage ours = board_picture(*expected, win);
    const fs::path png = folder.path() / "grid.png";
    std::string error;
    ASSERT_TRUE(render_with_gerbv(out.file, win, png, &error)) << error;
    const QImage theirs(QString::fromStdString(png.string()));
    const image_difference d = compare_masks(mask_of(ours, qRgb(0, 0, 0)), mask_of(theirs, qRgb(255, 255, 255)));
    EXPECT_TRUE(d.same_size);
    EXPECT_GT(d.inked, 10000) << "nothing drawn";
    EXPECT_LE(d.share(), 0.01) << d.differing << " of " << d.inked << " inked pixels differ";
    save_screenshot(theirs, "contour_gerber_grid.png");
}

TEST(ContourGerber, RefusalsAndFailuresLeaveNoFile) {
    auto w = pad_document(regular_pads(), true);
    const dova::platform::temp_folder folder;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<geo_point> uneven = measured_grid();
    uneven.resize(uneven.size() - 3);  // rows of 5, 5, 5 and 2
    std::vector<geo_point> not_finite = measured_grid();
    not_finite[3].y = std::numeric_limits<double>::infinity();
    const std::vector<geo_point> grid = measured_grid();
    const std::vector<geo_point> one_row(grid.begin(), grid.begin() + 5);
    const int32_t n = static_cast<int32_t>(grid.size());
    const struct {
        const char* name;
        std::vector<geo_point> points;
        int32_t count;
        double pitch, angle;
    } rows[] = {
        {"rows of different length", uneven, static_cast<int32_t>(uneven.size()), pitch, 0},
        {"one row", one_row, 5, pitch, 0},
        {"no points for the count", {}, n, pitch, 0},
        {"a point not finite", not_finite, n, pitch, 0},
        {"pitch 0", grid, n, 0, 0},
        {"pitch below 0", grid, n, -pitch, 0},
        {"pitch not finite", grid, n, nan, 0},
        {"angle not finite", {}, 0, pitch, nan},
        {"count below 0", grid, -1, pitch, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const written out = write(*w, folder.path() / "refused.gbr", row.points, row.count, row.pitch, row.angle);
        EXPECT_EQ(out.result, contour_gerber_refused);
        EXPECT_FALSE(fs::exists(out.file));
    }
    // The writer cannot write there: 3, not 1, and no file.
    const written failed = write(*w, folder.path() / "missing" / "x.gbr", grid, n, pitch, 0);
    EXPECT_EQ(failed.result, contour_gerber_not_written);
    EXPECT_FALSE(fs::exists(failed.file));
    EXPECT_EQ(w->write_contour_gerber(nullptr, nullptr, 0, pitch, 0, plain_gerber_coords, 0), contour_gerber_not_written);
    // Nothing on the first layer: 0 and no file.
    auto empty = std::make_unique<pcb_work>(canvas_px, canvas_px);
    empty->add_layer("top", 11);
    put_pads(*empty->layer(2), regular_pads(), false);
    EXPECT_EQ(write(*empty, folder.path() / "empty.gbr", grid, n, pitch, 0).result, contour_gerber_empty);
    EXPECT_FALSE(fs::exists(folder.path() / "empty.gbr"));
    auto none = pcb_work::init_detached();
    EXPECT_EQ(write(*none, folder.path() / "none.gbr", {}, 0, pitch, 0).result, contour_gerber_empty);
}

}  // namespace
