// Both part lists on the road: the main window offscreen over the built
// boardcore.so with the program's own list windows. Two equal two-pad groups
// with the texts R1 and R2 read from a DXF beside them; one group selected,
// the part command lists the part made of it and of its copy; automatic
// naming names them from the texts; the placement file is written and read
// back. A real placement list imported, the designator list sorts by X and
// finds R1 as it is typed, centring the view on it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chosen_path.h"
#include "dialogs/parts/designator_list.h"
#include "dialogs/parts/part_list_dialog.h"
#include "parts_road.h"
#include "services/xy_list.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/launched_windows.h"
#include "shell/launch/part_list_makers.h"
#include "shell/layers/layer_edit_commands.h"
#include "ui/check_list.h"
#include "ui/report_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t dxf_file_type = 6;
constexpr int32_t kind_characters = 8;
constexpr int32_t make_parts = 90010, designator_list = 65109;
constexpr double group_x[2] = {1.0, 2.0};  // [in], both at y = 1
constexpr double mm_per_inch = 25.4;

std::string two_groups() {
    std::ostringstream out;
    out << "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nG01*\n";
    for (double x : group_x) {
        dova::test::pad_region(out, x, 1.0, 0.06, 0.03);
        dova::test::pad_region(out, x + 0.2, 1.0, 0.06, 0.03);
    }
    out << "M02*\n";
    return out.str();
}

