// The selection and edit commands through the dispatcher over the recording
// boardcore: the prompts' values in the display unit, what is stored and
// sent, and the commands that must do nothing.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command_family_fixture.h"
#include "dialogs/layers/layer_picker.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "test_support.h"
#include "services/main_settings.h"
#include "services/small_dialogs.h"
#include "shell/launch/ask_for_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_index.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/print_command.h"
#include "tools/tool_manager.h"
#include "ui/check_list.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::test::fake_layer;
using dova::test::scripted_runner;
using X = boardcore_export;

// What the exports whose pointer arguments the fake only logs as "ptr" were
// given, one line a call.
std::vector<std::string> sent;
// Together with selection_rect this is the board's selection as the commands see it through
// record_selection_rect. Both are globals because the export table holds plain function pointers,
// which can't capture a fixture.
bool has_selection = false;
double selection_rect[4] = {};

// Takes four doubles whatever the format uses; printf ignores the surplus arguments. Integers
// arrive as doubles too, so a format must print them with %g, never %d. %g keeps six significant
// digits, which is enough for a code such as 60001 but would turn 1193046 into 1.19305e+06; larger
// or exact values need %.17g. Text beyond 159 characters is cut off.
std::string text_of(const char* format, double a, double b, double c, double d) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c, d);
    return line;
}

// Seventeen digits let a test read the value back with sscanf and get the very same double. p is
// read without a null check, so the command has to pass two doubles even for codes that use
// neither.
void record_selection_do(void*, int32_t op, const double* p, double value) {
    sent.push_back(text_of("_EDIT_sellecDO(%g,%.17g,%.17g,%.17g)", op, p[0], p[1], value));
}
// Leaves r untouched when nothing is selected, so a command has to look at the result before it
// uses the rectangle.
bool record_selection_rect(void*, double* r) {
    if (has_selection) std::memcpy(r, selection_rect, sizeof selection_rect);
    return has_selection;
}
void record_part_naming(void*, int32_t a, const double* prec, int32_t b) {
    sent.push_back(text_of("_givePsName_single(%g,%.17g,%g)", a, *prec, b, 0));
}
// Counts the bytes that are not zero in the first 80 of the record. The tests expect 0, so the
// command must hand over at least 80 bytes, all cleared.
int32_t record_to_cad(void*, int32_t op, void* record) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    int nonzero = 0;
    for (int i = 0; i < 80; ++i) nonzero += bytes[i] != 0;
    sent.push_back(text_of("_s_gbr_to_cad(%g,nonzero %g)", op, nonzero, 0, 0));
    return 0;
}
// The result of record_arcs, which command 90015 reports as the unused count; record_expand
// doesn't use it and returns 0.
int32_t expand_count = 0;
int32_t record_expand(void*, double width) {
    sent.push_back(text_of("_get_select_expand(%.17g)", width, 0, 0, 0));
    return 0;
}
int32_t record_arcs(void*, double radius) {
    sent.push_back(text_of("_get_select_angletoarc(%.17g)", radius, 0, 0, 0));
    return expand_count;
}

// A null record is logged as "null", so that a test can tell it from a record filled with zeros.
int32_t record_select_test(void*, int32_t op, const char*, const void*, int32_t, int32_t, void* record) {
    if (!record) {
        sent.push_back(text_of("_select_test(%g,null)", op, 0, 0, 0));
        return 0;
    }
    // The record is read as three doubles followed by two int32 values, which therefore start at
    // byte 24. A change to that layout in the command must be made here as well. Six values are
    // logged, hence two calls of text_of, which takes four at a time.
    const auto* d = static_cast<const double*>(record);
    const auto* n = reinterpret_cast<const int32_t*>(d + 3);
    sent.push_back(text_of("_select_test(%g,%.6f,%.6f,%.6f", op, d[0], d[1], d[2]) +
                   text_of(",%g,%g)", n[0], n[1], 0, 0));
    return 0;
}

void record_origin(void*, const geo_point* p) { sent.push_back(text_of("_pcbLayerMoveLayerOrg(%g,%g)", p->x, p->y, 0, 0)); }

