// Placement flashes handed to the reference designator list: the main
// window offscreen over the built boardcore.so, a real placement list
// imported through the placement import command, then the list command
// (65109) fills a scripted list window with boardcore's records.
#include <gtest/gtest.h>

#include <QDialog>
#include <QVariant>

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
    EXPECT_TRUE(box.texts.empty()) << box.texts.front().toStdString();
}

}  // namespace

#include "placement_road_test.moc"
