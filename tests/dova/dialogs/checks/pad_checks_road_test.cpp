// The pad extraction, the clearance check and the pad information list on
// the road: the main window offscreen over the built boardcore.so with a
// board the test writes (twelve copper pads, two of them 0.004 in apart,
// their mask openings 0.002 in larger and drill holes under the round
// ones). The pads are found through command 60039, the close pair marked
// through 60042 and the ready pads listed and copied through 81037.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/plugin_contract.h"
#include "common/selection_records.h"
#include "dialogs/checks/board_layers.h"
#include "dialogs/checks/clearance_checks.h"
#include "dialogs/checks/pad_extraction.h"
#include "dialogs/checks/pad_info_list.h"
#include "dialogs/checks/selection_clearance.h"
#include "dialogs/layers/layer_type_table.h"
#include "placement_road.h"
#include "services/xy_list.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/check_dialogs.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

constexpr int32_t pad_choice_command = 60039;
constexpr int32_t clearance_command = 60042;
constexpr int32_t pads_info_command = 81037;
constexpr int32_t selection_clearance_command = 81017;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t drill_file_type = 10;
// The target layer is passed as a double through the call's pointer argument, as the ready pads
// test does with 1.0.
constexpr int32_t move_selection_into_layer = 1006;
// Used in the item number's place to select everything on the given layer.
constexpr int32_t select_layer_items = -4;
constexpr int32_t clear_selection = 0;

// Centre positions in inches; the shape flag also decides whether the pad gets a drill hole.
struct test_pad {
    double x, y;  // [in]
    bool round;   // round 0.040 in, else a 0.060 × 0.030 in box
};
// Six round pads in a row, the last 0.044 in from its neighbour (a gap of
// 0.004 in), six boxes 0.1 in apart below them.
const std::vector<test_pad>& board_pads() {
    // Built once and shared by the Gerber, drill and expected-value code, so they cannot disagree.
    // The close pair's gap is 0.044 − 2 × 0.020 = 0.004 in; the next smallest gap is 0.040 in,
    // between the 0.060 in wide boxes.
    static const std::vector<test_pad> pads = [] {
        std::vector<test_pad> p;
        for (double x : {0.1, 0.2, 0.3, 0.4, 0.5, 0.544}) p.push_back({x, 0.4, true});
        for (double x : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}) p.push_back({x, 0.2, false});
        return p;
    }();
    return pads;
}

// The pads without a drill hole: the pads the finder keeps.
std::size_t smd_pad_count() {
    // Every round pad is drilled, so counting the boxes gives the answer: six.
    return static_cast<std::size_t>(
        std::count_if(board_pads().begin(), board_pads().end(), [](const test_pad& p) { return !p.round; }));
}

std::string coord(double inches) {
    char t[32];
    std::snprintf(t, sizeof t, "%ld", std::lround(inches * 10000));
    return t;
}

// The pads as Gerber, each grown by `grow` [in].
std::string gerber(double grow) {
    std::ostringstream g;
    // The 2.4 format, absolute with leading zeros left out, has to agree with what coord() prints.
    g << "%FSLAX24Y24*%\n%MOIN*%\n";
    // The growth is added to the full diameter and to both box sides, so an edge moves out by half
    // of it: 0.002 gives a 0.042 circle and a 0.062 × 0.032 box.
    g << "%ADD10C," << 0.040 + grow << "*%\n%ADD11R," << 0.060 + grow << "X" << 0.030 + grow << "*%\n";
    // One pass per shape, so each aperture is selected once and then flashed at all of its pads.
    for (int round : {1, 0}) {
        g << (round ? "D10*\n" : "D11*\n");
        for (const test_pad& p : board_pads())
            if (p.round == (round == 1)) g << "X" << coord(p.x) << "Y" << coord(p.y) << "D03*\n";
    }
    g << "M02*\n";
    return g.str();
}