// The board's extent, for a print service that shows every layer on its way.
double print_extent = 0.0;
// Stands in for the extent query and, as a side effect, turns every layer visible. A print command
// that doesn't note the visibility before this call, and put it back afterwards, leaves hidden
// layers showing.
void extent_showing_all_layers(void* w, double* box) {
    for (fake_layer& l : fake_boardcore::instance().work(w).layers) l.visible = 1;
    box[0] = box[1] = 0.0;
    box[2] = box[3] = print_extent;
}

// Runs each command against the fake boardcore with the user's part scripted: answer() queues what
// is typed into the next prompt, select() sets the selection, cursor and chosen_row supply the
// mouse position and the layer choice. Results are then read from `sent`, the fake's log, the
// journal, the settings and the message boxes.
class EditCommandsTest : public dova::test::command_family_fixture {
protected:
    // The recorders go into the table before any command runs, and the globals they share are
    // reset here because they outlive a single test. selection_rect needs no reset, as it is read
    // only while has_selection is true. The log is cleared last so that nothing logged while the
    // commands are being added shows up in a test.
    EditCommandsTest() {
        table._EDIT_sellecDO = &record_selection_do;
        table._EDIT_sellecGetRect = &record_selection_rect;
        table._givePsName_single = &record_part_naming;
        table._s_gbr_to_cad = &record_to_cad;
        table._get_select_expand = &record_expand;
        table._get_select_angletoarc = &record_arcs;
        table._select_test = &record_select_test;
        table._pcbLayerMoveLayerOrg = &record_origin;
        sent.clear();
        has_selection = false;
        expand_count = 0;
        settings.DisplayUnitFactor = 25.4;
        edit_command_links links;
        links.settings = &ini;
        // Gives back the default text in place of a translation, so the prompts and messages
        // expected below are the ones built into the commands.
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
            return std::u16string(d);
        };
        links.cursor_in_view = [this] { return std::optional(cursor); };
        // Keeps the names the command offers and answers with chosen_row; an empty chosen_row
        // plays a cancelled choice.
        links.choose_layer = [this](const std::vector<std::string>& names) {
            layer_names_seen = names;
            return chosen_row;
        };
        AddEditCommands(commands, std::move(links));
        fake.clear_log();
    }

    // The next prompt shows its text, is given `typed` and confirmed (or
    // cancelled).
    void answer(std::u16string typed, bool ok = true) {
        // The lambda runs later, when the command opens its dialog, so typed and ok are captured
        // by value; references would dangle once answer() has returned.
        runner.expect([this, typed, ok](QDialog& d) {
            auto& dialog = static_cast<CDialog_GetA_String&>(d);
            auto* edit = static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit));
            // Title, prompt and proposed value are noted before setText replaces the value, so
            // prompts holds what the user would have seen first.
            prompts.push_back(dialog.windowTitle().toStdString() + " | " +
                              dialog.text(CDialog_GetA_String::id_prompt).toStdString() + " | " +
                              edit->text().toStdString());
            edit->setText(QString::fromStdU16String(typed));
            // Button 1 confirms and button 2 cancels.
            dova::test::click(dialog, ok ? 1 : 2);
        });
    }
    void select(double x1, double y1, double x2, double y2) {
        has_selection = true;
        selection_rect[0] = x1;
        selection_rect[1] = y1;
        selection_rect[2] = x2;
        selection_rect[3] = y2;
    }

    scripted_runner runner;
    // Declared after runner, so it is destroyed first and the runner is still alive while it is in
    // use.
    ui::scoped_modal_runner use_runner{runner};
    std::vector<std::string> prompts;
    dova::tools::device_point cursor{};
    std::optional<int> chosen_row;
    std::vector<std::string> layer_names_seen;
};

TEST_F(EditCommandsTest, EveryIdReachesItsHandlerAndBelongsToTheFamilies) {
    for (int32_t id : EditCommandIds()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(commands.has_handler(id));
        // CommandFamily is a separate table, so an id can have a handler and still be filed
        // elsewhere; the six families listed here are those this group of commands may belong to.
        const command_family f = CommandFamily(id);
        EXPECT_TRUE(f == command_family::selection || f == command_family::edit || f == command_family::history ||
                    f == command_family::net_objects || f == command_family::parts ||
                    f == command_family::named_objects);
    }
}

