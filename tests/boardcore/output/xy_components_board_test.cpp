// Components from placement data on a real board, through the built
// boardcore.so as another host would drive it: the ODB++ switch board read,
// its parts turned into placement records and removed, then, per component
// type, the paste pads under its first placement selected and op 22001 run.
// Every placement of the type whose pads lie on the paste layer must get a
// part, all at one offset from their placements in the placements' frame.
// The board with the parts made is saved as screenshots/xy_components.png.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "common/part_list_record.h"
#include "common/part_pin_record.h"
#include "common/xy_record.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using dova::test::built_library;
namespace fs = std::filesystem;
namespace bc = dova::boardcore;

constexpr int32_t odb_read_type = 5;
constexpr int32_t gets_placement_records = -1, gets_bom_groups = 1;
constexpr int32_t name_code_select = 1;
constexpr int32_t make_components = 22001, delete_parts = 22003;
constexpr int32_t kind_paste_top = 14;
constexpr double offset_tolerance_mm = 0.02;

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    return built_library().entry<E>();
}

struct placed {
    std::string name, type;
    double x = 0, y = 0, angle = 0;  // [mm], [deg]
    std::vector<geo_point> pins;     // [in]
};

// Whether every pin centre lies on an item of the layer (inspected only).
bool pads_on_layer(const bc::gbr_layer& l, const placed& p) {
    for (const geo_point& pin : p.pins) {
        bool hit = false;
        for (const auto& sub : l.sublayers)
            for (const bc::item_ptr& item : sub->items) hit = hit || item->contains_point(pin);
        if (!hit) return false;
    }
    return !p.pins.empty();
}