std::string drill() {
    std::ostringstream d;
    // LZ means that leading zeros are present, so the coordinates below are padded to six digits:
    // 0.1 in is written 001000. The 0.020 in tool fits inside the 0.040 in pads.
    d << "M48\nINCH,LZ\nT1C0.020\n%\nT1\n";
    for (const test_pad& p : board_pads()) {
        if (!p.round) continue;
        char line[64];
        std::snprintf(line, sizeof line, "X%06ldY%06ld\n", std::lround(p.x * 10000), std::lround(p.y * 10000));
        d << line;
    }
    d << "M30\n";
    return d.str();
}

// Keeps each copied text in order instead of touching the desktop clipboard, so a test can check
// both the number of copies and their content.
class kept_clipboard final : public ui::clipboard {
public:
    void set_text(const QString& t) override { texts.push_back(t); }
    std::vector<QString> texts;
};

// Fixture that loads copper, mask and drill as three layers into the window's board, with the
// check dialogs hooked to its commands. The helpers read the board back through the library table,
// so the tests judge the board itself as well as the windows.
class PadChecksRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        // A fatal failure in the base class only returns from its own SetUp; going on would use a
        // window and library that may not be ready.
        if (HasFatalFailure()) return;
        env.Load(folder.path() / "env_dova.ini");
        // The type table is shared by the whole process, so it is copied here and put back in
        // TearDown; the built-in rows then replace whatever an earlier test left.
        saved_types = LayerTypeTable();
        LayerTypeTable().rows.clear();
        for (int n = 1; n <= layer_type_row_count; ++n) LayerTypeTable().rows.push_back(builtin_layer_type(n));
        handler_command_links links;
        state = AddHandlerCommands(commands, dlg, std::move(links));
        // The check dialogs are hooked onto the command table after the general handlers, and are
        // taken off again first in TearDown, while the window and commands still exist.
        AddCheckDialogs(dlg, commands, settings, env, {});
        write("top.gtl", gerber(0.0));
        write("top.gts", gerber(0.002));
        write("drill.drl", drill());
        // The kinds the input dialog gives: the name "top" alone makes the
        // recognition say top copper, so the mask's kind is chosen there.
        read("top.gtl", gerber_file_type, 11);
        read("top.gts", gerber_file_type, 12);
        read("drill.drl", drill_file_type, 50);
    }
    void TearDown() override {
        RemoveCheckDialogs();
        // Catches a test whose command never opened the window it had scripted; otherwise the
        // checks inside that script would be skipped silently.
        EXPECT_TRUE(runner.done()) << "a scripted window was never run";
        state.reset();
        LayerTypeTable() = saved_types;
        placement_road::TearDown();
    }
    void write(const char* name, const std::string& text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
    }
    void read(const char* name, int32_t type, int32_t kind) {
        const std::u16string wide = (folder.path() / name).u16string();
        DrillReadOptions drill_options;
        drill_options.layer_kind = kind;
        drill_options.draw_flag = 1;
        GerberReadOptions gerber_options;
        gerber_options.layer_kind = kind;
        gerber_options.draw_flag = 1;
        // The layer gets the colour its kind has in the type table; if no row has that kind, the
        // options keep their default colour.
        for (const LayerTypeEntry& row : LayerTypeTable().rows)
            if (row.type_code == kind) drill_options.colour = gerber_options.colour = row.colour;
        // The library takes an untyped pointer and the file type tells it which structure lies
        // behind it, so the two must match. Both are filled above, but only one is handed over.
        void* options = type == drill_file_type ? static_cast<void*>(&drill_options) : &gerber_options;
        // Non-zero means success. A failed assertion leaves only this helper, so the caller
        // carries on.
        ASSERT_NE(library.table._readGerbData(work, wide.c_str(), nullptr, type, options), 0) << name;
        // The file was read straight into the board through the library, so the window has to be
        // told about the new layer before its lists are refreshed.
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    // The position in the freshly read layer list serves as the layer number in the other calls;
    // -1 means no such name. Look it up again after a command that adds layers.
    int32_t layer_named(const char* name) {
        const std::vector<board_layer> layers = ReadBoardLayers(library.table, work);
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }
    // Layer -1 turns into a huge index, so at() throws instead of reading out of bounds.
    int32_t kind_of(int32_t layer) {
        const std::vector<board_layer> layers = ReadBoardLayers(library.table, work);
        return layers.at(static_cast<std::size_t>(layer)).record.kind;
    }
    // The rows are copied out of the library's array at once, so the result does not depend on
    // later calls; a null array gives an empty list.
    std::vector<pad_info_record> pads_of(int32_t layer) {
        pad_info_record* rows = nullptr;
        const int32_t n = library.table._getPadsInfo(work, &rows, layer);
        return rows ? std::vector<pad_info_record>(rows, rows + n) : std::vector<pad_info_record>{};
    }
    // Finds a window that stays open beside the main one; null if there is none. It also finds
    // hidden windows, so callers check visibility themselves.
    template <class W>
    W* window() {
        return dlg.findChild<W*>();
    }
    void save(const char* name) { dova::test::save_screenshot(dlg, std::string("checks/") + name); }
    // Pads found through the command and its window.
    int32_t find_pads() {
        // This window is not modal: the command returns with it open, so it is looked up as a
        // child and clicked here instead of being scripted through the runner.
        commands.DoCommand(pad_choice_command);
        auto* d = window<cform_auto_get_pads>();
        if (d == nullptr) return -1;
        EXPECT_TRUE(d->isVisible());
        // The three boxes are not touched by the test; they must already stand on the right layers
        // when the window opens.
        EXPECT_EQ(d->cur_sel(cform_auto_get_pads::id_signal), layer_named("top.gtl"));
        EXPECT_EQ(d->cur_sel(cform_auto_get_pads::id_mask), layer_named("top.gts"));
        EXPECT_EQ(d->cur_sel(cform_auto_get_pads::id_drill), layer_named("drill.drl"));
        dova::test::click(*d, 1);
        EXPECT_FALSE(d->isVisible());
        return layer_named("pads_find");
    }

    CIni env;
    layer_type_table saved_types;
    std::shared_ptr<handler_commands> state;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
};

