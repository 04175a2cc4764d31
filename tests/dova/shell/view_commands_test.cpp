// The tool, toggle and view commands through the dispatcher over the
// recording boardcore: flags and settings keys, the part display's
// _setDrawPart calls, the selected layer's draw mode, the tools with steps of
// their own, and the walk over the index of the three command families.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "command_family_fixture.h"
#include "common/xy_text_record.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_type_table.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "services/small_dialogs.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_index.h"
#include "shell/commands/edit_commands.h"
#include "shell/layers/layer_panel.h"
#include "shell/commands/print_command.h"
#include "shell/commands/view_commands.h"
#include "test_support.h"
#include "tools/dova_doing_now.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::test::fake_layer;
using dova::test::scripted_runner;
using dova::tools::tool_id;
using X = boardcore_export;

// What the exports whose pointer arguments the fake only logs as "ptr" were
// given.
std::vector<std::string> sent;
// Keeps only the latest box given to _zoom_areas, so a test reads it right after the command that
// zooms.
double zoom_square[4] = {};
void record_zoom_areas(void*, const double* box) { std::copy(box, box + 4, zoom_square); }

// Zeroed records are enough, since the tests look at how many texts are selected and not at what
// they say. selected_text_count must stay within the two entries here.
xy_text_record selected_texts[2] = {};
int32_t selected_text_count = 0;
// Stands in for the selected-text query. It logs the caller's box before overwriting it, so the
// log shows what the command passed in. With no texts it returns null and leaves the box alone;
// otherwise it answers with the box (1,1) to (3,5), whose centre is (2,3).
xy_text_record* record_xy_selected(void*, double* box, int32_t* count) {
    sent.push_back("_getxyselected(" + std::to_string(box[0]) + "," + std::to_string(box[3]) + ")");
    *count = selected_text_count;
    if (selected_text_count == 0) return nullptr;
    box[0] = 1, box[1] = 1, box[2] = 3, box[3] = 5;
    return selected_texts;
}

// The last argument is typed void** but carries the name's bytes, so it is read back as a C string
// and has to be null or zero-terminated. Of p6 only its presence is logged.
int64_t record_named(void*, int32_t op, int32_t a, int32_t b, int32_t c, double* p6, void** p7) {
    sent.push_back("_select_Named(" + std::to_string(op) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
                   std::to_string(c) + "," + (p6 ? "ptr" : "null") + "," +
                   (p7 ? reinterpret_cast<const char*>(p7) : "null") + ")");
    return 1;
}

bool has_selection = false;
// Without a selection it returns false and leaves the rectangle untouched, so a command that
// ignored the result would work on its own initial values.
bool record_selection_rect(void*, double* r) {
    if (!has_selection) return false;
    r[0] = 1, r[1] = 2, r[2] = 5, r[3] = 4;
    return true;
}

