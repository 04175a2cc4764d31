// Placement flashes handed to the reference designator list: the main
// window offscreen over the built boardcore.so, a real placement list
// imported through the placement import command, then the list command
// (65109) fills a scripted list window with boardcore's records.
#include <gtest/gtest.h>

#include <QDialog>
#include <QVariant>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "placement_road.h"
#include "services/bom_user_section.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t part_list_command = 65109;
constexpr int32_t kind_placement_top = 5;
constexpr int32_t kind_placement_bottom = 6;
constexpr int32_t kind_paste_top = 14;
constexpr int32_t make_components = 22001;
constexpr int32_t add_rectangle = 2;  // _EDIT_add: a rectangle flash of the box
// The rectangle selection's word: flashes and traces whose box lies inside.
constexpr int32_t select_inside = (1 << 16) | (1 << 17) | (1 << 18);
double mm_in(double v) { return v / 25.4; }

// What the list window was handed, copied when it fills itself (the
// records belong to boardcore).
struct handed_record {
    std::string label;
    double x, y;
    int32_t bottom, part, layer, item;
};
std::vector<handed_record> handed;
int fills = 0;

// The reference designator list of the test: it keeps the records the
// launcher hands it.
class scripted_part_list : public QDialog {
    Q_OBJECT
public:
    explicit scripted_part_list(QWidget* parent) : QDialog(parent) { resize(240, 320); }

public slots:
    void FillPartList() {
        ++fills;
        handed.clear();
        const auto* r = static_cast<const xy_record*>(property("part_list").value<void*>());
        const int n = property("part_count").toInt();
        for (int i = 0; r != nullptr && i < n; ++i)
            handed.push_back({r[i].label ? r[i].label : "", r[i].x, r[i].y, r[i].bottom, r[i].package_index,
                              r[i].layer_number, r[i].running_number});
    }
};

class PlacementRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        // The program's launchers; the list window is the test's.
        state = AddHandlerCommands(commands, dlg, {});
        handed.clear();
        fills = 0;
        ui::dialogs().add_modeless(launched_template::reference_designators,
                                   [](QWidget* parent) { return new scripted_part_list(parent); });
    }
    void TearDown() override {
        ui::dialogs().add_modeless(launched_template::reference_designators, {});
        ui::dialogs().add(xy_import_template_id, {});
        state.reset();
        placement_road::TearDown();
    }
    // Pixels of the shown board in the colour 0x00BBGGRR; -1 when that is
    // the background's (a layer nobody could see).
    int pixels_of(uint32_t colour) {
        const QImage image = dlg.board_view()->screen_image();
        const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        if (wanted == image.pixel(0, 0)) return -1;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == wanted;
        return n;
    }

    std::shared_ptr<handler_commands> state;
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

