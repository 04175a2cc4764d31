// Real IPC-2581 files against an independent count of what they hold.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <numbers>
#include <sstream>

#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_document.h"
#include "process/process.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

using namespace dova;
using test::fake_host;
using kind = test::host_item::kind;

constexpr const char* testcase11 = "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml";
constexpr const char* stackup = "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-stackup.xml";
constexpr const char* dm0002 = "ipc2581/kicad9-dm0002/DM0002-IPC-2518.xml";

// The counts of ipc_counts.py, which reads the XML with Python's own parser.
std::map<std::string, int> python_counts(const std::filesystem::path& file) {
    platform::process_options opt;
    opt.capture_output = true;
    const auto r = platform::run_program("python3", {DOVA_IPC_COUNTS_SCRIPT, file.string()}, opt);
    std::map<std::string, int> counts;
    if (!r.started || r.exit_code != 0) return counts;
    std::istringstream lines(r.output);
    std::string key;
    int value = 0;
    while (lines >> key >> value) counts[key] = value;
    return counts;
}

// The lines ipc_counts.py prints in one of its modes.
std::vector<std::string> python_lines(const char* mode, const std::filesystem::path& file) {
    platform::process_options opt;
    opt.capture_output = true;
    opt.output_limit = std::size_t{64} << 20;  // the rigid-flex board's drawing is some 45 MB
    const auto r = platform::run_program("python3", {DOVA_IPC_COUNTS_SCRIPT, mode, file.string()}, opt);
    std::vector<std::string> lines;
    // Output cut at the limit would be a drawing with parts left out.
    if (!r.started || r.exit_code != 0 || r.output.size() >= opt.output_limit) return lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    return fields;
}

int32_t read(fake_host& host, const std::filesystem::path& file) {
    return ipc::ipc_read_file(platform::gbk_from_path(file), host.callbacks(), host.work());
}

TEST(IpcFixture, Testcase11AsPythonCountsIt) {
    const auto file = test::fixture(testcase11);
    const auto expected = python_counts(file);
    ASSERT_FALSE(expected.empty()) << "python3 could not count the file";
    fake_host host;
    ASSERT_EQ(read(host, file), 1);

    EXPECT_EQ(host.board_layer_count(), expected.at("layers") + 1);  // and "Profile"
    EXPECT_EQ(host.layers.at(0).name, "Profile");
    EXPECT_EQ(host.count(kind::flash), expected.at("pads") + expected.at("feature_flashes"));
    EXPECT_EQ(host.count(kind::trace),
              expected.at("polylines") + expected.at("lines") + expected.at("arcs") + expected.at("outlines"));
    EXPECT_EQ(host.regions_begun, expected.at("contours"));
    EXPECT_EQ(host.calls_out_of_order, 0);

    // Every item but the board outline names an aperture the host has; the
    // 0.010 inch line description draws exactly the features that refer to it.
    int ten_mil = 0;
    for (const auto& item : host.items) {
        if (item.type == kind::region) continue;
        if (item.layer == 0) {
            EXPECT_EQ(item.dcode, 0);
            continue;
        }
        const auto* a = host.aperture(item.dcode);
        ASSERT_NE(a, nullptr) << "D" << item.dcode;
        if (item.type == kind::trace && a->primitives.size() == 1 &&
            std::abs(a->primitives[0].size - 0.010) < 1e-9)
            ++ten_mil;
    }
    EXPECT_EQ(ten_mil, expected.at("width:ROUND_10000"));

    // A picture of everything received, to look at.
    const QImage picture = test::paint_host(host, test::window_around(host.bounds(), 1600, 300));
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/ipc2581-testcase11.png")));
}

TEST(IpcFixture, StackupGivesLayersAndNothingElse) {
    const auto file = test::fixture(stackup);
    fake_host host;
    ASSERT_EQ(read(host, file), 1);
    EXPECT_EQ(host.board_layer_count(), 28 + 1);
    EXPECT_EQ(host.layers.at(0).name, "Profile");
    EXPECT_TRUE(host.items.empty());
    EXPECT_TRUE(host.apertures.empty());
}