class ViewCommandsTest : public dova::test::command_family_fixture {
protected:
    // The four recorders replace table entries whose pointer arguments the tests need to see. The
    // file-level recorder state outlives a test, so it is reset here before any command runs.
    ViewCommandsTest() {
        table._zoom_areas = &record_zoom_areas;
        table._getxyselected = &record_xy_selected;
        table._select_Named = &record_named;
        table._EDIT_sellecGetRect = &record_selection_rect;
        sent.clear();
        has_selection = false;
        selected_text_count = 0;
        view_command_links links;
        links.settings = &ini;
        links.set_bottom_side = [this](bool on) { host.bottom_side = on; };
        // Rotation and layer modes live in the fixture, so a test can set the starting value, run
        // a command and read the result without a real layer list or view.
        links.rotation = [this] { return rotation; };
        links.set_rotation = [this](int32_t r) { rotation = r; };
        // Only the upper end is tested here: a row at or past the count gives no mode. A negative
        // row would index far outside the vector, so the command has to stop -1 before asking.
        links.layer_draw_mode = [this](int32_t row) -> std::optional<int32_t> {
            if (row >= static_cast<int32_t>(layer_modes.size())) return std::nullopt;
            return layer_modes[static_cast<std::size_t>(row)];
        };
        links.set_layer_draw_mode = [this](int32_t row, int32_t mode) {
            layer_modes[static_cast<std::size_t>(row)] = mode;
        };
        links.recolour_layers = [this] { journal.push_back("recolour"); };
        links.show_falling_blocks = [this] { journal.push_back("falling blocks window"); };
        display = AddViewCommands(commands, std::move(links));
        edit_command_links edit;
        edit.settings = &ini;
        // Returns the default text for each lookup, so the prompts the tests compare are the
        // built-in wording and need no language file.
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        edit.board_outline = &board_outline;
        AddEditCommands(commands, std::move(edit));
        // Drops whatever registering the commands logged, so the log starts with the test's own
        // first command.
        fake.clear_log();
    }
    // Counts whole entries that equal the line exactly; a longer entry that merely contains it is
    // not counted.
    int count_in_journal(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    // The same object the view handlers work on, returned by AddViewCommands, so tests can read
    // which side the parts are shown for.
    std::shared_ptr<part_display_state> display;
    int32_t rotation = 0;
    std::vector<int32_t> layer_modes;
    std::array<std::array<double, 2>, 2> board_outline{};
    scripted_runner runner;
    // Must follow runner, which it refers to: it is built after it and destroyed before it, so no
    // modal dialog is sent to a runner that is gone.
    ui::scoped_modal_runner use_runner{runner};
};

TEST_F(ViewCommandsTest, TogglesInvertTheirFlagAndStoreTheirKeyAtOnce) {
    struct row {
        int32_t id;
        bool dova::tools::tool_manager::*flag;
        const char* key;
    };
    using T = dova::tools::tool_manager;
    // Each command id is paired with the flag it must invert and the settings key it must write.
    // The pointer to member lets one loop check them all on the same tool_manager.
    const row rows[] = {{60061, &T::grid_visible, "GRID_VIEW"}, {60062, &T::grid_snap, "GRID_SNAP"},
                        {60063, &T::object_snap, "OBJ_SNAP"},   {60066, &T::view_tips, "VIEW_TIP"},
                        {62002, &T::see_through, "VIEW_touming"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        const bool before = tools.*r.flag;
        commands.DoCommand(r.id);
        EXPECT_EQ(tools.*r.flag, !before);
        // The default of -1 tells a key that was never written from a stored 0. The stored value
        // is the new state, so a flag that was on gives 0 after the first press and 1 after the
        // second.
        EXPECT_EQ(ini.GetInt("DOVA_MAIN", r.key, -1), before ? 0 : 1);
        commands.DoCommand(r.id);
        EXPECT_EQ(tools.*r.flag, before);
        EXPECT_EQ(ini.GetInt("DOVA_MAIN", r.key, -1), before ? 1 : 0);
    }
    // Only the grid's view repaints at once.
    journal.clear();
    commands.DoCommand(60061);
    EXPECT_EQ(count_in_journal("PaintBoardView()"), 1);
    journal.clear();
    commands.DoCommand(60062);
    EXPECT_EQ(count_in_journal("PaintBoardView()"), 0);
}

TEST_F(ViewCommandsTest, AddPolarityTwiceIsAsItWasAndWritesNothing) {
    const bool before = tools.add_polarity;
    // Taken before the first press, so an intermediate write would show up both in the save count
    // and in the bytes.
    const std::string bytes = file_bytes;
    commands.DoCommand(60064);
    EXPECT_NE(tools.add_polarity, before);
    commands.DoCommand(60064);
    EXPECT_EQ(tools.add_polarity, before);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(file_bytes, bytes);
}

TEST_F(ViewCommandsTest, HiddenPartsStayHiddenWhileTheSideChanges) {
    commands.DoCommand(22007);  // hide
    // Two calls go out on each change, one per side: argument 1 is the top side and 0 the bottom,
    // followed by whether its parts are drawn. Hidden parts send 0 for both.
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,0)", "_setDrawPart(ptr,0,0)"}));
    fake.clear_log();
    commands.DoCommand(60082);  // the bottom side, parts still hidden
    // The side change is remembered but must not bring the parts back, so both sides are still
    // sent as 0. Only the next show command turns the new side into (0,1).
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,0)", "_setDrawPart(ptr,0,0)"}));
    EXPECT_FALSE(display->top_side);
    EXPECT_TRUE(host.bottom_side);
    fake.clear_log();
    commands.DoCommand(22007);  // shown again: the bottom side's parts
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,0)", "_setDrawPart(ptr,0,1)"}));
    fake.clear_log();
    commands.DoCommand(60082);
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,1)", "_setDrawPart(ptr,0,0)"}));
    EXPECT_FALSE(host.bottom_side);
}