TEST_F(PlacementRoad, TheListIsHandedOneRecordPerPlacementFlash) {
    const std::vector<PlacementRow> rows =
        dova::test::placement_rows(dova::test::fixture("xy/openrpncalc-main/main.kicad_pcb_positions.csv"));
    ASSERT_EQ(rows.size(), 128u);
    // The import dialog's part: it hands the list's rows over.
    ui::dialogs().add(xy_import_template_id, [&rows](QWidget*) {
        const placement_links* links = PendingPlacementLinks();
        if (links == nullptr) return 2;
        ImportXyPlacementRows(rows, 0, {}, static_cast<int32_t>(rows.size()), *links);
        return 1;
    });

    // Before any import there is nothing to list: the window stays hidden.
    commands.DoCommand(part_list_command);
    EXPECT_TRUE(handed.empty());

    commands.DoCommand(import_xy_command);
    const std::vector<layer_para_ex> layers = layer_records();
    std::map<int32_t, int32_t> layer_of_kind;  // kind -> layer number (position + 1)
    for (const layer_para_ex& l : layers) layer_of_kind.emplace(l.kind, l.index + 1);
    ASSERT_TRUE(layer_of_kind.count(kind_placement_top)) << "no top placement layer";
    ASSERT_TRUE(layer_of_kind.count(kind_placement_bottom)) << "no bottom placement layer";
    // The fitted board shows the placement flashes in their layer's colour,
    // a dot or more each.
    dlg.FitViewToBoard();
    const uint32_t top_colour = layers[static_cast<size_t>(layer_of_kind[kind_placement_top] - 1)].colour;
    const int dots = pixels_of(top_colour);
    EXPECT_GE(dots, static_cast<int>(rows.size()) / 2);
    EXPECT_LT(dots, side * side / 100) << "more than flashes drawn in the layer's colour";
    const std::filesystem::path shots = std::filesystem::path(DOVA_SCREENSHOTS_DIR) / "placement_road";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "placement_layers.png").string())));

    commands.DoCommand(part_list_command);
    QWidget* list = state->launchers->reference_designators();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_GE(fills, 1);
    // Every placement is on the top side: one record per flash of the top
    // layer, numbered 1..n among its items, each with its own designator
    // where the file placed it, and no part of that name yet.
    ASSERT_EQ(handed.size(), rows.size());
    std::map<std::string, const PlacementRow*> by_name;
    for (const PlacementRow& r : rows) by_name.emplace(r.reference, &r);
    ASSERT_EQ(by_name.size(), rows.size()) << "the fixture repeats a designator";
    std::set<int32_t> items;
    for (const handed_record& h : handed) {
        SCOPED_TRACE(h.label);
        EXPECT_EQ(h.layer, layer_of_kind[kind_placement_top]);
        EXPECT_EQ(h.bottom, 0);
        EXPECT_EQ(h.part, 0);
        items.insert(h.item);
        const auto found = by_name.find(h.label);
        ASSERT_NE(found, by_name.end()) << "a record of no placement";
        EXPECT_NEAR(h.x * 25.4, found->second->x, 1e-6);
        EXPECT_NEAR(h.y * 25.4, found->second->y, 1e-6);
        by_name.erase(found);
    }
    EXPECT_TRUE(by_name.empty());
    ASSERT_EQ(items.size(), rows.size());
    EXPECT_EQ(*items.begin(), 1);
    EXPECT_EQ(*items.rbegin(), static_cast<int32_t>(rows.size()));

    // Parts for two placements through the engine: pads on a top paste
    // layer under two placements apart from the others (the list gives no
    // component types, so every placement is of one type), the first one's
    // pads and placement selected, then the placement-guided extraction.
    // The list names their parts by number; the other placements have none.
    const auto apart = [&](const handed_record& h) {
        for (const handed_record& o : handed)
            if (&o != &h && std::hypot(o.x - h.x, o.y - h.y) < mm_in(4)) return false;
        return true;
    };
    std::vector<size_t> chosen;
    for (size_t i = 0; i < handed.size() && chosen.size() < 2; ++i)
        if (apart(handed[i])) chosen.push_back(i);
    ASSERT_EQ(chosen.size(), 2u);
    const BoardcoreExportTable& core = library.table;
    const int32_t paste = core._addLayer(work, "paste top", kind_paste_top);
    ASSERT_GE(paste, 0);
    for (const size_t i : chosen)
        for (const double dx : {-0.8, 0.8}) {
            const double x = handed[i].x + mm_in(dx), y = handed[i].y, r = mm_in(0.3);
            const double box[] = {x - r, y - r, x + r, y + r};
            core._EDIT_add(work, paste, 0, box, 0, add_rectangle);
        }
    const int32_t show[] = {0, 1, 0, 1, 0};
    int32_t edit[] = {0, 1, 0, 1, 0};
    ASSERT_EQ(core._selectdrawonexy(work, static_cast<int32_t>(chosen[0]), show, edit), 1);
    const handed_record& first = handed[chosen[0]];
    const double pads_box[] = {first.x - mm_in(1.5), first.y - mm_in(1), first.x + mm_in(1.5), first.y + mm_in(1)};
    int32_t counts[7] = {}, code = 0;
    core._EDIT_sellectObjectRect(1, work, 0, pads_box, select_inside, counts, &code);
    EXPECT_EQ(core._xy_gbr_to_cad(work, make_components, nullptr), 0);
    commands.DoCommand(part_list_command);
    ASSERT_EQ(handed.size(), rows.size());
    for (size_t i = 0; i < handed.size(); ++i) {
        SCOPED_TRACE(handed[i].label);
        const int32_t part = i == chosen[0] ? 1 : i == chosen[1] ? 2 : 0;
        EXPECT_EQ(handed[i].part, part);
    }
    EXPECT_TRUE(box.texts.empty()) << box.texts.front().toStdString();
}

}  // namespace

#include "placement_road_test.moc"