// Where a pin of a part's package lands on the board: mirrored first,
// then turned by the part's angle, then moved to the part.
geo_point placed(const test::host_part& part, const test::host_item& pin) {
    const double a = part.angle * std::numbers::pi / 180;
    const double x = part.mirror ? -pin.x : pin.x;
    return {part.x + x * std::cos(a) - pin.y * std::sin(a), part.y + x * std::sin(a) + pin.y * std::cos(a)};
}

bool inside(const geo_rect& r, double x, double y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

TEST(IpcFixture, AssemblyBoardAsPythonCountsIt) {
    const auto file = test::fixture(dm0002);
    const auto expected = python_counts(file);
    ASSERT_FALSE(expected.empty()) << "python3 could not count the file";
    ASSERT_EQ(expected.at("layers"), 31);
    fake_host host;
    ASSERT_EQ(read(host, file), 1);
    EXPECT_EQ(host.calls_out_of_order, 0);

    EXPECT_EQ(host.board_layer_count(), expected.at("layers") + 1);
    EXPECT_EQ(host.layers.at(0).name, "Profile");
    EXPECT_EQ(static_cast<int>(host.packages.size()), expected.at("packages"));
    EXPECT_EQ(static_cast<int>(host.layers.size()) - host.board_layer_count(), expected.at("pin_layers"));

    // The board outline: one polygon on "Profile", the box every pad, pin
    // and part lies in.
    geo_rect box = geo_rect_empty;
    int outlines = 0;
    for (const auto& item : host.items) {
        if (item.layer != 0) continue;
        ++outlines;
        EXPECT_EQ(item.type, kind::trace);
        EXPECT_EQ(item.dcode, 0);
        for (const geo_point& p : item.points)
            box = {std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y)};
    }
    EXPECT_EQ(outlines, expected.at("outlines"));
    constexpr double grown = 0.01;  // [inch]
    box = {box.x1 - grown, box.y1 - grown, box.x2 + grown, box.y2 + grown};

    // Pads on board layers, pins on their packages' sub-layers.
    std::vector<std::vector<const test::host_item*>> pins(host.packages.size());
    int pads = 0, pin_flashes = 0, feature_flashes = 0;
    for (const auto& item : host.items) {
        if (item.type != kind::flash) continue;
        ASSERT_NE(host.aperture(item.dcode), nullptr) << "D" << item.dcode;
        const test::host_layer& layer = host.layers.at(item.layer);
        if (item.slot == slot_add_flash) {
            ++feature_flashes;  // user primitives, some drawn where their points say
        } else if (layer.package < 0) {
            ++pads;
            EXPECT_TRUE(inside(box, item.x, item.y)) << "pad at " << item.x << ", " << item.y;
        } else {
            ++pin_flashes;
            pins.at(layer.package).push_back(&item);
        }
    }
    EXPECT_EQ(pads, expected.at("pads"));
    EXPECT_EQ(pin_flashes, expected.at("pins"));
    EXPECT_EQ(feature_flashes, expected.at("feature_flashes"));

    ASSERT_EQ(static_cast<int>(host.parts.size()), expected.at("parts"));
    int bottom = 0;
    for (const auto& part : host.parts) {
        SCOPED_TRACE(part.name);
        EXPECT_EQ(part.slot, 21);
        ASSERT_GE(part.package, 0);
        bottom += part.side;
        EXPECT_EQ(part.mirror, part.side);  // this board mirrors exactly its bottom parts
        EXPECT_TRUE(inside(box, part.x, part.y)) << part.x << ", " << part.y;
        for (const test::host_item* pin : pins[part.package]) {
            const geo_point at = placed(part, *pin);
            EXPECT_TRUE(inside(box, at.x, at.y)) << "pin at " << at.x << ", " << at.y;
        }
    }
    EXPECT_EQ(bottom, expected.at("parts_bottom"));
    EXPECT_EQ(host.parts.front().name, "C3");

    // Every line, polyline, arc and contour of the layer features, those of
    // the UserSpecial groups (silkscreen and fabrication drawings) among them.
    ASSERT_EQ(expected.at("groups"), 179);
    int board_traces = 0, board_regions = 0;
    for (const auto& item : host.items) {
        if (item.layer == 0 || host.layers.at(item.layer).package >= 0) continue;
        board_traces += item.type == kind::trace;
        board_regions += item.type == kind::region;
    }
    EXPECT_EQ(board_traces, expected.at("polylines") + expected.at("lines") + expected.at("arcs"));
    EXPECT_EQ(host.regions_begun, expected.at("contours"));
    EXPECT_GE(board_regions, expected.at("contours"));

    // Each part carries the bill-of-materials part number the file gives it.
    const std::vector<std::string> numbers = python_lines("--part-numbers", file);
    ASSERT_EQ(numbers.size(), host.parts.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::vector<std::string> f = split_tabs(numbers[i]);
        ASSERT_GE(f.size(), 1u);
        SCOPED_TRACE(f[0]);
        EXPECT_EQ(host.parts[i].name, f[0]);
        EXPECT_EQ(host.parts[i].text1, f.size() > 1 && !f[1].empty() ? f[1] : f[0]);
        EXPECT_EQ(host.parts[i].text2, f[0]);
    }

    const QImage picture = test::paint_host(host, test::window_around(box, 1600, 1000));
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/ipc2581-dm0002.png")));
}