TEST_F(ViewCommandsTest, TurningTheBoardOverFlipsTheBottomSideAndRedrawsTheBoardOnly) {
    commands.DoCommand(65108);
    EXPECT_TRUE(host.bottom_side);
    EXPECT_FALSE(display->top_side);
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,0)", "_setDrawPart(ptr,0,1)"}));
    // Exactly one redraw is expected for the turn; a second _draw would mean the board is painted
    // twice for one command.
    EXPECT_EQ(log_of("_draw(").size(), 1u);
    fake.clear_log();
    commands.DoCommand(65108);
    EXPECT_FALSE(host.bottom_side);
    EXPECT_TRUE(display->top_side);
    EXPECT_EQ(log_of("_setDrawPart"), (std::vector<std::string>{"_setDrawPart(ptr,1,1)", "_setDrawPart(ptr,0,0)"}));
}

TEST_F(ViewCommandsTest, FourQuarterTurnsComeBackOnEitherSide) {
    for (bool bottom : {false, true}) {
        SCOPED_TRACE(bottom);
        host.bottom_side = bottom;
        rotation = 0;
        std::vector<int32_t> seen;
        for (int i = 0; i < 4; ++i) {
            commands.DoCommand(65110);
            seen.push_back(rotation);
        }
        // The direction depends on the side: from 0 the top side steps down, wrapping to 3, then
        // 2, 1, 0, while the bottom side steps up through 1, 2, 3 and back to 0.
        EXPECT_EQ(seen, bottom ? (std::vector<int32_t>{1, 2, 3, 0}) : (std::vector<int32_t>{3, 2, 1, 0}));
    }
    EXPECT_EQ(NextViewRotation(-1, true), 0);  // a count out of range still gives 0..3
}

TEST_F(ViewCommandsTest, LayerDrawModeTogglesBackToNormalNotToThePrevious) {
    // Row 1 starts in mode 3, not the normal 0, so that going back to the previous mode and going
    // back to normal give different results.
    layer_modes = {0, 3};
    host.selected_row = 1;
    commands.DoCommand(62105);
    EXPECT_EQ(layer_modes[1], 2);
    commands.DoCommand(62105);
    // The second press finds the layer already in mode 2 and gives 0; the earlier 3 is not
    // restored.
    EXPECT_EQ(layer_modes[1], 0);
    commands.DoCommand(62004);
    EXPECT_EQ(layer_modes[1], 1);
    commands.DoCommand(62106);
    // Pressing another mode's command while mode 1 is on switches straight to 3, without passing
    // through 0.
    EXPECT_EQ(layer_modes[1], 3);
    // A row at or beyond the count, or none, changes nothing.
    for (int32_t row : {2, -1}) {
        host.selected_row = row;
        commands.DoCommand(62106);
    }
    EXPECT_EQ(layer_modes, (std::vector<int32_t>{0, 3}));
}

TEST_F(ViewCommandsTest, PlacementWithoutSelectedTextsKeepsTheToolAndUpdatesUndoRedo) {
    // Takes a different tool first, so that keeping it can be told from never having had one.
    commands.DoCommand(60029);
    ASSERT_TRUE(tools.is_current(tool_id::measurepp));
    journal.clear();
    commands.DoCommand(62112);
    // The box goes in with -1 and 1 at its first and last places, which the recorder logs before
    // answering; to_string accounts for the six decimals.
    EXPECT_EQ(sent, std::vector<std::string>{"_getxyselected(-1.000000,1.000000)"});
    EXPECT_TRUE(tools.is_current(tool_id::measurepp));
    EXPECT_TRUE(log_of("_EDIT_sellectClear").empty());
    EXPECT_EQ(count_in_journal("UpdateUndoRedoItems()"), 1);

    // Two texts: the tool takes them from their box's centre; the items stay.
    selected_text_count = 2;
    journal.clear();
    commands.DoCommand(62112);
    EXPECT_TRUE(tools.is_current(tool_id::xy_paste));
    EXPECT_EQ(log_of("_EDIT_sellectClear").size(), 1u);
    EXPECT_EQ(count_in_journal("UpdateUndoRedoItems()"), 0);
}