TEST_F(EditCommandsTest, SmallerThanAreaShowsAndStoresInTheDisplayUnit) {
    answer(u"0.0645");
    commands.DoCommand(30012);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "area | Less than area | 0.0645");
    const double stored = ini.GetDouble("DOVA_MAIN", "default_area_sel_less_than", -1);
    EXPECT_NEAR(stored, 0.0001, 1e-7);
    ASSERT_EQ(sent.size(), 1u);
    double area = 0;
    ASSERT_EQ(std::sscanf(sent[0].c_str(), "_EDIT_sellecDO(5001,0,0,%lf)", &area), 1) << sent[0];
    // Exact on purpose: the value sent has to be the same double as the one stored, not one
    // rounded for display.
    EXPECT_EQ(area, stored);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "UpdateUndoRedoItems()"), 1);
}

// A cancelled prompt and one answered with no number both end the command:
// nothing stored, nothing sent, no redraw of the selection.
TEST_F(EditCommandsTest, APromptWithoutANumberChangesNothing) {
    struct row {
        int32_t id;
        std::u16string typed;
        bool ok;
    };
    // A number followed by other text ("5mm") and a decimal comma ("1,5") count as no number, just
    // like letters and an empty answer. The second row types a valid number but cancels.
    const row rows[] = {{30012, u"abc", true},  {30012, u"0.1", false}, {81004, u"abc", true},
                        {81004, u"5mm", true},  {81036, u"", true},     {81010, u"x", true},
                        {90015, u"1,5", true}};
    // Some of these commands, 81010 for one, open no prompt without a selection, and the queued
    // answer would then stay unused.
    select(0, 0, 1, 1);
    // The settings file stores a default at its first read: read them all
    // first, so that only a typed value could change the file.
    ini.GetDouble("DOVA_MAIN", "default_area_sel_less_than", 0.0001);
    ini.GetDouble("show_dialog_add_width", "width", 0.02);
    ini.GetDouble("show_dialog_get_angletoarc", "width", 0.02);
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        const int saved = saves;
        const auto before = ini.Sections();
        answer(r.typed, r.ok);
        fake.clear_log();
        commands.DoCommand(r.id);
        // Shows that the prompt really opened; without this check a command that did nothing at
        // all would pass the rest.
        EXPECT_TRUE(runner.done());
        EXPECT_EQ(saves, saved);
        EXPECT_EQ(ini.Sections(), before);
        EXPECT_TRUE(sent.empty()) << sent.front();
        EXPECT_TRUE(log_of("_draw").empty());
    }
}

TEST_F(EditCommandsTest, GapIsClampedToBoardcoresRange) {
    struct row {
        double unit;
        std::u16string typed;
        double gap;
    };
    // The typed value is divided by the unit factor and then held between 0.000001 and 0.1: 5 /
    // 25.4 = 0.197 falls to 0.1, 0.0254 / 25.4 = 0.001 passes unchanged, 0.0001 / 1000 = 0.0000001
    // rises to 0.000001, and so does the negative -3.
    const row rows[] = {{25.4, u"5", 0.1}, {25.4, u"0.0254", 0.001}, {1000, u"0.0001", 0.000001},
                        {1, u"-3", 0.000001}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.unit);
        settings.DisplayUnitFactor = r.unit;
        sent.clear();
        prompts.clear();
        answer(r.typed);
        commands.DoCommand(81004);
        ASSERT_EQ(sent.size(), 1u);
        double gap = 0;
        ASSERT_EQ(std::sscanf(sent[0].c_str(), "_EDIT_sellecDO(1009,0,0,%lf)", &gap), 1) << sent[0];
        EXPECT_NEAR(gap, r.gap, 1e-12);
        // The proposed value is 0.001 in every row, whatever the unit and whatever was entered in
        // the row before.
        EXPECT_EQ(prompts[0], "允许误差 | 允许误差 | 0.001");
    }
}

