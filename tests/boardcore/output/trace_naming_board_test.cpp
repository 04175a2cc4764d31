// Part names for silkscreen traces through the built boardcore.so, as
// another host drives it: a generated silkscreen Gerber of one outline
// drawn three times (as drawn, a quarter turn and a half turn round) and a
// stray track, placements read in as XY records, the silkscreen put first,
// one outline and its placement selected by a rectangle, then op 51. Each
// outline's traces must carry its placement's designator in the project
// file the host saves (the document itself is only inspected).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "built_boardcore.h"
#include "common/xy_record.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using dova::test::built_library;
namespace bc = dova::boardcore;

constexpr int32_t kind_silk_top = 15;
constexpr int32_t gets_placement_records = -1;
constexpr int32_t name_traces_op = 51;
constexpr int32_t rect_pick_all = 0x70000;
constexpr double mm_per_in = 25.4;

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    return built_library().entry<E>();
}

struct outline {
    double x, y;        // origin [in]
    int quarter_turns;  // about the origin
    const char* designator;
    double centre_x, centre_y;  // of the drawn outline's box [in]
};
// Tracks of the outline in its own frame [in], of three lengths so that
// each turn is told apart.
constexpr std::array<std::array<double, 4>, 3> outline_tracks{
    {{0.0, 0.0, 0.4, 0.0}, {0.0, 0.0, 0.0, 0.2}, {0.3, 0.1, 0.3, 0.2}}};
// Centres of the outline's box (0..0.4 by 0..0.2) turned with it.
constexpr std::array<outline, 3> outlines{{{1.0, 1.0, 0, "U1", 1.2, 1.1},
                                           {2.5, 1.0, 1, "U2", 2.4, 1.2},
                                           {4.0, 1.5, 2, "U3", 3.8, 1.4}}};

std::string coordinate(double inches) { return std::to_string(static_cast<long>(inches * 10000.0 + (inches < 0 ? -0.5 : 0.5))); }

std::string silkscreen_gerber() {
    std::ostringstream g;
    g << "G04 three outlines and a stray track*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0080*%\nD10*\n";
    auto track = [&](double x1, double y1, double x2, double y2) {
        g << 'X' << coordinate(x1) << 'Y' << coordinate(y1) << "D02*\n"
          << 'X' << coordinate(x2) << 'Y' << coordinate(y2) << "D01*\n";
    };
    for (const outline& o : outlines)
        for (const auto& t : outline_tracks) {
            double a[2] = {t[0], t[1]}, b[2] = {t[2], t[3]};
            for (int i = 0; i < o.quarter_turns; ++i) {
                a[0] = -std::exchange(a[1], a[0]);
                b[0] = -std::exchange(b[1], b[0]);
            }
            track(o.x + a[0], o.y + a[1], o.x + b[0], o.y + b[1]);
        }
    track(1.0, 3.0, 1.4, 3.0);
    g << "M02*\n";
    return g.str();
}

// How many trace records of the saved project carry the name: the tag
// "line", then the name as a little-endian int32 byte count and its bytes.
int count_named_lines(const std::string& project, const std::string& name) {
    std::string key = "line";
    const auto n = static_cast<int32_t>(name.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key += name;
    int count = 0;
    for (size_t at = project.find(key); at != std::string::npos; at = project.find(key, at + 1)) ++count;
    return count;
}

TEST(TraceNamingBoard, EachOutlineTakesItsPlacementsDesignator) {
    ASSERT_TRUE(built_library().ok());
    const auto folder = dova::test::make_test_folder();
    ASSERT_TRUE(folder.ok());
    const std::filesystem::path silk = folder.path() / "board.gto";
    std::ofstream(silk) << silkscreen_gerber();

    const dova::test::built_document doc(400, 400);
    void* work = doc.handle();
    ASSERT_EQ(built_library().read_board_file(work, silk, kind_silk_top), 1);
    std::array<xy_record, outlines.size()> records{};
    for (size_t i = 0; i < outlines.size(); ++i) {
        records[i].x = outlines[i].centre_x * mm_per_in;
        records[i].y = outlines[i].centre_y * mm_per_in;
        records[i].label = outlines[i].designator;
        records[i].label2 = "SOT23";
    }
    entry<boardcore_export::_si_gets_2>()(work, gets_placement_records, static_cast<int32_t>(records.size()), 0, 0, 0,
                                          records.data(), nullptr);
    // The pads layers came first; the silkscreen goes in front of them.
    ASSERT_EQ(entry<boardcore_export::_getLayerNum>()(work), 5);
    const std::array<int32_t, 5> order{3, 1, 2, 4, 5};
    entry<boardcore_export::_reOrderLayers>()(work, order.data());

    const auto* w = static_cast<const bc::pcb_work*>(work);
    const bc::gbr_layer& first = *w->layers.front();
    ASSERT_EQ(first.kind, static_cast<uint32_t>(kind_silk_top));
    size_t items = 0;
    for (const auto& sub : first.sublayers) items += sub->items.size();
    ASSERT_EQ(items, 10u);

    // The first outline and its placement, by a rectangle round them.
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    const double box[] = {0.95, 0.95, 1.45, 1.25};
    entry<boardcore_export::_EDIT_sellectObjectRect>()(0, work, 0, box, rect_pick_all, counts.data(), &code);
    size_t selected = 0;
    for (const bc::layer_ptr& l : w->layers)
        for (const auto& sub : l->sublayers) selected += sub->selected.size();
    ASSERT_EQ(selected, 4u) << "three tracks and one placement";

    EXPECT_EQ(entry<boardcore_export::_select_test>()(work, name_traces_op, nullptr, nullptr, 0, 0, nullptr), 0);

    const std::filesystem::path saved = folder.path() / "board.prj";
    ASSERT_EQ(entry<boardcore_export::_saveLLHfile>()(work, saved.c_str(), 0, nullptr), 0);
    std::ifstream in(saved, std::ios::binary);
    const std::string project{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const outline& o : outlines) EXPECT_EQ(count_named_lines(project, o.designator), 3) << o.designator;
    EXPECT_EQ(count_named_lines(project, ""), 1) << "the stray track stays unnamed";
}

}  // namespace