// The designators above each group, as a drawing in millimetres.
std::string designator_texts() {
    std::ostringstream out;
    out << "0\nSECTION\n2\nENTITIES\n";
    const char* names[2] = {"R1", "R2"};
    for (int i = 0; i < 2; ++i)
        out << "0\nTEXT\n8\nSILK\n10\n" << (group_x[i] + 0.05) * mm_per_inch << "\n20\n" << 1.08 * mm_per_inch
            << "\n30\n0.0\n40\n1.0\n1\n" << names[i] << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

class PartListsRoad : public dova::test::parts_road {
protected:
    void SetUp() override {
        parts_road::SetUp();
        if (HasFatalFailure()) return;
        AddPartListDialogs(dlg, commands, settings, env, *state->launchers, dova::test::english_text);
    }
    void TearDown() override {
        RemovePartListDialogs();
        ui::dialogs().add(xy_import_template_id, {});
        parts_road::TearDown();
    }
    // The board point's place in the view [px].
    QPointF in_view(double x, double y) {
        geo_point p{x, y};
        library.table._LPtoDPx(work, &p, 1);
        return {p.x, p.y};
    }
};

TEST_F(PartListsRoad, PartsNamedWrittenAndFoundByDesignator) {
    const BoardcoreExportTable& core = library.table;
    read_pads_to_pads_layer(two_groups(), 4);
    if (HasFatalFailure()) return;

    // The first group selected: the part command makes its part and the
    // copy's and lists the group.
    select_box(0.9, 0.9, 1.3, 1.1);
    commands.DoCommand(make_parts);
    auto* list = qobject_cast<CDialog_get_pn_list*>(ui::dialogs().existing(CDialog_get_pn_list::template_id));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->frameGeometry().right(), dlg.frameGeometry().right()) << "at the main window's upper right";
    EXPECT_EQ(list->frameGeometry().top(), dlg.frameGeometry().top() + upper_right_drop);
    ui::report_list& rows = list->list();
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    EXPECT_EQ(list->windowTitle(), "PNs ( 2 / 2 )");
    const QString package = rows.topLevelItem(0)->text(part_list_edit::col_package);
    EXPECT_FALSE(package.isEmpty());
    EXPECT_EQ(rows.topLevelItem(1)->text(part_list_edit::col_package), package);

    // The designators from a drawing, on a character layer.
    const std::filesystem::path dxf = folder.path() / "names.dxf";
    std::ofstream(dxf, std::ios::binary) << designator_texts();
    const int32_t before = core._getLayerNum(work);
    const std::string dxf_path = dxf.string();
    int32_t option = 0;
    ASSERT_NE(core._readGerbData(work, dxf_path.c_str(), nullptr, dxf_file_type, &option), 0);
    core._dxf_read_end();
    ASSERT_GT(core._getLayerNum(work), before);
    // The drawing's layers hold characters: the user gives them that type.
    for (layer_para_ex p : layer_records()) {
        if (p.index < before) continue;
        EXPECT_GT(core._getLayerObjN(work, p.index), 0);
        p.kind = kind_characters;
        core._setLayerParaEx(work, &p);
    }
    dlg.RegisterNewLayers();

    dova::test::click(*list, CDialog_get_pn_list::id_auto_name);
    ASSERT_EQ(rows.topLevelItemCount(), 2);
    const std::vector<part_list_record>& parts = list->edit().records();
    ASSERT_EQ(parts.size(), 2u);
    for (const part_list_record& p : parts) {
        SCOPED_TRACE(p.x);
        EXPECT_STREQ(p.name, p.x < 1.5 ? "R1" : "R2") << "named from the text beside it";
    }
    EXPECT_EQ(rows.topLevelItem(0)->text(part_list_edit::col_name), QString::fromLatin1(parts[0].name));
    dova::test::save_screenshot(*list, "parts/part_list");

    // The placement file, in the display unit.
    dova::test::chosen_path dialogs(QString::fromStdString((folder.path() / "placement").string()));
    ui::scoped_file_dialogs use_dialogs{dialogs};
    box.expect(ui::id_ok);
    dova::test::click(*list, CDialog_get_pn_list::id_write_csv);
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(box.texts[0], "CSV file saved.");
    std::ifstream in(folder.path() / "placement.csv", std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, ',');) fields.push_back(f);
        lines.push_back(fields);
    }
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(lines[i].size(), 5u);
        EXPECT_EQ(lines[i][0], parts[i].name);
        EXPECT_NEAR(std::stod(lines[i][1]), parts[i].x * settings.DisplayUnitFactor, 1e-4);
        EXPECT_EQ(lines[i][4], package.toStdString());
    }

    // A real placement list imported; the designator list shows it.
    const std::vector<PlacementRow> placed =
        dova::test::placement_rows(dova::test::fixture("xy/openrpncalc-main/main.kicad_pcb_positions.csv"));
    ui::dialogs().add(xy_import_template_id, [&placed](QWidget*) {
        const placement_links* links = PendingPlacementLinks();
        if (links == nullptr) return 2;
        ImportXyPlacementRows(placed, 0, {}, static_cast<int32_t>(placed.size()), *links);
        return 1;
    });
    commands.DoCommand(import_xy_command);
    commands.DoCommand(designator_list);
    auto* designators = qobject_cast<CDialog_pns_v_f*>(state->launchers->reference_designators());
    ASSERT_NE(designators, nullptr);
    ASSERT_TRUE(designators->isVisible());
    CxyvfListCtrl& table = designators->list();
    ASSERT_EQ(table.topLevelItemCount(), static_cast<int>(placed.size()));

    // A click on the X heading: the first sort of the run puts the largest x first.
    QHeaderView& header = *table.header();
    const int x_column = designator_list_edit::col_x;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(x_column) + header.sectionSize(x_column) / 2,
                             header.height() / 2));
    double previous = 1e300;
    for (int r = 0; r < table.topLevelItemCount(); ++r) {
        const double x = table.topLevelItem(r)->text(x_column).toDouble();
        EXPECT_LE(x, previous) << "row " << r;
        previous = x;
    }

    // Typing r1 selects R1 and centres the view on it.
    designators->activateWindow();
    QTest::keyClicks(designators->item(CDialog_pns_v_f::id_find_text), "r1");
    ASSERT_NE(table.currentItem(), nullptr);
    EXPECT_EQ(table.currentItem()->text(designator_list_edit::col_name), "R1");
    const auto r1 = std::find_if(placed.begin(), placed.end(), [](const PlacementRow& p) { return p.reference == "R1"; });
    ASSERT_NE(r1, placed.end());
    const QPointF at = in_view(r1->x / mm_per_inch, r1->y / mm_per_inch);
    EXPECT_NEAR(at.x(), dlg.ViewSize().width / 2.0, 2.0);
    EXPECT_NEAR(at.y(), dlg.ViewSize().height / 2.0, 2.0);
    dova::test::save_screenshot(*designators, "parts/designator_list");
}

}  // namespace