TEST_F(PadChecksRoad, PadChoiceFindsThePadsIntoACurrentLayerAndEndsTheHistory) {
    // Makes sure that a layer found afterwards was created by the command.
    ASSERT_EQ(layer_named("pads_find"), -1);
    const int32_t found = find_pads();
    ASSERT_GE(found, 0) << "no layer pads_find";
    EXPECT_EQ(kind_of(found), found_pads_type_code);
    EXPECT_EQ(dlg.LayerPanel().selected_row(), found);
    EXPECT_EQ(pads_of(found).size(), smd_pad_count()) << "drilled pads are no stencil pads";
    // Started at 1 so that a call which wrote nothing would fail the check for 0.
    uint8_t can_undo = 1, can_redo = 1;
    library.table._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0);
    save("checks_pads_find");
}

TEST_F(PadChecksRoad, ClearanceCheckOnTheCopperMarksOnlyTheClosePair) {
    const int32_t copper = layer_named("top.gtl");
    ASSERT_GE(copper, 0);
    // Has to be set before the window opens, so that the typed 0.005 means inches.
    settings.DisplayUnitFactor = 1.0;  // typed in inches
    // Scripted before the command is sent, because this window is modal and the command does not
    // return until it closes.
    runner.expect([copper](QDialog& q) {
        auto* d = qobject_cast<cform_checkdis_fun*>(&q);
        ASSERT_NE(d, nullptr) << "the clearance window is the program's";
        qobject_cast<QComboBox*>(d->item(cform_checkdis_fun::id_layer))->setCurrentIndex(copper);
        // Lies between the pair's 0.004 in gap and the next smallest, 0.040 in, so exactly one
        // pair is too close.
        d->set_text(cform_checkdis_fun::id_distance, "0.005");
        dova::test::click(*d, 1);
    });
    commands.DoCommand(clearance_command);
    const int32_t marks = layer_named("safecheck");
    ASSERT_GE(marks, 0) << "no layer safecheck";
    // Every mark lies at the pair's gap, between 0.52 and 0.524 in.
    double box[4] = {0, 0, 0, 0};
    // Selects everything on the mark layer, because the rectangle read next is that of the
    // selection.
    library.table._get_findpads(work, -1, select_layer_items, marks, 0, 0, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(library.table._EDIT_sellecGetRect(work, box)) << "the mark layer is empty";
    // The facing edges are at 0.5 + 0.02 = 0.52 and 0.544 − 0.02 = 0.524; with 0.005 of slack all
    // marks must lie between 0.515 and 0.529. A mark at any other pad would stretch the rectangle
    // past these limits.
    EXPECT_GT(box[0], 0.5 + 0.02 - 0.005);
    EXPECT_LT(box[2], 0.544 - 0.02 + 0.005);
    // The marks must be centred on the round row at y = 0.4, give or take about one pad radius.
    EXPECT_NEAR((box[1] + box[3]) / 2, 0.4, 0.021);
    uint8_t can_undo = 1, can_redo = 1;
    library.table._EDIT_canUnDoReDo(work, &can_undo, &can_redo);
    EXPECT_EQ(can_undo, 0) << "a check that added layers ends the history";
    save("checks_safecheck");
}

TEST_F(PadChecksRoad, SelectionClearanceSeparatesTheSelectedPads) {
    const int32_t copper = layer_named("top.gtl");
    ASSERT_GE(copper, 0);
    // Counts over all layers and reads them anew on each call, so the result holds whichever layer
    // the command adds to.
    const auto items = [this] {
        int32_t n = 0;
        for (const board_layer& l : ReadBoardLayers(library.table, work)) n += l.record.item_count;
        return n;
    };
    const int32_t before = items();
    // The command works on the current selection, so the copper pads are selected before it is
    // sent.
    library.table._get_findpads(work, -1, select_layer_items, copper, 0, 0, nullptr, nullptr, 0, 0);
    settings.DisplayUnitFactor = 1.0;
    runner.expect([](QDialog& q) {
        auto* d = qobject_cast<c_safe_check_selected_objs*>(&q);
        ASSERT_NE(d, nullptr) << "the selection clearance window is the program's";
        dova::test::click(*d, c_safe_check_selected_objs::id_shield);
        d->set_text(c_safe_check_selected_objs::id_distance, "0.005");
        dova::test::click(*d, 1);
    });
    commands.DoCommand(selection_clearance_command);
    // The typed distance is also remembered in the environment file's settings, here in inches as
    // typed.
    EXPECT_DOUBLE_EQ(env.GetDouble("DOVA_MAIN", "default_area_sel_safe_gap", 0), 0.005);
    EXPECT_GT(items(), before) << "the selection clearance left the board as it was";
}

TEST_F(PadChecksRoad, ReadyPadsAreListedAndCopiedAsTheirMeasuresSay) {
    const int32_t found = find_pads();
    ASSERT_GE(found, 0);
    // The found pads become the ready pads.
    library.table._get_findpads(work, -1, select_layer_items, found, 0, 0, nullptr, nullptr, 0, 0);
    // Layer 1 holds the ready pads; the same number is read back by pads_of(1) below.
    const double ready = 1.0;
    library.table._EDIT_sellecDO(work, move_selection_into_layer, &ready, 0);
    // Cleared so that the selection checked at the end can come only from the rows chosen in the
    // list.
    library.table._EDIT_sellecDO(work, clear_selection, nullptr, 0);
    dlg.RefillLayerList();
    const std::vector<pad_info_record> listed = pads_of(1);
    ASSERT_EQ(listed.size(), smd_pad_count());

    // Set before the window opens, since the two ratio columns divide by this thickness.
    settings.g_gangwang_houdu_mm = 0.1;
    commands.DoCommand(pads_info_command);
    auto* d = window<CDialog_pads_info_readylay>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    ASSERT_EQ(d->list().topLevelItemCount(), static_cast<int>(smd_pad_count()));

    kept_clipboard clip;
    ui::scoped_clipboard use_clip{clip};
    dova::test::click(*d, CDialog_pads_info_readylay::id_copy);
    ASSERT_EQ(clip.texts.size(), 1u);
    // Empty parts are skipped so that a line break after the last row does not count as a seventh
    // line.
    const QStringList lines = clip.texts[0].split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(smd_pad_count()));
    // Each line by hand: the box pad at its place in mm, its area (1.524 ×
    // 0.762 sq mm), its perimeter (2 × (1.524 + 0.762) mm), its short side
    // over the 0.1 mm thickness, and area over perimeter over thickness.
    std::set<std::string> expected;
    for (const test_pad& p : board_pads()) {
        if (p.round) continue;
        char tail[128];
        // For the box at (0.1, 0.2) in, the place is 2.5400 and 5.0800 mm. The ratios are 0.762 /
        // 0.1 = 7.62 and 1.1613 / 4.572 / 0.1 = 2.54. Each line ends in a tab, which the
        // comparison includes.
        std::snprintf(tail, sizeof tail, "%.4f\t%.4f\t1.1613\t4.5720\t7.6200\t2.5400\t", p.x * 25.4, p.y * 25.4);
        expected.insert(tail);
    }
    std::set<std::string> copied;
    std::set<int> ids;
    for (const QString& line : lines) {
        // The row number is split off and checked on its own, so the test does not fix which pad
        // gets which number.
        const qsizetype tab = line.indexOf('\t');
        ids.insert(line.left(tab).toInt());
        copied.insert(line.mid(tab + 1).toStdString());
    }
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // Three rows selected: the view centres on them and exactly their pads
    // are selected on the board.
    for (int r : {0, 2, 5}) d->list().topLevelItem(r)->setSelected(true);
    // Places are compared as whole ten-thousandths of an inch, which absorbs the rounding of the
    // four-decimal millimetre texts in the list.
    std::set<std::pair<long, long>> chosen;
    double sx = 0, sy = 0;
    for (int r : {0, 2, 5}) {
        const QTreeWidgetItem* row = d->list().topLevelItem(r);
        const double x = row->text(1).toDouble() / 25.4, y = row->text(2).toDouble() / 25.4;
        chosen.insert({std::lround(x * 10000), std::lround(y * 10000)});
        sx += x;
        sy += y;
    }
    d->CentreOnClickedPads();
    geo_point* measures = nullptr;
    const int32_t n = library.table._getObjsInfo(work, &measures);
    ASSERT_EQ(n, 3) << "exactly the three pads are selected";
    std::set<std::pair<long, long>> selected;
    for (int32_t i = 0; i < n; ++i) {
        // The call hands out its array under another pointer type, so the cast has to come before
        // the index is added; otherwise the step would have the wrong size.
        const auto* m = reinterpret_cast<const item_measure_record*>(measures) + i;
        selected.insert({std::lround(m->x * 10000), std::lround(m->y * 10000)});
    }
    EXPECT_EQ(selected, chosen);
    // The view stands centred on the rows' mean: centring it there again
    // moves nothing, while the first row's centre would.
    const auto shown_at = [this](double x, double y) {
        geo_point p{x, y};
        library.table._LPtoDPx(work, &p, 1);
        return p;
    };
    const double cx = sx / 3, cy = sy / 3;
    const geo_point before = shown_at(cx, cy);
    // A 0.02 in square around the mean; only its centre matters for this check.
    library.table._moveLPtoMiddle(work, cx - 0.01, cy - 0.01, cx + 0.01, cy + 0.01);
    const geo_point again = shown_at(cx, cy);
    EXPECT_NEAR(again.x, before.x, 1.0);
    EXPECT_NEAR(again.y, before.y, 1.0);
    const QTreeWidgetItem* first = d->list().topLevelItem(0);
    const double fx = first->text(1).toDouble() / 25.4, fy = first->text(2).toDouble() / 25.4;
    library.table._moveLPtoMiddle(work, fx - 0.01, fy - 0.01, fx + 0.01, fy + 0.01);
    // The counter-check: if centring on the first row did not shift the view clearly, the
    // one-pixel comparison above would prove nothing.
    EXPECT_GT(std::hypot(shown_at(cx, cy).x - before.x, shown_at(cx, cy).y - before.y), 5.0);
    // Puts the view back on the mean so that the picture saved below shows the state under test.
    library.table._moveLPtoMiddle(work, cx - 0.01, cy - 0.01, cx + 0.01, cy + 0.01);
    tools.RedrawBoard();
    save("pad_info_board");
    dova::test::save_screenshot(*d, "checks/pad_info_list");
}

}  // namespace
