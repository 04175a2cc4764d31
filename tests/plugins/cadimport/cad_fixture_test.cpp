// Real drawings, text and their binary copies, read into the kept drawing on
// the recording host: as many entities in model space and in each block as
// ezdxf finds.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <map>
#include <set>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cad_arc_flatten.h"
#include "cad_import.h"
#include "dxf_dump.h"
#include "fake_host.h"
#include "test_painter.h"
#include "test_support.h"

namespace dova::cad {
namespace {

const char* const fixtures[] = {
    "dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf",
    "dxf/minnowboard-turbot-b-f400/TurbotB_F400.dxf",
    "dxf/minnowboard-turbot-a-library/female.dxf",
};

// ezdxf's entity count per space ("*" model space, else the block's name),
// with every block it finds in the file present, empty or not.
std::map<std::string, std::size_t> ezdxf_counts(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto out = folder / "ezdxf.txt";
    std::string message;
    EXPECT_TRUE(dxf::test::run_ezdxf({"dump", file.string(), out.string()}, message)) << message;
    std::map<std::string, std::size_t> counts;
    for (const std::string& line : dxf::test::file_lines(out)) {
        std::istringstream in(line);
        std::string tag, space;
        std::getline(in, tag, '\t');
        std::getline(in, space, '\t');
        if (tag == "BLOCK") counts[space] += 0;
        if (tag != "COUNT") continue;
        std::string kind, layer, n;
        std::getline(in, kind, '\t');
        std::getline(in, layer, '\t');
        std::getline(in, n, '\t');
        counts[space] += std::stoul(n);
    }
    return counts;
}

// The layouts' own blocks, in any case, as the script leaves them out.
bool layout_block(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "*MODEL_SPACE" || name == "*PAPER_SPACE" || name == "$MODEL_SPACE" || name == "$PAPER_SPACE";
}

void check_file(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto theirs = ezdxf_counts(file, folder);
    ASSERT_TRUE(theirs.count("*"));

    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    const dx_drawing* d = import.drawing();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->model_space().entities.size(), theirs.at("*"));
    std::size_t blocks = 0;
    for (const auto& b : d->blocks()) {
        if (layout_block(b->block.name)) continue;
        ++blocks;
        SCOPED_TRACE(b->block.name);
        ASSERT_TRUE(theirs.count(b->block.name));
        EXPECT_EQ(b->entities.size(), theirs.at(b->block.name));
        EXPECT_EQ(d->find_block(b->block.name), b.get());
    }
    EXPECT_EQ(blocks + 1, theirs.size());
    // After the pass every layer forgets its host layer.
    for (const dx_layer_record& l : d->layers()) EXPECT_EQ(l.host_layer, nullptr);
    EXPECT_EQ(import.end(), 1);
    EXPECT_EQ(import.drawing(), nullptr);
}

class CadFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(CadFixtures, KeepsWhatEzdxfFindsTextAndBinary) {
    const auto folder = test::make_test_folder();
    const auto text = test::fixture(GetParam());
    {
        SCOPED_TRACE("text");
        check_file(text, folder.path());
    }
    const auto binary = folder.path() / "copy.dxf";
    std::string message;
    ASSERT_TRUE(dxf::test::run_ezdxf({"binary", text.string(), binary.string()}, message)) << message;
    SCOPED_TRACE("binary");
    check_file(binary, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Drawings, CadFixtures, ::testing::ValuesIn(fixtures));

// What one layer received: items of each kind and their bounds.
struct layer_summary {
    std::map<std::string, int> counts;
    geo_rect box = geo_rect_empty;
    void add(double x, double y) {
        box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
        box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
    }
};

const char* const kinds[] = {"trace", "arc", "arc_trace", "region", "flash", "text"};

const char* kind_name(test::host_item::kind k) {
    using K = test::host_item::kind;
    switch (k) {
        case K::trace: return "trace";
        case K::arc: return "arc";
        case K::arc_trace: return "arc_trace";
        case K::region: return "region";
        case K::flash: return "flash";
        case K::text: return "text";
        default: return "other";
    }
}

// Centre lines, region corners, round dots and text insertion points, by layer.
std::map<std::string, layer_summary> summarise(const test::fake_host& host) {
    std::map<std::string, layer_summary> out;
    using K = test::host_item::kind;
    for (const test::host_item& it : host.items) {
        layer_summary& s = out[host.layers.at(static_cast<std::size_t>(it.layer)).name];
        ++s.counts[kind_name(it.type)];
        for (const geo_point& p : it.points) s.add(p.x, p.y);
        if (it.type == K::arc) {
            // The host keeps start below end: counter-clockwise from start.
            const double r = it.diameter / 2;
            for (double a = it.start;; a += 0.5) {
                const double t = std::min(a, it.end) * std::numbers::pi / 180;
                s.add(it.x + r * std::cos(t), it.y + r * std::sin(t));
                if (a >= it.end) break;
            }
        }
        if (it.type == K::arc_trace)
            for (const geo_point& p : flatten_arc_path(it.segments.data(), static_cast<int32_t>(it.segments.size())))
                s.add(p.x, p.y);
        if (it.type == K::flash) {
            const double r = host.aperture(it.dcode)->primitives.at(0).size / 2;
            s.add(it.x - r, it.y - r);
            s.add(it.x + r, it.y + r);
        }
        if (it.type == K::text) s.add(it.x, it.y);
    }
    return out;
}

std::map<std::string, layer_summary> ezdxf_expectation(const std::filesystem::path& file,
                                                       const std::filesystem::path& folder) {
    const auto out = folder / "expect.txt";
    std::string message;
    EXPECT_TRUE(dxf::test::run_ezdxf({"expect", file.string(), out.string()}, message)) << message;
    std::map<std::string, layer_summary> expected;
    for (const std::string& line : dxf::test::file_lines(out)) {
        std::istringstream in(line);
        std::string tag, name, field;
        std::getline(in, tag, '\t');
        std::getline(in, name, '\t');
        layer_summary& s = expected[name];
        for (const char* k : kinds) {
            std::getline(in, field, '\t');
            if (const int n = std::stoi(field)) s.counts[k] = n;
        }
        double b[4];
        for (double& v : b) {
            std::getline(in, field, '\t');
            v = std::stod(field);
        }
        if (!s.counts.empty()) s.box = {b[0], b[1], b[2], b[3]};
    }
    return expected;
}

// A window around box with a margin, max_px on its longer side, at any
// resolution (drawings in mils span thousands of units).
test::render_window window_of(const geo_rect& box, int max_px) {
    const double mx = (box.x2 - box.x1) * 0.03, my = (box.y2 - box.y1) * 0.03;
    const double width = box.x2 - box.x1 + 2 * mx, height = box.y2 - box.y1 + 2 * my;
    test::render_window w;
    w.dpi = max_px / std::max(width, height);
    w.origin_x = box.x1 - mx;
    w.origin_y = box.y1 - my;
    w.width_px = std::max(1, static_cast<int>(std::ceil(width * w.dpi)));
    w.height_px = std::max(1, static_cast<int>(std::ceil(height * w.dpi)));
    return w;
}

// Each layer's picture against one the test draws from ezdxf's own
// reading of the file (inserts expanded and curves flattened by ezdxf, wide
// polylines as their bands, solid hatches as the areas of their boundary
// paths, texts left out): at most 1 % of the inked pixels differ, each
// layer over a window of its own. Hairlines are drawn 5 pixels wide in both
// pictures. The picture of kept_layer (by default the layer with the most
// items) is kept as picture_name. host: what the importer sent for the file.
void expect_layers_as_ezdxf_draws_them(const std::filesystem::path& file, const test::fake_host& host,
                                       const std::string& picture_name, std::string kept_layer = {}) {
    const auto folder = test::make_test_folder();
    const auto out = folder.path() / "picture.txt";
    std::string message;
    ASSERT_TRUE(dxf::test::run_ezdxf({"picture", file.string(), out.string()}, message)) << message;
    std::string text;
    for (const std::string& line : dxf::test::file_lines(out)) text += line + "\n";
    const std::vector<test::reference_item> drawing = test::parse_reference_drawing(text);
    ASSERT_FALSE(drawing.empty());
    using K = test::host_item::kind;

    std::set<std::string> layers;
    std::map<std::string, std::size_t> items;
    for (const test::reference_item& d : drawing) layers.insert(d.layer), ++items[d.layer];
    if (kept_layer.empty())
        kept_layer = std::max_element(items.begin(), items.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                     })->first;
    for (const test::host_item& it : host.items) {
        if (it.type == K::text) continue;
        EXPECT_TRUE(layers.count(host.layers.at(it.layer).name)) << host.layers.at(it.layer).name;
    }
    for (const std::string& name : layers) {
        SCOPED_TRACE(name);
        int index = -1;
        for (std::size_t i = 0; i < host.layers.size(); ++i)
            if (host.layers[i].name == name) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        // Each layer over its own window, so that a small layer is seen in
        // detail.
        std::vector<test::reference_item> own;
        for (const test::reference_item& d : drawing)
            if (d.layer == name) own.push_back(d);
        const test::render_window window = window_of(test::reference_bounds(own), 1000);
        const double hairline = 5 / window.dpi;
        const QImage ours = test::paint_host_items(
            host, [index](const test::host_item& it) { return it.layer == index && it.type != K::text; }, window,
            hairline);
        const QImage theirs = test::paint_reference(drawing, name, window, hairline);
        const auto diff =
            test::compare_masks(test::mask_of(ours, qRgb(255, 255, 255)), test::mask_of(theirs, qRgb(255, 255, 255)));
        ASSERT_TRUE(diff.same_size);
        EXPECT_GT(diff.inked, 0);
        EXPECT_LE(diff.share(), 0.01) << diff.differing << " of " << diff.inked;
        if (name == kept_layer) {
            std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
            EXPECT_TRUE(ours.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/" + picture_name)));
        }
        std::printf("%s: %ld of %ld inked pixels differ\n", name.c_str(), diff.differing, diff.inked);
    }
}

TEST_P(CadFixtures, EachLayerDrawsAsEzdxfReadsIt) {
    const auto file = test::fixture(GetParam());
    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    expect_layers_as_ezdxf_draws_them(file, host, "dxf-" + file.stem().string() + ".png");
    import.end();
}

// Per layer, the same number of items of each kind as ezdxf's reading of
// the drawing predicts, within the same bounds (0.1 % of the drawing).
TEST_P(CadFixtures, SendsPerLayerWhatEzdxfPredicts) {
    const auto folder = test::make_test_folder();
    const auto file = test::fixture(GetParam());
    const auto expected = ezdxf_expectation(file, folder.path());
    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    const auto got = summarise(host);

    geo_rect all = geo_rect_empty;
    for (const auto& [name, s] : expected) {
        if (s.counts.empty()) continue;
        all = {std::min(all.x1, s.box.x1), std::min(all.y1, s.box.y1), std::max(all.x2, s.box.x2),
               std::max(all.y2, s.box.y2)};
    }
    const double tol = 1e-3 * std::max(all.x2 - all.x1, all.y2 - all.y1);
    for (const auto& [name, s] : expected) {
        SCOPED_TRACE(name);
        if (s.counts.empty()) {
            EXPECT_FALSE(got.count(name));
            continue;
        }
        ASSERT_TRUE(got.count(name));
        const layer_summary& g = got.at(name);
        EXPECT_EQ(g.counts, s.counts);
        EXPECT_NEAR(g.box.x1, s.box.x1, tol);
        EXPECT_NEAR(g.box.y1, s.box.y1, tol);
        EXPECT_NEAR(g.box.x2, s.box.x2, tol);
        EXPECT_NEAR(g.box.y2, s.box.y2, tol);
    }
    for (const auto& [name, s] : got) EXPECT_TRUE(expected.count(name)) << name;
    import.end();
}

TEST(CadFixtureDetails, TurbotOutlineInInchesAsReadThenAtTheUsersScale) {
    const auto file = test::fixture("dxf/minnowboard-turbot-b-f400/TurbotB_F400.dxf");
    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    struct row {
        double scale, w, h;
    };
    for (const row r : {row{1.0, 3900, 2900}, row{0.001, 3.9, 2.9}, row{-0.001, 3.9, 2.9}}) {
        SCOPED_TRACE(r.scale);
        if (r.scale != 1.0) {
            host.items.clear();
            host.layers.clear();
            ASSERT_EQ(import.read_again(host.work(), r.scale), 1);
        }
        const layer_summary outline = summarise(host).at("BOARD_OUTLINE");
        EXPECT_NEAR(outline.box.x1, 0, 1e-9);
        EXPECT_NEAR(outline.box.y1, 0, 1e-9);
        EXPECT_NEAR(outline.box.x2, r.w, 1e-9 * r.w);
        EXPECT_NEAR(outline.box.y2, r.h, 1e-9 * r.h);
    }
}

TEST(CadFixtureDetails, FemaleWidePolylinesAreRectangles) {
    const auto file = test::fixture("dxf/minnowboard-turbot-a-library/female.dxf");
    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    int wide = 0;
    for (const test::host_item& it : host.items) {
        if (it.type != test::host_item::kind::region || it.points.size() != 4) continue;
        const double across = std::hypot(it.points[1].x - it.points[0].x, it.points[1].y - it.points[0].y);
        if (std::abs(across - 5.0) > 1e-9) continue;
        ++wide;
        // Both ends as wide, the sides parallel: a rectangle.
        EXPECT_NEAR(std::hypot(it.points[3].x - it.points[2].x, it.points[3].y - it.points[2].y), 5.0, 1e-9);
        const double side_a = std::hypot(it.points[2].x - it.points[1].x, it.points[2].y - it.points[1].y);
        const double side_b = std::hypot(it.points[3].x - it.points[0].x, it.points[3].y - it.points[0].y);
        EXPECT_NEAR(side_a, side_b, 1e-9);
    }
    EXPECT_EQ(wide, 4);
    import.end();
}

}  // namespace
}  // namespace dova::cad