TEST_F(EditCommandsTest, ExpandWidthNeedsASelectionAndIgnoresZero) {
    commands.DoCommand(81010);  // nothing selected: no prompt
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(prompts.empty());

    select(0, 0, 1, 1);
    answer(u"0");
    commands.DoCommand(81010);
    // The default width 0.02 times 25.4, shown with four decimals.
    EXPECT_EQ(prompts.back(), "Expand | Expand width | 0.5080");
    EXPECT_TRUE(sent.empty());
    // Reading 0.02 instead of the fallback 0 shows that the default was stored when the prompt
    // opened and that the typed zero did not replace it.
    EXPECT_DOUBLE_EQ(ini.GetDouble("show_dialog_add_width", "width", 0), 0.02);

    answer(u"1.27");
    commands.DoCommand(81010);
    ASSERT_EQ(sent.size(), 1u);
    // 1.27 / 25.4 = 0.05, written with the seventeen digits of record_expand.
    EXPECT_EQ(sent[0], "_get_select_expand(0.050000000000000003)");
    EXPECT_DOUBLE_EQ(ini.GetDouble("show_dialog_add_width", "width", 0), 0.05);
}

TEST_F(EditCommandsTest, CornerArcsReportTheUnusedCount) {
    select(0, 0, 1, 1);
    // With a factor of 1000 the default 0.02 is shown as 20.00, and a typed 20 goes out as 0.02.
    settings.DisplayUnitFactor = 1000;
    expand_count = 3;
    answer(u"20");
    commands.DoCommand(90015);
    EXPECT_EQ(prompts.back(), "angle width | width | 20.00");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "_get_select_angletoarc(0.02)");
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"ERROR: unused 3"});

    expand_count = 0;
    answer(u"20");
    commands.DoCommand(90015);
    // Still the one box of the first run: a count of zero is not reported.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(ReplaceFirstCount, OnlyTheFirstCountIsReplaced) {
    EXPECT_EQ(ReplaceFirstCount(u"unused %d", 3), u"unused 3");
    // The text is searched for %d and never used as a printf format, so %s and %n stay as plain
    // characters and need no arguments.
    EXPECT_EQ(ReplaceFirstCount(u"%s %n %d", 3), u"%s %n 3");
    EXPECT_EQ(ReplaceFirstCount(u"%d of %d", 7), u"7 of %d");
    EXPECT_EQ(ReplaceFirstCount(u"none", 7), u"none");
}

TEST_F(EditCommandsTest, QuarterTurnAndMirrorsActOnTheSelectionCentre) {
    // With no selection there is no centre to turn about, so none of the three sends anything.
    for (int32_t id : {81005, 81006, 81007}) commands.DoCommand(id);
    EXPECT_TRUE(sent.empty());

    // The centre of this rectangle is ((1 + 3) / 2, (2 + 6) / 2) = (2, 4), the point each call
    // below carries. The two mirrors share code 1004 and differ only in the sign of the last
    // value.
    select(1, 2, 3, 6);
    for (int32_t id : {81005, 81006, 81007}) commands.DoCommand(id);
    EXPECT_EQ(sent, (std::vector<std::string>{"_EDIT_sellecDO(1003,2,4,90)", "_EDIT_sellecDO(1004,2,4,1)",
                                              "_EDIT_sellecDO(1004,2,4,-1)"}));
}

TEST_F(EditCommandsTest, MoveToANewLayerNamesItAfterTheCount) {
    // A reference into the fake, so layers added by the command show up here without asking again.
    auto& layers = fake.work(&work_token).layers;
    layers = {fake_layer("top", 11), fake_layer("inner", 31), fake_layer("bottom", 21)};
    chosen_row = 3;  // the new-layer row after three layers
    commands.DoCommand(50007);
    EXPECT_EQ(layer_names_seen, (std::vector<std::string>{"top", "inner", "bottom"}));
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[3].name, "Layer_2");
    // The new layer's index, 3, is sent as the target, so the layer has to exist before the
    // selection is moved.
    EXPECT_EQ(sent, std::vector<std::string>{"_EDIT_sellecDO(1006,3,0,0)"});
    EXPECT_NE(std::find(journal.begin(), journal.end(), "RegisterNewLayers()"), journal.end());

    layers.clear();
    fake.clear_log();
    // On an empty board row 0 is already the new-layer row, because the row equals the number of
    // layers. Further down the same choice means the existing Layer_1.
    chosen_row = 0;
    commands.DoCommand(50007);
    EXPECT_EQ(log_of("_addLayer"), std::vector<std::string>{"_addLayer(ptr,\"Layer_1\",0)"});

    // An existing layer adds none; a cancelled choice does nothing.
    const std::size_t count = layers.size();
    sent.clear();
    chosen_row = 0;
    commands.DoCommand(50007);
    EXPECT_EQ(layers.size(), count);
    EXPECT_EQ(sent, std::vector<std::string>{"_EDIT_sellecDO(1006,0,0,0)"});
    sent.clear();
    chosen_row.reset();
    commands.DoCommand(50007);
    EXPECT_TRUE(sent.empty());
}