TEST_F(ViewCommandsTest, FiveInARowZoomsToItsSquareAndTakesItsTool) {
    commands.DoCommand(81001);
    EXPECT_EQ(zoom_square[0], 0.0);
    EXPECT_EQ(zoom_square[1], 0.0);
    // The doubles are compared for exact equality, so the square has to be computed to the same
    // last bit, not merely close to it.
    EXPECT_EQ(zoom_square[2], 6.299212598425197);
    EXPECT_EQ(zoom_square[3], 6.299212598425197);
    EXPECT_TRUE(tools.gobang_mode);
    EXPECT_TRUE(tools.is_current(tool_id::addround_Gobang));
    // The game window is not there yet: the factory says so.
    ASSERT_EQ(boxes.shown.size(), 1u);

    // Once it is, it is made once and moved down once.
    ui::dialogs().add_modeless(gobang_template, [](QWidget* parent) {
        // The maker gives a fixed position and size, so a later move or resize by the command can
        // be seen.
        auto* w = new QWidget(parent, Qt::Tool);
        w->setGeometry(100, 100, 200, 150);
        return w;
    });
    // The first run with a maker in place creates, shows and places the window. The lookup after
    // it passes no parent, as it is meant to find that window and not make one.
    commands.DoCommand(81001);
    QWidget* window = ui::dialogs().modeless(gobang_template, {}, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Read after the first placement: a command that shifted the window on each run would change y
    // on the next one.
    const int top = window->y();
    commands.DoCommand(81001);
    EXPECT_EQ(window->y(), top);
    EXPECT_EQ(window->size(), QSize(200, 150));
    // The test removes the window itself and then replaces the maker with an empty one, because
    // ui::dialogs() keeps what was added from one call to the next.
    delete window;
    ui::dialogs().add_modeless(gobang_template, {});
}

TEST_F(ViewCommandsTest, FallingBlocksAndMeasurementFlagTakeTheirTools) {
    // Set by hand so the test shows that entering the falling blocks clears the other game's flag,
    // instead of finding it off already.
    tools.gobang_mode = true;
    commands.DoCommand(81002);
    EXPECT_FALSE(tools.gobang_mode);
    EXPECT_TRUE(tools.tetris_mode);
    EXPECT_EQ(count_in_journal("falling blocks window"), 1);
    EXPECT_TRUE(tools.is_current(tool_id::Tetris));

    fake.clear_log();
    commands.DoCommand(63116);
    EXPECT_EQ(log_of("_EDIT_sellectClear").size(), 1u);
    EXPECT_TRUE(tools.is_current(tool_id::measurepp_addflg));
    // Both are closed to the open edit centre.
    tools.edit_centre_open = true;
    // With the edit centre open the command is refused, so the tool taken just before remains
    // current.
    commands.DoCommand(81002);
    EXPECT_TRUE(tools.is_current(tool_id::measurepp_addflg));
}

TEST_F(ViewCommandsTest, RealBoardViewMakesTheMaterialLayerAndForgetsTheHistory) {
    commands.DoCommand(62107);
    EXPECT_TRUE(tools.fr4_view);
    // The flag's new value is passed on: 1 when the view is turned on, 0 when it is turned off by
    // the second press.
    EXPECT_EQ(log_of("_make_fr4_lay"), std::vector<std::string>{"_make_fr4_lay(ptr,1)"});
    EXPECT_EQ(log_of("_EDIT_canUnDoReDo"), std::vector<std::string>{"_EDIT_canUnDoReDo(ptr,null,null)"});
    EXPECT_EQ(count_in_journal("recolour"), 1);
    fake.clear_log();
    commands.DoCommand(62107);
    EXPECT_FALSE(tools.fr4_view);
    EXPECT_EQ(log_of("_make_fr4_lay"), std::vector<std::string>{"_make_fr4_lay(ptr,0)"});
}

TEST_F(ViewCommandsTest, NamedObjectStoresTheSelectionUnderTheTypedName) {
    commands.DoCommand(60045);  // nothing selected: no prompt
    // The runner has no step queued at this point, so the command must return before it opens a
    // dialog.
    EXPECT_TRUE(sent.empty());

    has_selection = true;
    std::string prompt;
    // Queues the reply to the next dialog; it runs inside the later DoCommand, when the dialog
    // opens. typed and button are copied because the step outlives this call, while prompt is a
    // reference so the test can read it afterwards.
    auto answer = [&](QString typed, int button) {
        runner.expect([&prompt, typed, button](QDialog& d) {
            auto& dialog = static_cast<CDialog_GetA_String&>(d);
            auto* edit = static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit));
            // Read before setText, so the last part is the name the dialog offered and not the
            // typed one.
            prompt = dialog.windowTitle().toStdString() + " | " +
                     dialog.text(CDialog_GetA_String::id_prompt).toStdString() + " | " + edit->text().toStdString();
            edit->setText(typed);
            dova::test::click(dialog, button);
        });
    };
    answer(QStringLiteral("板A"), 1);
    commands.DoCommand(60045);
    EXPECT_EQ(prompt, "Get new Name | Give a name | NewName");
    // The name must arrive in GBK, so the expected bytes are made with WideToGbk and not taken
    // from the UTF-8 literal.
    EXPECT_EQ(sent, std::vector<std::string>{"_select_Named(1,0,0,0,null," + WideToGbk(u"板A") + ")"});
    sent.clear();
    // Button 2 leaves the dialog without accepting, so the typed text must not be sent. The next
    // reply accepts an empty name, which must send nothing either.
    answer(QStringLiteral("x"), 2);
    commands.DoCommand(60045);
    answer(QString(), 1);
    commands.DoCommand(60045);
    // Shows that both queued dialogs really opened; without it, an empty sent list could also mean
    // that the command never asked.
    EXPECT_TRUE(runner.done());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ViewCommandsTest, BoardOutlineTakesTheSelectionsRectangle) {
    commands.DoCommand(62119);
    EXPECT_TRUE(log_of("_EDIT_sellectClear").empty());
    // Without a selection the outline keeps its initial zeros and the selection is not cleared.
    EXPECT_EQ(board_outline[1][0], 0.0);

    has_selection = true;
    commands.DoCommand(62119);
    // The rectangle 1, 2, 5, 4 is stored as two corner points, (1,2) and (5,4).
    EXPECT_EQ(board_outline, (std::array<std::array<double, 2>, 2>{{{1, 2}, {5, 4}}}));
    EXPECT_EQ(log_of("_EDIT_sellectClear").size(), 1u);
    EXPECT_FALSE(log_of("_draw(").empty());
}