namespace dova::cad {
namespace {

// Has ezdxf_check.py write the drawing of one of its modes, reads it into
// host through import and returns the lines of the script's second file
// (where ezdxf places things); empty, with a failure, when either fails.
std::vector<std::string> read_ezdxf_drawing(const char* mode, test::fake_host& host, cad_import& import) {
    const auto folder = test::make_test_folder();
    const auto file = folder.path() / "drawing.dxf", expected = folder.path() / "expected.txt";
    std::string message;
    if (!dxf::test::run_ezdxf({mode, file.string(), expected.string()}, message)) {
        ADD_FAILURE() << message;
        return {};
    }
    import.set_callbacks(host.callbacks());
    if (import.read(file.c_str(), host.work()) != 1) {
        ADD_FAILURE() << "the importer could not read the drawing";
        return {};
    }
    return dxf::test::file_lines(expected);
}

// Inserts of a block whose base point is (5, 5), turned, scaled, arrayed and
// mirrored: every line where ezdxf's multi_insert() and virtual_entities()
// put it.
TEST(CadEzdxfInserts, LandWhereEzdxfPutsThem) {
    test::fake_host host;
    cad_import import;
    const auto lines = read_ezdxf_drawing("inserts", host, import);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(host.items.size(), lines.size());
    // ezdxf walks an array row by row, the importer column by column: match
    // each of ezdxf's lines with one the host received.
    std::vector<bool> matched(host.items.size());
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        double x0, y0, x1, y1;
        in >> x0 >> y0 >> x1 >> y1;
        const auto near = [](const geo_point& p, double x, double y) {
            return std::abs(p.x - x) < 1e-9 && std::abs(p.y - y) < 1e-9;
        };
        bool found = false;
        for (std::size_t i = 0; i < host.items.size() && !found; ++i) {
            const auto& p = host.items[i].points;
            if (matched[i] || p.size() != 2 || !near(p[0], x0, y0) || !near(p[1], x1, y1)) continue;
            matched[i] = found = true;
        }
        EXPECT_TRUE(found);
    }
    import.end();
}

// The points of an item as drawn: a trace's own, an arc sampled every half
// degree, an arc path flattened as the host would.
std::vector<geo_point> drawn_points(const test::host_item& item) {
    using kind = test::host_item::kind;
    if (item.type == kind::trace) return item.points;
    if (item.type == kind::arc_trace) return flatten_arc_path(item.segments.data(), static_cast<int32_t>(item.segments.size()));
    std::vector<geo_point> out;
    if (item.type != kind::arc) return out;
    const double r = item.diameter / 2, step = 0.5;
    for (double a = item.start;; a += step) {
        const double t = std::min(a, item.end) * std::numbers::pi / 180;
        out.push_back({item.x + r * std::cos(t), item.y + r * std::sin(t)});
        if (a >= item.end) break;
    }
    return out;
}

double distance_to_path(geo_point p, const std::vector<geo_point>& path) {
    double best = std::hypot(p.x - path.front().x, p.y - path.front().y);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const geo_point a = path[i - 1], b = path[i];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

// Entities seen from below (extrusion (0, 0, -1)) land where ezdxf places
// them: each item's drawing and ezdxf's path of its entity lie within
// 1e-4 inch of each other both ways, and texts start at ezdxf's point with
// its baseline direction.
TEST(CadEzdxfBelow, EntitiesSeenFromBelowLandWhereEzdxfPutsThem) {
    test::fake_host host;
    cad_import import;
    const auto lines = read_ezdxf_drawing("below", host, import);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(host.items.size(), lines.size());
    constexpr double within = 1e-4;  // [inch]
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].substr(0, 60));
        std::istringstream in(lines[i]);
        std::string what;
        in >> what;
        const test::host_item& item = host.items[i];
        if (what == "text") {
            double x, y, angle;
            in >> x >> y >> angle;
            ASSERT_EQ(item.type, test::host_item::kind::text);
            EXPECT_NEAR(item.x, x, 1e-9);
            EXPECT_NEAR(item.y, y, 1e-9);
            EXPECT_NEAR(std::remainder(item.angle - angle, 360.0), 0.0, 1e-9);
            continue;
        }
        std::vector<geo_point> path;
        for (double x, y; in >> x >> y;) path.push_back({x, y});
        const std::vector<geo_point> drawn = drawn_points(item);
        ASSERT_FALSE(drawn.empty());
        double worst = 0;
        for (const geo_point& p : drawn) worst = std::max(worst, distance_to_path(p, path));
        for (const geo_point& p : path) worst = std::max(worst, distance_to_path(p, drawn));
        EXPECT_LT(worst, within);
    }
    import.end();
}