TEST(EditCommandsChooser, TheNewLayerRowIsTheRowAfterTheLayers) {
    scripted_runner runner;
    ui::scoped_modal_runner use(runner);
    runner.expect([](QDialog& d) {
        auto& chooser = static_cast<CSelectALayer&>(d);
        ASSERT_EQ(chooser.list().count(), 4);
        // Row texts count from 1 while the returned row counts from 0. The proposed name is the
        // one the command gives the new layer after the same three names, so the user gets the
        // layer that was offered.
        EXPECT_EQ(chooser.list().item(3)->text(), "4 [new]Layer_2");
        chooser.list().set_checked(3, true);
        dova::test::click(chooser, 1);
    });
    EXPECT_EQ(ChooseLayerForMove({"top", "inner", "bottom"}, nullptr, {}), 3);
    runner.expect([](QDialog& d) { dova::test::click(static_cast<ui::dlg_base&>(d), 2); });
    EXPECT_EQ(ChooseLayerForMove({"top"}, nullptr, {}), std::nullopt);
}

TEST_F(EditCommandsTest, TwoPointsAtOnePixelAreOnePoint) {
    auto& view = fake.work(&work_token).view;
    view.scale = 0.001;
    view.offset_x = 10;
    view.offset_y = 20;
    cursor = {110, 70};
    commands.DoCommand(60043);
    ASSERT_EQ(tools.snap_points.size(), 1u);
    // A copy, because the next command appends to snap_points and may move its elements.
    const geo_point first = tools.snap_points[0];
    // Pixels become board units as (pixel - offset) * scale: (110 - 10) * 0.001 = 0.1 and (70 -
    // 20) * 0.001 = 0.05.
    EXPECT_NEAR(first.x, 0.1, 1e-12);
    EXPECT_NEAR(first.y, 0.05, 1e-12);
    // The same pixel after the view moved by a fraction of a pixel.
    view.offset_x = 10.4;
    commands.DoCommand(60043);
    ASSERT_EQ(tools.snap_points.size(), 2u);
    // The cursor now maps to (110 - 10.4) * 0.001 = 0.0996, less than half a pixel from the first
    // point. The comparison is exact because the command has to reuse the earlier coordinates, not
    // store its own close ones.
    EXPECT_EQ(tools.snap_points[1].x, first.x);
    EXPECT_EQ(tools.snap_points[1].y, first.y);
    // Three pixels away is a point of its own.
    cursor = {113, 70};
    commands.DoCommand(60043);
    ASSERT_EQ(tools.snap_points.size(), 3u);
    EXPECT_NE(tools.snap_points[2].x, first.x);
}

TEST_F(EditCommandsTest, TheOriginMovesToTheCursorAndTheViewCentresOnIt) {
    auto& view = fake.work(&work_token).view;
    view.scale = 0.001;
    view.offset_x = 10;
    view.offset_y = 20;
    cursor = {110, 70};
    // Values unlike any the command works with, so that the last two checks would notice if it
    // wrote to this point.
    tools.last_snap_point = {5, 6};
    commands.DoCommand(60044);
    EXPECT_EQ(sent, std::vector<std::string>{"_pcbLayerMoveLayerOrg(0.1,0.05)"});
    // After the move the cursor's place is the origin, so the view is centred on 0,0 and not on
    // the old coordinates 0.1,0.05.
    EXPECT_EQ(log_of("_moveLPtoMiddle"), std::vector<std::string>{"_moveLPtoMiddle(ptr,0,0,0,0)"});
    EXPECT_NE(std::find(journal.begin(), journal.end(), "MoveCursorToViewPoint(200,150)"), journal.end());
    EXPECT_EQ(log_of("_EDIT_canUnDoReDo(ptr,null,null)").size(), 1u);  // the history reset
    EXPECT_EQ(tools.last_snap_point.x, 5);
    EXPECT_EQ(tools.last_snap_point.y, 6);
}

