// Nets of real boards checked against what others say, through the built
// boardcore.so: clockblock's net count against the copper islands of
// gerbv's renders joined through its drill render, and the ODB++ switch
// board's extracted nets against the job's own net list.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "image_compare.h"
#include "process/process.h"
#include "test_support.h"

namespace {

using namespace dova;
using boardcore::pcb_work;
namespace fs = std::filesystem;

constexpr int32_t top_copper = 11, bottom_copper = 21;
constexpr int32_t net_step = 13;

// Union-find over pixel nodes.
struct disjoint_sets {
    std::vector<uint32_t> up;
    explicit disjoint_sets(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0u); }
    uint32_t find(uint32_t a) {
        while (up[a] != a) a = up[a] = up[up[a]];
        return a;
    }
    void join(uint32_t a, uint32_t b) { up[find(a)] = find(b); }
};

// Copper islands of two layers (8-connected ink) joined where a drill
// pixel has ink on both: the number of connected sets that hold copper.
size_t islands(const test::ink_mask& top, const test::ink_mask& bottom, const test::ink_mask& drill) {
    const int w = top.width, h = top.height;
    const size_t plane = static_cast<size_t>(w) * h;
    disjoint_sets sets(2 * plane);
    const auto node = [&](int layer, int x, int y) { return static_cast<uint32_t>(layer * plane + static_cast<size_t>(y) * w + x); };
    const test::ink_mask* masks[] = {&top, &bottom};
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!masks[layer]->at(x, y)) continue;
                const int next[][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
                for (const auto& d : next) {
                    const int nx = x + d[0], ny = y + d[1];
                    if (nx >= 0 && nx < w && ny < h && masks[layer]->at(nx, ny))
                        sets.join(node(layer, x, y), node(layer, nx, ny));
                }
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (drill.at(x, y) && top.at(x, y) && bottom.at(x, y)) sets.join(node(0, x, y), node(1, x, y));
    std::set<uint32_t> roots;
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (masks[layer]->at(x, y)) roots.insert(sets.find(node(layer, x, y)));
    return roots.size();
}

// gerbv renders at most 2000 pixels a side: a larger window is put
// together from tiles.
constexpr int gerbv_tile_px = 2000;

test::ink_mask render(const fs::path& file, const test::render_window& window, const fs::path& folder) {
    test::ink_mask out{window.width_px, window.height_px, {}};
    out.ink.assign(static_cast<size_t>(out.width) * out.height, false);
    for (int ty = 0; ty * gerbv_tile_px < window.height_px; ++ty)
        for (int tx = 0; tx * gerbv_tile_px < window.width_px; ++tx) {
            test::render_window tile = window;
            tile.origin_x = window.origin_x + tx * gerbv_tile_px / window.dpi;
            tile.origin_y = window.origin_y + ty * gerbv_tile_px / window.dpi;
            tile.width_px = std::min(gerbv_tile_px, window.width_px - tx * gerbv_tile_px);
            tile.height_px = std::min(gerbv_tile_px, window.height_px - ty * gerbv_tile_px);
            const fs::path png = folder / (file.stem().string() + "-" + std::to_string(tx) + "-" + std::to_string(ty) + ".png");
            std::string error;
            EXPECT_TRUE(test::render_with_gerbv(file, tile, png, &error)) << error;
            const test::ink_mask m = test::mask_of(QImage(QString::fromStdString(png.string())), 0xFFFFFF);
            EXPECT_EQ(m.width, tile.width_px);
            EXPECT_EQ(m.height, tile.height_px);
            if (m.width != tile.width_px || m.height != tile.height_px) return out;
            // Rows run from the top in both; tile row r lies r rows below
            // the tile's top edge.
            const int top_row = window.height_px - (ty * gerbv_tile_px + tile.height_px);
            for (int r = 0; r < m.height; ++r)
                for (int c = 0; c < m.width; ++c)
                    out.ink[static_cast<size_t>(top_row + r) * out.width + tx * gerbv_tile_px + c] = m.at(c, r);
        }
    return out;
}

int32_t last_layer(void* doc) { return test::built_library().entry<boardcore_export::_getLayerNum>()(doc) - 1; }

void set_kind(void* doc, int32_t index, int32_t kind) {
    test::built_library().entry<boardcore_export::_setLayerPara>()(doc, index, 0x0000FF, 0x0000FF, kind, 0);
}

TEST(NetsIndependent, ClockblockNetsAreGerbvsCopperIslands) {
    const test::built_boardcore& lib = test::built_library();
    ASSERT_TRUE(lib.ok());
    const fs::path board = test::fixture("gerber/boards/clockblock");
    const fs::path top = board / "clockblock-F_Cu.gbr", bottom = board / "clockblock-B_Cu.gbr",
                   drill = board / "clockblock.drl";
    const test::built_document doc(64, 64);
    ASSERT_EQ(lib.read_board_file(doc.handle(), top), 1);
    set_kind(doc.handle(), last_layer(doc.handle()), top_copper);
    ASSERT_EQ(lib.read_board_file(doc.handle(), bottom), 1);
    set_kind(doc.handle(), last_layer(doc.handle()), bottom_copper);
    ASSERT_EQ(lib.read_board_file(doc.handle(), drill), 1);
    double extents[4] = {};  // min x, min y, max x, max y of the layers
    lib.entry<boardcore_export::_getPCBLayRect>()(doc.handle(), extents, 0, last_layer(doc.handle()));
    const ::geo_rect box{extents[0], extents[1], extents[2], extents[3]};
    ASSERT_EQ(lib.entry<boardcore_export::_s_gbr_to_cad>()(doc.handle(), net_step, nullptr), 0);
    int32_t nets = 0;
    lib.entry<boardcore_export::_giveNetList>()(doc.handle(), &nets);

    test::render_window window;
    window.dpi = 800;
    window.origin_x = box.x1 - 0.05;
    window.origin_y = box.y1 - 0.05;
    window.width_px = static_cast<int>((box.x2 - box.x1 + 0.1) * window.dpi);
    window.height_px = static_cast<int>((box.y2 - box.y1 + 0.1) * window.dpi);
    const platform::temp_folder folder;
    const test::ink_mask t = render(top, window, folder.path());
    const test::ink_mask b = render(bottom, window, folder.path());
    const test::ink_mask d = render(drill, window, folder.path());
    ASSERT_EQ(t.ink.size(), b.ink.size());
    ASSERT_EQ(t.ink.size(), d.ink.size());
    const size_t expected = islands(t, b, d);
    EXPECT_GT(expected, 10u);
    EXPECT_EQ(static_cast<size_t>(nets), expected);
}