// Lines, arcs, circles and both kinds of polyline of a dashed line type (their own, or
// their layer's) arrive as the dashes and dots the pattern cuts them into,
// scaled by $LTSCALE and the entity's own scale; each dash starts and ends
// within 0.001 inch of where the script's own cutting of ezdxf's path puts
// it. A continuous line stays whole.
TEST(CadEzdxfDashes, DashedLinesArriveAsTheirDashes) {
    test::fake_host host;
    cad_import import;
    std::vector<std::string> pieces;
    for (const std::string& line : read_ezdxf_drawing("dashes", host, import))
        if (line != "END") pieces.push_back(line);
    ASSERT_GT(pieces.size(), 60u);
    ASSERT_EQ(host.items.size(), pieces.size());
    constexpr double within = 1e-3;  // [inch]
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]);
        std::istringstream in(pieces[i]);
        double x0, y0, x1, y1;
        in >> x0 >> y0 >> x1 >> y1;
        const test::host_item& item = host.items[i];
        ASSERT_EQ(item.type, test::host_item::kind::trace);
        ASSERT_GE(item.points.size(), 2u);
        EXPECT_NEAR(item.points.front().x, x0, within);
        EXPECT_NEAR(item.points.front().y, y0, within);
        EXPECT_NEAR(item.points.back().x, x1, within);
        EXPECT_NEAR(item.points.back().y, y1, within);
    }
    import.end();
}