TEST(XyComponentsBoard, SwitchBoardPartsFromTheirPlacements) {
    ASSERT_TRUE(built_library().ok());
    const dova::test::built_document doc(800, 800);
    void* work = doc.handle();
    const std::string path =
        dova::platform::gbk_from_path(dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"));
    ASSERT_EQ(entry<boardcore_export::_readGerbData>()(work, path.c_str(), nullptr, odb_read_type, nullptr), 1);

    // The parts as placements: designator, package name as the type.
    int32_t count = 0;
    const part_list_record* list = entry<boardcore_export::_getPtocs>()(work, &count);
    ASSERT_EQ(count, 27);
    std::vector<placed> parts(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        placed& p = parts[static_cast<size_t>(i)];
        p.name = list[i].name;
        p.type = list[i].package;
        p.x = list[i].x * 25.4;
        p.y = list[i].y * 25.4;
        p.angle = list[i].display_angle;
        ASSERT_EQ(list[i].side, 0) << "the board's parts are all on the top";
    }
    int32_t pins = 0;
    const part_pin_record* pin_list = entry<boardcore_export::_getPartPins>()(work, &pins);
    for (int32_t i = 0; i < pins; ++i)
        parts[static_cast<size_t>(pin_list[i].part_index)].pins.push_back({pin_list[i].x, pin_list[i].y});

    std::vector<xy_record> records(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        records[i].x = parts[i].x;
        records[i].y = parts[i].y;
        records[i].angle = parts[i].angle;
        records[i].label = parts[i].name.c_str();
        records[i].label2 = parts[i].type.c_str();
    }
    entry<boardcore_export::_si_gets_2>()(work, gets_placement_records, count, 0, 0, 0, records.data(), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        entry<boardcore_export::_givePsName_single>()(work, 1, nullptr, name_code_select);
        entry<boardcore_export::_xy_gbr_to_cad>()(work, delete_parts, nullptr);
    }
    ASSERT_EQ(entry<boardcore_export::_getPtocs>()(work, &count), nullptr);
    ASSERT_EQ(count, 0) << "the parts are gone";

    // The top paste layer takes its kind, as the layer-type command gives it.
    const auto* w = static_cast<const bc::pcb_work*>(work);
    int32_t paste = -1;
    for (int32_t i = 0; i < w->layer_count(); ++i)
        if (w->layers[static_cast<size_t>(i)]->name == "TOP_PASTE") paste = i;
    ASSERT_GE(paste, 0);
    const bc::gbr_layer& l = *w->layers[static_cast<size_t>(paste)];
    entry<boardcore_export::_setLayerPara>()(work, paste, static_cast<int32_t>(l.colour),
                                             static_cast<int32_t>(l.colour2), kind_paste_top, 0);

    // Per type, the first placement's pads on the paste layer and the
    // placement selected (the placement grouping's selection shows the top
    // paste and placement layers, both editable), then op 22001.
    std::map<std::string, std::vector<size_t>> by_type;
    for (size_t i = 0; i < parts.size(); ++i) by_type[parts[i].type].push_back(i);
    const int32_t show[] = {0, 1, 0, 1, 0};
    int32_t edit[] = {0, 1, 0, 1, 0};
    for (const auto& [type, members] : by_type) {
        const placed& first = parts[members.front()];
        xy_record* groups = nullptr;
        int32_t group_count = 0;
        entry<boardcore_export::_si_gets_2>()(work, gets_bom_groups, 0, 0, 0, 0, &groups, &group_count);
        int32_t group = -1;
        for (int32_t g = 0; g < group_count; ++g)
            if (groups[g].label == first.name && groups[g].bottom == 0) group = g;
        ASSERT_GE(group, 0) << first.name;
        ASSERT_EQ(entry<boardcore_export::_selectdrawonexy>()(work, group, show, edit), 1) << first.name;
        for (const geo_point& pin : first.pins) {
            int32_t counts[7] = {}, code = 0;
            entry<boardcore_export::_EDIT_sellectObjectPoint>()(1, work, 0, &pin, counts, &code);
        }
        entry<boardcore_export::_xy_gbr_to_cad>()(work, make_components, nullptr);
    }

    // Parts made and placements missed, per type; one offset per type.
    const part_list_record* made = entry<boardcore_export::_getPtocs>()(work, &count);
    std::map<std::string, const part_list_record*> made_by_name;
    for (int32_t i = 0; i < count; ++i) made_by_name[made[i].name] = &made[i];
    int32_t with_pads = 0, found = 0;
    for (const auto& [type, members] : by_type) {
        int32_t parts_made = 0, missed = 0;
        bool have_offset = false;
        double ox = 0, oy = 0;
        for (const size_t i : members) {
            const placed& p = parts[i];
            const bool expected = pads_on_layer(*w->layers[static_cast<size_t>(paste)], p);
            with_pads += expected ? 1 : 0;
            const auto it = made_by_name.find(p.name);
            if (it == made_by_name.end()) {
                missed += 1;
                EXPECT_FALSE(expected) << p.name << " (" << type << ") has its pads on the paste layer but no part";
                continue;
            }
            ++parts_made;
            ++found;
            // The part centre seen from the placement, turned back by the
            // placement's angle.
            const double dx = it->second->x * 25.4 - p.x, dy = it->second->y * 25.4 - p.y;
            const double a = -p.angle * std::numbers::pi / 180.0;
            const double fx = dx * std::cos(a) - dy * std::sin(a), fy = dx * std::sin(a) + dy * std::cos(a);
            if (!have_offset) {
                ox = fx, oy = fy, have_offset = true;
                continue;
            }
            EXPECT_NEAR(fx, ox, offset_tolerance_mm) << p.name << " (" << type << ")";
            EXPECT_NEAR(fy, oy, offset_tolerance_mm) << p.name << " (" << type << ")";
        }
        std::printf("type %-28s placements %2zu  parts made %2d  missed %2d\n", type.c_str(), members.size(),
                    parts_made, missed);
    }
    EXPECT_GT(with_pads, 15) << "most placements have paste pads";
    EXPECT_GE(found, with_pads);

    // The board with the parts made, each in a colour of its type.
    std::vector<int32_t> pairs;
    const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x0080FF, 0xFF8000};
    std::map<std::string, size_t> type_index;
    for (int32_t i = 0; i < count; ++i) {
        const size_t k = type_index.emplace(made[i].package, type_index.size()).first->second;
        pairs.push_back(i);
        pairs.push_back(static_cast<int32_t>(colours[k % std::size(colours)]));
    }
    for (int32_t i = 0; i < w->layer_count(); ++i) entry<boardcore_export::_setLayerDraw>()(work, i, 1);
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "xy.bmp";
    double margin = 0.05;
    int32_t width = 0, height = 0;
    ASSERT_EQ(entry<boardcore_export::_si_out_bp2_homebom>()(work, pairs.data(), count, bmp.c_str(), 400, 400,
                                                             nullptr, &margin, &width, &height),
              1);
    QImage picture(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(picture.isNull());
    fs::create_directories(DOVA_SCREENSHOTS_DIR);
    ASSERT_TRUE(picture.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/xy_components.png")));
}

}  // namespace