// Each board layer's lines, arcs, polylines, contours and pads, drawn from
// what the host received and from the script's own reading of the file: at
// most 1 % of the inked pixels differ, in both fixtures that have them.
struct drawn_fixture {
    const char* file;
    std::size_t layers;  // layers whose features draw something
    const char* saved;   // the layer whose picture is kept, and its file name
    const char* picture;
};

class IpcFixtureLayers : public ::testing::TestWithParam<drawn_fixture> {};

TEST_P(IpcFixtureLayers, DrawAsTheFileSays) {
    const drawn_fixture& f = GetParam();
    const auto file = test::fixture(f.file);
    std::string text;
    for (const std::string& line : python_lines("--drawing", file)) text += line + "\n";
    const std::vector<test::reference_item> drawing = test::parse_reference_drawing(text);
    ASSERT_FALSE(drawing.empty()) << "python3 could not read the file";
    fake_host host;
    ASSERT_EQ(read(host, file), 1);
    const test::render_window window = test::window_around(test::reference_bounds(drawing), 1600, 1000);
    std::set<std::string> layers;
    for (const test::reference_item& d : drawing) layers.insert(d.layer);
    EXPECT_EQ(layers.size(), f.layers);
    for (const std::string& name : layers) {
        SCOPED_TRACE(name);
        int index = -1;
        for (int i = 0; i < host.board_layer_count(); ++i)
            if (host.layers.at(i).name == name) index = i;
        ASSERT_GE(index, 0);
        // Pads come through slot 20; what slot 8 flashes (user primitives
        // of the Features lists) the script does not draw.
        const QImage ours = test::paint_host_items(
            host,
            [index](const test::host_item& it) {
                return it.layer == index &&
                       (it.type == kind::trace || it.type == kind::region ||
                        (it.type == kind::flash && it.slot == slot_add_flash_ex));
            },
            window);
        const QImage theirs = test::paint_reference(drawing, name, window);
        const auto diff =
            test::compare_masks(test::mask_of(ours, qRgb(255, 255, 255)), test::mask_of(theirs, qRgb(255, 255, 255)));
        ASSERT_TRUE(diff.same_size);
        EXPECT_GT(diff.inked, 0);
        EXPECT_LE(diff.share(), 0.01) << diff.differing << " of " << diff.inked;
        std::printf("%s: %ld of %ld inked pixels differ\n", name.c_str(), diff.differing, diff.inked);
        if (name == f.saved) {
            std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
            EXPECT_TRUE(ours.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/" + f.picture)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IpcFixtureLayers,
                         ::testing::Values(drawn_fixture{dm0002, 13, "F.Cu", "ipc2581-dm0002-fcu.png"},
                                           drawn_fixture{testcase11, 6, "FLEX_2", "ipc2581-testcase11-flex2.png"}),
                         [](const ::testing::TestParamInfo<drawn_fixture>& info) {
                             return info.index == 0 ? std::string("DM0002") : std::string("Testcase11");
                         });

}  // namespace