// Entities of a block take what their INSERT gives: those of layer "0" its
// layer, those of line type BYBLOCK its line type and those of BYLAYER the
// line type of the layer they land on, through a nested insert too; an
// entity of a layer of its own keeps that. Each dash lands on the layer
// and where the script's own resolution puts it.
TEST(CadEzdxfInserts, LayerZeroAndByBlockTakeTheInsertsLayerAndLineType) {
    test::fake_host host;
    cad_import import;
    const auto pieces = read_ezdxf_drawing("inherit", host, import);
    ASSERT_GT(pieces.size(), 20u);
    ASSERT_EQ(host.items.size(), pieces.size());
    constexpr double within = 1e-3;  // [inch]
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]);
        std::istringstream in(pieces[i]);
        std::string layer;
        double x0, y0, x1, y1;
        in >> layer >> x0 >> y0 >> x1 >> y1;
        const test::host_item& item = host.items[i];
        EXPECT_EQ(host.layers.at(static_cast<std::size_t>(item.layer)).name, layer);
        ASSERT_EQ(item.type, test::host_item::kind::trace);
        ASSERT_GE(item.points.size(), 2u);
        EXPECT_NEAR(item.points.front().x, x0, within);
        EXPECT_NEAR(item.points.front().y, y0, within);
        EXPECT_NEAR(item.points.back().x, x1, within);
        EXPECT_NEAR(item.points.back().y, y1, within);
    }
    import.end();
}