// Every id the index gives the three families reaches one handler: a
// family's own or a plain tool activation, never both; the ids of the
// command table that no family handles reach none.
TEST_F(ViewCommandsTest, IndexWalkOverTheThreeFamilies) {
    // The fixture registers the view and edit commands only, so the print command has to be added
    // before has_handler can be true for its id.
    AddPrintCommand(commands);
    // Counts registrations per id: an id listed by both families gets 2 and fails the sum of one
    // owner below.
    std::map<int32_t, int> owners;
    for (const auto* ids : {&EditCommandIds(), &ViewCommandIds()})
        for (int32_t id : *ids) ++owners[id];
    ++owners[print_command];

    using F = command_family;
    const F families[] = {F::select_tool, F::print,     F::zoom_tool,     F::view,          F::history, F::selection,
                          F::edit,        F::tools,     F::net_objects,   F::named_objects, F::toggles, F::parts};
    int walked = 0;
    for (const command_index_row& row : CommandIndex()) {
        if (std::find(std::begin(families), std::end(families), row.family) == std::end(families)) continue;
        for (int32_t id = row.first; id <= row.last; ++id) {
            SCOPED_TRACE(id);
            ++walked;
            // A new manager for each id keeps the tool activated by one id from influencing the
            // answer for the next.
            dova::tools::tool_manager fresh{table, settings};
            const int plain_tool = fresh.activate_tool_for(id) ? 1 : 0;
            // Either one family owns the id (1 + 0) or it is a plain tool (0 + 1). Reading
            // owners[id] adds a zero entry for a plain tool, which the erase below takes out
            // again.
            EXPECT_EQ(owners[id] + plain_tool, 1);
            EXPECT_TRUE(commands.has_handler(id));
            // Visited ids are removed, so what is left after the walk was registered without an
            // index row in these families. An id of a family met twice would read 0 the second
            // time and fail.
            owners.erase(id);
        }
    }
    // A lower bound against an index that lost rows: the walk must cover at least the ids of both
    // families, and plain tools and printing come on top.
    EXPECT_GE(walked, static_cast<int>(EditCommandIds().size() + ViewCommandIds().size()));
    // No family registers an id the index gives to another Part.
    for (const auto& [id, n] : owners) ADD_FAILURE() << id << " is registered outside its families";

    const std::vector<std::pair<int32_t, int32_t>> no_family = {
        {0, 0},         {20009, 20009}, {20016, 20019}, {22001, 22006}, {22008, 22008}, {60052, 60053},
        {60057, 60058}, {60065, 60065}, {60067, 60068}, {62114, 62118}, {62120, 62120}, {62130, 62130},
        {65105, 65105}, {81013, 81013}, {81018, 81018}, {90018, 90018}, {999999, 999999}};
    for (const auto& [first, last] : no_family)
        for (int32_t id = first; id <= last; ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(CommandFamily(id), command_family::none);
            EXPECT_FALSE(commands.has_handler(id));
            // Journal and log are emptied for each id, so the single undo and redo update expected
            // below belongs to this command alone.
            journal.clear();
            fake.clear_log();
            commands.DoCommand(id);
            EXPECT_EQ(journal, (dova::test::call_journal{"UpdateUndoRedoItems()"}));
            EXPECT_TRUE(fake.log().empty());
        }
}