TEST_F(EditCommandsTest, SubLayerMovesSendTheKindsColour) {
    // No colour is stored yet, so the default 255 is sent; the second command finds its stored
    // 0x123456, which is 1193046 in decimal.
    commands.DoCommand(60085);
    ini.WriteInt("LS_COLOR_TYPE", "tp_72", 0x123456);
    commands.DoCommand(60086);
    EXPECT_EQ(sent, (std::vector<std::string>{"_EDIT_sellecDO(60001,255,0,0)",
                                              "_EDIT_sellecDO(60002,1193046,0,0)"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "RefillLayerList()"), 2);
}

TEST_F(EditCommandsTest, PartRecognitionNamesConvertsAndShowsTheList) {
    commands.DoCommand(90010);
    ASSERT_EQ(sent.size(), 2u);
    // The precision is kept in millimetres and sent in inches, 0.05 / 25.4. The expected text is
    // built with the recorder's own format so that all seventeen digits agree.
    EXPECT_EQ(sent[0], text_of("_givePsName_single(-1,%.17g,102)", 0.05 / 25.4, 0, 0, 0));
    EXPECT_EQ(sent[1], "_s_gbr_to_cad(5001,nonzero 0)");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "SyncLayerList()"), journal.end());

    // A precision that is no number is the default.
    sent.clear();
    ini.WriteString("giv_partname_refresh_parts", "prec", "fine");
    commands.DoCommand(90012);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], text_of("_givePsName_single(-1,%.17g,102)", 0.05 / 25.4, 0, 0, 0));
    EXPECT_EQ(sent[1], "_s_gbr_to_cad(5002,nonzero 0)");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "RefreshPartList()"), journal.end());
}

TEST_F(EditCommandsTest, SelectionCommandsSendTheirCodes) {
    // Only 81011 below uses the selected row: it is the 2 after -4 in the expected calls.
    host.selected_row = 2;
    for (int32_t id : {30013, 30015, 50001, 62111, 81003}) commands.DoCommand(id);
    EXPECT_EQ(sent, (std::vector<std::string>{"_EDIT_sellecDO(2,0,0,0)", "_EDIT_sellecDO(3,0,0,0)",
                                              "_EDIT_sellecDO(101,0,0,0)", "_EDIT_sellecDO(70001,0,0,0)",
                                              "_EDIT_sellecDO(1008,0,0,0)"}));
    fake.clear_log();
    for (int32_t id : {30010, 30011, 60040, 60041, 81011, 30001, 30002}) commands.DoCommand(id);
    const std::vector<std::string> expected = {
        "_select_types(ptr,1)",
        "_select_types(ptr,2)",
        "_get_findpads(ptr,-1,-2,0,0,0,null,null,0,0)",
        "_get_findpads(ptr,-1,-3,0,0,0,null,null,0,0)",
        "_get_findpads(ptr,-1,-4,2,0,0,null,null,0,0)",
        "_EDIT_UNDO(ptr)",
        "_EDIT_REDO(ptr)",
    };
    // The commands may log other calls too, such as redraws, so only these four exports are picked
    // out, in the order they were made.
    std::vector<std::string> calls;
    for (const std::string& l : fake.log())
        for (const char* p : {"_select_types", "_get_findpads", "_EDIT_UNDO", "_EDIT_REDO"})
            if (l.rfind(p, 0) == 0) calls.push_back(l);
    EXPECT_EQ(calls, expected);
}