// How many times the regions of a layer wind round a point: 0 outside
// every filled area.
int winding_at(const test::fake_host& host, const std::string& layer, geo_point p) {
    int total = 0;
    for (const test::host_item& it : host.items) {
        if (it.type != test::host_item::kind::region || host.layers.at(static_cast<std::size_t>(it.layer)).name != layer)
            continue;
        const auto& q = it.points;
        for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
            const double side = (q[i].x - q[j].x) * (p.y - q[j].y) - (p.x - q[j].x) * (q[i].y - q[j].y);
            if (q[j].y <= p.y && q[i].y > p.y && side > 0) ++total;
            if (q[j].y > p.y && q[i].y <= p.y && side < 0) --total;
        }
    }
    return total;
}

class CadEzdxfHatches : public ::testing::Test {
protected:
    void SetUp() override {
        std::string message;
        ASSERT_TRUE(dxf::test::run_ezdxf({"hatches", file.string()}, message)) << message;
        import.set_callbacks(host.callbacks());
        ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    }
    void TearDown() override { import.end(); }

    int count(const std::string& layer, test::host_item::kind kind) const {
        int n = 0;
        for (const test::host_item& it : host.items)
            n += it.type == kind && host.layers.at(static_cast<std::size_t>(it.layer)).name == layer;
        return n;
    }