// The real-board view's re-colouring: every layer from the third on takes
// its type's colour, the first two keep theirs, and new layers are coloured
// by name again afterwards.
TEST(RecolourLayersByType, LayersFromTheThirdOnTakeTheirTypesColour) {
    // The fake is one shared instance, so it is reset before its layers are filled. The address of
    // work_token serves as the key under which the panel and the test reach the same layers.
    fake_boardcore& fake = fake_boardcore::instance();
    fake.reset();
    BoardcoreExportTable table;
    dova::test::fill_boardcore_table(table);
    int work_token = 0;
    layer_type_table types;
    // Row numbers of the built-in types start at 1 and run up to the count inclusive, so the
    // vector holds row n at index n - 1.
    for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
    CLayerListViewBox box(28);
    layer_panel::links l;
    l.core = &table;
    l.work = [&work_token] { return static_cast<void*>(&work_token); };
    l.types = &types;
    layer_panel panel(box, std::move(l));
    auto& layers = fake.work(&work_token).layers;
    // The first and third layers share kind 11, so a difference in the result can only come from
    // their position. The fourth has kind 5, which has no type colour.
    layers = {fake_layer("pads", 11), fake_layer("ready", 0), fake_layer("top", 11), fake_layer("odd", 5)};
    for (fake_layer& layer : layers) layer.colour = 0x77;
    // Switched off so that registering leaves the 0x77 marks in place, and so that the flag found
    // true at the end was set by the re-colouring.
    panel.recolour_new_layers = false;
    panel.RegisterNewLayers();
    ASSERT_EQ(panel.first_unregistered(), 4);

    RecolourLayersByType(panel);
    const uint32_t gtl = uint32_t(builtin_layer_type(9).colour);  // kind 11's row
    // If the type's colour were 0x77 itself, a re-coloured layer would look the same as an
    // untouched one.
    ASSERT_NE(gtl, 0x77u);
    EXPECT_EQ(layers[0].colour, 0x77u);
    EXPECT_EQ(layers[2].colour, gtl);
    EXPECT_EQ(layers[3].colour, 0x77u);  // a kind without a type colour keeps its own
    // All four layers count as registered again afterwards, so the next registration starts with
    // new layers only.
    EXPECT_EQ(panel.first_unregistered(), 4);
    EXPECT_TRUE(panel.recolour_new_layers);
    EXPECT_FALSE(panel.colour_by_type);
}

}  // namespace