TEST_F(EditCommandsTest, SelectAllClearsThenInvertsAndPointCodesAreSent) {
    commands.DoCommand(30007);
    // Inverting an empty selection selects everything, so the clear has to come first; the other
    // way round would leave nothing selected.
    std::vector<std::string> all = log_of("_EDIT_sellectClear");
    for (const std::string& l : log_of("_EDIT_sellectObjectChg")) all.push_back(l);
    EXPECT_EQ(all, (std::vector<std::string>{"_EDIT_sellectClear(ptr)", "_EDIT_sellectObjectChg(ptr,0,ptr)"}));
    // The list above was gathered one export at a time and says nothing about their order, so the
    // positions in the full log are compared.
    const auto clear_at = std::find(fake.log().begin(), fake.log().end(), all[0]);
    EXPECT_LT(clear_at, std::find(fake.log().begin(), fake.log().end(), all[1]));

    commands.DoCommand(30008);
    auto args = fake.last_args<X::_EDIT_sellectObjectPoint>();
    ASSERT_TRUE(args);
    EXPECT_EQ(std::get<0>(*args), 1);
    EXPECT_EQ(std::get<1>(*args), &work_token);
    // The pointers were the command's own; the codes went in as logged.
    EXPECT_EQ(log_of("_EDIT_sellectObjectPoint").size(), 1u);
}

TEST_F(EditCommandsTest, ImageOutlineTakesMillimetreSettingsInInches) {
    // 25.4 mm reaches the record as 1.000000 inch. The other two lengths are not set here and come
    // from defaults: 0.019685 and 0.011811 are 0.5 and 0.3 divided by 25.4.
    ini.WriteDouble("DOVA_MAIN", "stepstep_connt", 25.4);
    commands.DoCommand(81030);
    commands.DoCommand(90001);
    EXPECT_EQ(sent, (std::vector<std::string>{"_select_test(81,1.000000,0.019685,0.011811,1,65535)",
                                              "_select_test(1,null)"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "RefillLayerList()"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "RegisterNewLayers()"), 1);
}

// Without a dialog (an empty board, or no print dialog yet) as with one.
TEST_F(EditCommandsTest, PrintLeavesEveryLayersVisibilityAsItWas) {
    AddPrintCommand(commands);
    // The extent query now shows every layer, so the zeros expected below can only come from the
    // command restoring them.
    table._getPCBDrawLayRect = &extent_showing_all_layers;
    auto& layers = fake.work(&work_token).layers;
    layers = {fake_layer("top", 11), fake_layer("inner", 31), fake_layer("bottom", 21)};
    layers[1].visible = 0;
    layers[2].visible = 0;
    // An extent of 0 ends the command early and 1 takes it as far as the dialog; visibility has to
    // be restored, and the layer list refilled once, on both ways out.
    for (double extent : {0.0, 1.0}) {
        SCOPED_TRACE(extent);
        print_extent = extent;
        journal.clear();
        commands.DoCommand(print_command);
        EXPECT_EQ(layers[0].visible, 1);
        EXPECT_EQ(layers[1].visible, 0);
        EXPECT_EQ(layers[2].visible, 0);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "RefillLayerList()"), 1);
    }
    // The second run found the board wide enough and asked for the dialog,
    // which is not there yet.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(AskForText, EmptyOrCancelledGivesFalseAndAnEmptyResult) {
    scripted_runner runner;
    ui::scoped_modal_runner use(runner);
    // Queues one dialog: checks that the field opens with the start text, types, then presses
    // button 1 to confirm or 2 to cancel.
    auto answer = [&runner](QString typed, int button) {
        runner.expect([typed, button](QDialog& d) {
            auto& dialog = static_cast<CDialog_GetA_String&>(d);
            EXPECT_EQ(static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit))->text(), "start");
            static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit))->setText(typed);
            dova::test::click(dialog, button);
        });
    };
    // Holds text beforehand so that a result left untouched can't be mistaken for a cleared one.
    std::u16string result = u"old";
    answer("typed", 1);
    EXPECT_TRUE(AskForText(u"c", u"p", result, u"start"));
    EXPECT_EQ(result, u"typed");
    // Confirming an empty field counts as a cancel. A caller who wants to keep its old text must
    // therefore not pass the only copy as the result.
    answer("", 1);
    EXPECT_FALSE(AskForText(u"c", u"p", result, u"start"));
    EXPECT_TRUE(result.empty());
    result = u"old";
    answer("typed", 2);
    EXPECT_FALSE(AskForText(u"c", u"p", result, u"start"));
    EXPECT_TRUE(result.empty());
}

}  // namespace