    platform::temp_folder folder = test::make_test_folder();
    std::filesystem::path file = folder.path() / "hatches.dxf";
    test::fake_host host;
    cad_import import;
};

// A square with holes of arc, clockwise arc and line, ellipse and spline
// edges, and an island of a bulged polyline in the round hole: each style
// fills what ezdxf's reading of the same loops fills, an island is its own
// region, a hole is cut into its region (never sent clear) and a pattern
// hatch draws its boundary only.
TEST_F(CadEzdxfHatches, NestedLoopsFillByTheHatchStyle) {
    expect_layers_as_ezdxf_draws_them(file, host, "dxf-hatches.png", "NORMAL");
    using K = test::host_item::kind;
    EXPECT_EQ(count("NORMAL", K::region), 2);
    EXPECT_EQ(count("OUTER", K::region), 1);
    EXPECT_EQ(count("IGNORE", K::region), 1);
    EXPECT_EQ(count("PATTERN", K::region), 0);
    EXPECT_EQ(count("PATTERN", K::trace), 1);
    for (const test::host_item& it : host.items) EXPECT_TRUE(it.dark);
    struct probe {
        geo_point at;
        int normal, outer, ignore;
    };
    const probe probes[] = {
        {{0.5, 5}, 1, 1, 1},    // between the square and its holes
        {{5, 5}, 1, 0, 1},      // the island in the round hole
        {{5, 7.5}, 0, 0, 1},    // the round hole around the island
        {{2.4, 0.7}, 0, 0, 1},  // the hole of a clockwise arc and lines
        {{1.6, 0.7}, 1, 1, 1},  // where that arc would be, were it counter-clockwise
        {{8.5, 1.5}, 0, 0, 1},  // the ellipse
        {{8, 8.5}, 0, 0, 1},    // the spline
        {{11, 5}, 0, 0, 0},     // outside
    };
    for (const probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.at.x << " " << p.at.y);
        EXPECT_EQ(winding_at(host, "NORMAL", p.at), p.normal);
        EXPECT_EQ(winding_at(host, "OUTER", p.at), p.outer);
        EXPECT_EQ(winding_at(host, "IGNORE", p.at), p.ignore);
    }
}

// The same hatch in a block placed mirrored (x scale -1), scaled and
// turned: its areas land where the insert puts them, holes still holes.
// A hatch seen from below (extrusion (0, 0, -1)) lies mirrored in x.
TEST_F(CadEzdxfHatches, MirroredHatchesLandWhereTheInsertOrTheirPlanePutsThem) {
    EXPECT_EQ(winding_at(host, "BELOW", {-51, 0.5}), 1);
    EXPECT_EQ(winding_at(host, "BELOW", {51, 0.5}), 0);
    EXPECT_EQ(count("MIRRORED", test::host_item::kind::region), 2);
    // insertion + R(30°)·S(-1, 1.5)·(p - base (5, 5))
    const auto placed = [](double x, double y) {
        const double a = std::numbers::pi / 6, u = -(x - 5), v = 1.5 * (y - 5);
        return geo_point{30 + u * std::cos(a) - v * std::sin(a), 5 + u * std::sin(a) + v * std::cos(a)};
    };
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(0.5, 5)), 1);
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(5, 5)), 1);
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(5, 7.5)), 0);
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(8.5, 1.5)), 0);
    // Mirror images of each other about the block's base: placed
    // unmirrored, each would take the other's state.
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(2.4, 0.7)), 0);
    EXPECT_EQ(winding_at(host, "MIRRORED", placed(7.6, 0.7)), 1);
}

}  // namespace
}  // namespace dova::cad