// The job's nets as its eda/data lists them: for each net but the
// unconnected one, the toeprints (component, pin) of its top subnets,
// placed where the components file puts them [in].
struct job_pin {
    std::string net;
    ::geo_point at;
};

std::vector<std::vector<::geo_point>> read_toeprints(const fs::path& components) {
    std::ifstream in(components);
    std::vector<std::vector<::geo_point>> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "CMP") out.emplace_back();
        if (head != "TOP" || out.empty()) continue;
        int pin = 0;
        double x = 0, y = 0;
        words >> pin >> x >> y;
        out.back().push_back({x / 25.4, y / 25.4});
    }
    return out;
}

std::vector<job_pin> read_job_pins(const fs::path& step) {
    const auto toeprints = read_toeprints(step / "layers/comp_+_top/components");
    std::ifstream in(step / "eda/data");
    std::vector<job_pin> out;
    std::string line, net;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "NET") words >> net;
        if (head != "SNT" || net == "$NONE$") continue;
        std::string kind, side;
        size_t comp = 0, toeprint = 0;
        words >> kind >> side >> comp >> toeprint;
        if (kind != "TOP" || side != "T") continue;
        EXPECT_LT(comp, toeprints.size());
        if (comp >= toeprints.size() || toeprint >= toeprints[comp].size()) continue;
        out.push_back({net, toeprints[comp][toeprint]});
    }
    return out;
}

// The net of the first top copper item holding the point; 0 for none.
int32_t extracted_net_at(const pcb_work& w, ::geo_point p) {
    for (const auto& layer : w.layers) {
        if (layer->kind != static_cast<uint32_t>(top_copper)) continue;
        for (const auto& sub : layer->sublayers)
            for (const auto& item : sub->items)
                if (item->contains_point(p)) return item->tag;
    }
    return 0;
}

// The switch board read, its signal layers typed, the net step run; then
// for every job pin the extracted net under it.
struct odb_nets {
    std::map<std::string, std::set<int32_t>> extracted_of_job;
    std::map<int32_t, std::set<std::string>> job_of_extracted;
    size_t pins = 0;
    size_t found = 0;
};

odb_nets extract_switch_board() {
    odb_nets out;
    const test::built_boardcore& lib = test::built_library();
    EXPECT_TRUE(lib.ok());
    if (!lib.ok()) return out;
    const fs::path zip = test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip");
    const platform::temp_folder folder;
    platform::process_options quiet;
    quiet.capture_output = true;
    const auto run = platform::run_program("7z", {"x", "-y", "-o" + folder.path().string(), zip.string()}, quiet);
    EXPECT_TRUE(run.started && run.exit_code == 0) << "7z (p7zip-full) unpacks the job";
    const std::vector<job_pin> pins = read_job_pins(folder.path() / "odb/steps/pcb");
    out.pins = pins.size();

    const test::built_document doc(64, 64);
    const std::string path = platform::gbk_from_path(zip);
    EXPECT_EQ(lib.entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr, 5, nullptr), 1);
    auto& work = *static_cast<pcb_work*>(doc.handle());
    for (int32_t i = 0; i < work.layer_count(); ++i) {
        if (work.layers[static_cast<size_t>(i)]->name == "TOP_LAYER") set_kind(doc.handle(), i, top_copper);
        if (work.layers[static_cast<size_t>(i)]->name == "BOTTOM_LAYER") set_kind(doc.handle(), i, bottom_copper);
    }
    EXPECT_EQ(lib.entry<boardcore_export::_s_gbr_to_cad>()(doc.handle(), net_step, nullptr), 0);
    EXPECT_GT(work.nets.size(), 1u);
    for (const job_pin& p : pins) {
        const int32_t net = extracted_net_at(work, p.at);
        if (net == 0) continue;
        ++out.found;
        out.extracted_of_job[p.net].insert(net);
        out.job_of_extracted[net].insert(p.net);
    }
    return out;
}

TEST(NetsIndependent, OdbJobNetsEachLieInOneExtractedNet) {
    const odb_nets n = extract_switch_board();
    ASSERT_GT(n.pins, 40u);
    EXPECT_GT(n.found, n.pins * 9 / 10) << "toeprints on top copper";
    EXPECT_GE(n.extracted_of_job.size(), 10u);
    for (const auto& [job, ours] : n.extracted_of_job) EXPECT_EQ(ours.size(), 1u) << "job net " << job;
}

// The switch board's pads at 45 and 225 degrees only keep clear of their
// neighbours when the job's clockwise angles are turned the host's way.
TEST(NetsIndependent, OdbExtractedNetsEachHoldOneJobNet) {
    const odb_nets n = extract_switch_board();
    for (const auto& [ours, job] : n.job_of_extracted) EXPECT_EQ(job.size(), 1u) << "extracted net " << ours;
}

}  // namespace
