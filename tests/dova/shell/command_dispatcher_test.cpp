/*
 * Runs a command_dispatcher against a faked board core and checks what reaches each side. Calls
 * into the core land in the fake's log, host and tool events in one shared journal, the two
 * clipboard exports in a global record, and the ids of noting handlers in ran. A test sets up the
 * state, clears the logs its setup has written to, sends ids through DoCommand and compares the
 * logs, often as whole lists, so that one extra call fails it too. The order of entries within a
 * log carries meaning; between two logs no order can be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_entry.h"
#include "shell/commands/command_index.h"
#include "shell/commands/command_table.h"
#include "test_support.h"
#include "tools/move_tools.h"
#include "tools/tool_manager.h"

namespace {

namespace fs = std::filesystem;
using dova::test::call_journal;
using dova::test::fake_boardcore;
using dova::tools::device_point;
using dova::tools::tool_id;

// A tool that writes its events, board points included, into the journal.
class journal_tool final : public dova::tools::dova_doing_now {
public:
    // The base is initialised before the members, so it gets a copy of name while the string is
    // still whole; only then is name moved into name_.
    journal_tool(dova::tools::tool_manager& m, call_journal& journal, std::string name)
        : dova_doing_now(m, name), journal_(journal), name_(std::move(name)) {}
    void Activate() override { write(".Activate()"); }
    void OnMouseMove(device_point d, geo_point b, bool ctrl, bool shift) override {
        write(".OnMouseMove" + where(d, b, ctrl, shift));
    }
    void OnRButtonDown(device_point d, geo_point b, bool ctrl, bool shift) override {
        write(".OnRButtonDown" + where(d, b, ctrl, shift));
    }
    void OnRButtonUp(device_point d, geo_point b, bool ctrl, bool shift) override {
        write(".OnRButtonUp" + where(d, b, ctrl, shift));
    }

private:
    // The flags print as 0 or 1, and %g drops trailing zeros, so an all-zero event gives
    // "(0,0,0,0,0,0)". Expected strings in the tests must follow this form exactly.
    static std::string where(device_point d, geo_point b, bool ctrl, bool shift) {
        char text[128];
        std::snprintf(text, sizeof text, "(%d,%d,%g,%g,%d,%d)", d.x, d.y, b.x, b.y, ctrl, shift);
        return text;
    }
    void write(const std::string& s) { journal_.push_back(name_ + s); }
    call_journal& journal_;
    std::string name_;
};

// What the clipboard exports were given or give back; the fake only logs
// pointers, so these stand in for the two exports.
struct clipboard_exports {
    // While this is false the rectangle query fails and leaves the caller's rectangle untouched.
    bool has_selection = false;
    // Two opposite corners as x, y, x, y: {1, 2, 3, 6} has its centre at (2, 4).
    double selection[4] = {};
    bool file_readable = false;
    double file_rect[4] = {};
    double file_point[2] = {};
    std::vector<std::string> calls;
};
// Global because the export table takes plain function pointers, which cannot carry a fixture
// along. The fixture's constructor empties it, so nothing leaks from one test into the next.
clipboard_exports clip;

bool fake_selection_rect(void*, double* rect) {
    clip.calls.push_back("_EDIT_sellecGetRect");
    if (!clip.has_selection) return false;
    std::copy(std::begin(clip.selection), std::end(clip.selection), rect);
    return true;
}

// The point is logged as it came in, before a successful read overwrites it. Only mode 1 with a
// readable file fills the rectangle and the point; a call with mode 0 is logged and returns false.
bool fake_clipboard_stream(void*, double* rect, double* point, int32_t mode) {
    char text[128];
    std::snprintf(text, sizeof text, "_savetostreamselected(%g,%g,%d)", point[0], point[1], mode);
    clip.calls.push_back(text);
    if (mode != 1 || !clip.file_readable) return false;
    std::copy(std::begin(clip.file_rect), std::end(clip.file_rect), rect);
    point[0] = clip.file_point[0];
    point[1] = clip.file_point[1];
    return true;
}

// The dispatcher over the recording boardcore, a recording host and journal
// tools in place of select and move; the other tools are the program's.
class DispatcherTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so tools and commands are built while the table is
    // still unfilled; no command may be sent before the body is through.
    DispatcherTest() {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        // Set after the table is filled, since filling it later could put the logging versions
        // back.
        table._EDIT_sellecGetRect = &fake_selection_rect;
        table._savetostreamselected = &fake_clipboard_stream;
        clip = {};
        host.work = &work_token;
        tools.attach(host, overlay);
        for (auto [id, name] : {std::pair{tool_id::select, "select"}, std::pair{tool_id::move, "move"}})
            tools.replace_tool(id, std::make_unique<journal_tool>(tools, journal, name));
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a test starts. The copy test relies on it being there to see it deleted.
        std::ofstream(clipboard_file()) << "DOVACLIPV1.0";
    }

    fs::path clipboard_file() const { return folder.path() / clipboard_file_name; }
    // Counts from the last time the journal was cleared, not from the start of the test.
    int updates() const { return static_cast<int>(std::count(journal.begin(), journal.end(), "UpdateUndoRedoItems()")); }
    // A handler that notes its id and asks for the end update or not.
    command_dispatcher::handler noting(command_end end = command_end::update) {
        // The handler keeps a pointer to the fixture and its own copy of end, so it must not
        // outlive the fixture; ran records the order of the calls as well as the ids.
        return [this, end](int32_t id) {
            ran.push_back(id);
            return end;
        };
    }

    // The order of declaration matters here: commands takes its clipboard path from folder and
    // refers to tools, and host and overlay write to journal. Each must be declared before its
    // users, which also makes it outlive them.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    call_journal journal;
    dova::test::recording_tool_host host{&journal};
    dova::test::recording_overlay overlay{&journal};
    dova::tools::tool_manager tools{table, settings};
    command_dispatcher commands{tools, clipboard_file()};
    std::vector<int32_t> ran;
};

TEST_F(DispatcherTest, AnIdNothingHandlesOnlyUpdatesUndoAndRedo) {
    tools.MakeCurrent(tool_id::move);
    journal.clear();
    for (int32_t id : {123456, -5, 0, 20009, 60067}) {
        SCOPED_TRACE(id);
        // Filled anew for each id, because the command before has emptied it and the check below
        // would otherwise prove nothing.
        tools.measure_segments = {{0, 0}, {1, 1}};
        fake.clear_log();
        journal.clear();
        commands.DoCommand(id);
        EXPECT_EQ(journal, call_journal{"UpdateUndoRedoItems()"});
        EXPECT_TRUE(fake.log().empty());
        EXPECT_TRUE(tools.is_current(tool_id::move));
        EXPECT_EQ(tools.current_command, id);
        EXPECT_TRUE(tools.measure_segments.empty());
    }
}

// A finished measurement disappears at the next command, whatever it is;
// only the clipboard commands keep the command and what was measured, so
// that a copy in the middle of a move does not end it.
TEST_F(DispatcherTest, EveryCommandButTheClipboardOnesBecomesCurrentAndEmptiesTheMeasure) {
    for (const command_entry& e : command_table) {
        SCOPED_TRACE(std::string(e.name));
        // Reset for each entry, so that a clipboard command which keeps 50002 can be told from one
        // that puts its own id there.
        tools.current_command = 50002;
        tools.measure_segments = {{0, 0}, {1, 1}};
        commands.DoCommand(e.id);
        const bool clipboard = e.id == copy_to_clipboard_command || e.id == paste_from_clipboard_command;
        EXPECT_EQ(tools.current_command, clipboard ? 50002 : e.id);
        EXPECT_EQ(tools.measure_segments.empty(), !clipboard);
    }
}

TEST_F(DispatcherTest, TheOpenEditCentreBlocksItsListAndLetsTheRestRun) {
    std::vector<int32_t> guarded;
    // Both ends of a row belong to it, so a row whose first equals its last adds one id.
    for (const command_index_row& row : EditCentreGuardList())
        for (int32_t id = row.first; id <= row.last; ++id) guarded.push_back(id);
    const std::vector<int32_t> others = {20003, 20004, 20021, 30001, 60038, 60061, 60080, 62100, 80001, 90060};
    // Blocked and free ids alike get a handler, so an empty ran below means the guard stopped them
    // and not that nothing was registered.
    for (int32_t id : guarded) commands.add_handler(id, noting());
    for (int32_t id : others) commands.add_handler(id, noting());

    tools.edit_centre_open = true;
    for (int32_t id : guarded) commands.DoCommand(id);
    EXPECT_TRUE(ran.empty());
    // A blocked command still sends its end update, one for each id.
    EXPECT_EQ(updates(), static_cast<int>(guarded.size()));
    for (int32_t id : others) commands.DoCommand(id);
    EXPECT_EQ(ran, others);
    // A guarded tool command leaves the tool alone.
    tools.MakeCurrent(tool_id::move);
    commands.DoCommand(81001);
    EXPECT_TRUE(tools.is_current(tool_id::move));

    tools.edit_centre_open = false;
    ran.clear();
    // Both ids got their handlers from the guard list, so they show that the same handlers run
    // again once the edit centre is closed.
    commands.DoCommand(20001);
    commands.DoCommand(60071);
    EXPECT_EQ(ran, (std::vector<int32_t>{20001, 60071}));
}

TEST_F(DispatcherTest, HandlersThatDeclineOrHandOverSkipTheEndUpdate) {
    // A refused clear (20010, 62100), the placement tool taking over (62112)
    // and a failed output (81012).
    for (int32_t id : {20010, 62100, 62112, 81012}) commands.add_handler(id, noting(command_end::skip_update));
    commands.add_handler(20011, noting());
    for (int32_t id : {20010, 62100, 62112, 81012}) commands.DoCommand(id);
    // The four handlers did run, as the final check of ran shows; zero updates therefore comes
    // from their return value.
    EXPECT_EQ(updates(), 0);
    commands.DoCommand(20011);
    EXPECT_EQ(updates(), 1);
    EXPECT_EQ(ran, (std::vector<int32_t>{20010, 62100, 62112, 81012, 20011}));
}

TEST_F(DispatcherTest, ToolCommandsMakeTheirToolCurrentAndRegistrationsAreAnnounced) {
    // No handler was added for this id: the dispatcher brings its tool commands and clipboard
    // commands along itself.
    commands.DoCommand(50002);
    EXPECT_TRUE(tools.is_current(tool_id::move));
    EXPECT_EQ(updates(), 1);
    commands.DoCommand(1);
    EXPECT_TRUE(tools.is_current(tool_id::select));

    int announced = 0;
    commands.set_handlers_changed([&] { ++announced; });
    EXPECT_TRUE(commands.has_handler(50002));
    EXPECT_TRUE(commands.has_handler(copy_to_clipboard_command));
    EXPECT_FALSE(commands.has_handler(20002));
    commands.add_handler(20002, noting());
    EXPECT_TRUE(commands.has_handler(20002));
    EXPECT_EQ(announced, 1);
}

TEST_F(DispatcherTest, CopyingNothingOnlyDeletesTheFileAndAPasteThenChangesNothing) {
    tools.MakeCurrent(tool_id::move);
    tools.current_command = 50002;
    // Making the tool current has already written its activation to the journal, which must be
    // gone before the journal can be expected empty.
    journal.clear();
    commands.DoCommand(copy_to_clipboard_command);
    EXPECT_FALSE(fs::exists(clipboard_file()));
    // With no selection the copy stops after asking for the rectangle; no save call follows.
    EXPECT_EQ(clip.calls, std::vector<std::string>{"_EDIT_sellecGetRect"});

    clip.calls.clear();
    commands.DoCommand(paste_from_clipboard_command);
    // The paste does try to read, passing a zero point and mode 1. The read fails, and the tool,
    // the current command and the journal stay as they were.
    EXPECT_EQ(clip.calls, std::vector<std::string>{"_savetostreamselected(0,0,1)"});
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_TRUE(fake.log().empty()) << fake.log().front();
    EXPECT_TRUE(tools.is_current(tool_id::move));
    EXPECT_EQ(tools.current_command, 50002);
}

// The reference point: the selection's centre, unless the tool of the
// current command (move, copy, rotate, mirror) places from a point of its
// own.
TEST_F(DispatcherTest, CopyKeepsTheSelectionRelativeToTheMoveToolsPoint) {
    // The real tool replaces the journal one, which has no placing state and would fail the cast
    // below.
    tools.replace_tool(tool_id::move, dova::tools::make_tool(tool_id::move, tools));
    clip.has_selection = true;
    std::copy_n(std::data({1.0, 2.0, 3.0, 6.0}), 4, clip.selection);
    // A right click on a snap point starts placing from that point.
    const geo_point picked{0.5, -0.25};
    tools.snap_points = {picked};
    // An assertion inside a lambda leaves only the lambda, so a failure here is recorded but the
    // row still goes on. The cast also demands that the mirror tool derives from the move tool;
    // otherwise it throws.
    const auto start_placing = [&](tool_id id) {
        tools.MakeCurrent(id);
        tools.current().OnRButtonUp(tools.to_device(picked), picked, false, false);
        ASSERT_TRUE(dynamic_cast<dova::tools::dova_doing_move&>(tools.current()).placing());
    };
    struct row {
        const char* name;
        int32_t current_command;
        std::optional<tool_id> placing;
        const char* expected;
    };
    // The selection runs from (1, 2) to (3, 6), so rows that fall back to its centre expect (2,
    // 4). The last two have a tool placing at (0.5, -0.25) and still expect the centre, because
    // the current command decides and not the tool alone.
    const row rows[] = {
        {"move tool placing", 50002, tool_id::move, "_savetostreamselected(0.5,-0.25,0)"},
        {"mirror tool placing", 50005, tool_id::mirror, "_savetostreamselected(0.5,-0.25,0)"},
        {"copy tool not placing", 50003, std::nullopt, "_savetostreamselected(2,4,0)"},
        {"another tool's command", 1, tool_id::move, "_savetostreamselected(2,4,0)"},
        {"the command next to the family", 50006, tool_id::move, "_savetostreamselected(2,4,0)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.placing) start_placing(*r.placing);
        clip.calls.clear();
        // Set by hand after the tool is started, so that command and tool can disagree.
        tools.current_command = r.current_command;
        commands.DoCommand(copy_to_clipboard_command);
        EXPECT_EQ(clip.calls.back(), r.expected);
        EXPECT_EQ(tools.current_command, r.current_command);
        if (r.placing) tools.current().OnRButtonUp({}, {}, false, false);  // ends placing
    }
    EXPECT_EQ(updates(), 0);
}

TEST_F(DispatcherTest, APasteStartsTheClipPasteToolAtTheReadPointAndRedraws) {
    clip.file_readable = true;
    std::copy_n(std::data({1.0, 1.0, 3.0, 2.0}), 4, clip.file_rect);
    clip.file_point[0] = 2.5;
    clip.file_point[1] = 1.25;
    tools.selected_count = 4;
    tools.current_command = 50002;
    tools.measure_segments = {{0, 0}, {1, 1}};
    fake.clear_log();
    journal.clear();

    commands.DoCommand(paste_from_clipboard_command);
    ASSERT_TRUE(tools.is_current(tool_id::clip_paste));
    const auto& paste = dynamic_cast<const dova::tools::dova_doing_clip_paste&>(tools.current());
    EXPECT_TRUE(paste.placing());
    EXPECT_EQ(paste.base_point().x, 2.5);
    EXPECT_EQ(paste.base_point().y, 1.25);
    // The box is held relative to the reference point: 1 - 2.5 = -1.5 for its left edge and 2 -
    // 1.25 = 0.75 for its top.
    EXPECT_EQ(paste.box_min().x, -1.5);
    EXPECT_EQ(paste.box_max().y, 0.75);
    EXPECT_EQ(tools.selected_count, 0);
    EXPECT_EQ(tools.current_command, 50002);
    EXPECT_EQ(tools.measure_segments.size(), 2u);
    // Selection emptied, then the board picture rebuilt; the view painted
    // and the layer counts synchronised; no end update.
    const std::vector<std::string>& core_log = fake.log();
    // A line that is missing gives the size of the log. The chain of comparisons ends with a check
    // against that size, so it proves each line present as well as in order.
    const auto core_at = [&](const std::string& line) {
        return std::find(core_log.begin(), core_log.end(), line) - core_log.begin();
    };
    EXPECT_LT(core_at("_EDIT_sellectClear(ptr)"), core_at("_clearImage(ptr)"));
    EXPECT_LT(core_at("_clearImage(ptr)"), core_at("_draw(ptr,0,null)"));
    EXPECT_LT(core_at("_draw(ptr,0,null)"), static_cast<std::ptrdiff_t>(core_log.size()));
    const auto at = [&](const std::string& line) {
        return std::find(journal.begin(), journal.end(), line) - journal.begin();
    };
    EXPECT_LT(at("PaintBoardView()"), at("SyncLayerList()"));
    EXPECT_LT(at("SyncLayerList()"), static_cast<std::ptrdiff_t>(journal.size()));
    EXPECT_EQ(updates(), 0);
    // The box follows from the reference point: its first position.
    EXPECT_FALSE(overlay.live().empty());
}

TEST_F(DispatcherTest, TheSharedSequences) {
    // Board redraw: nothing while the view is not ready; the parts-colour
    // callback only in the see-through view.
    host.repaint_enabled = false;
    commands.BoardRedraw();
    EXPECT_TRUE(fake.log().empty());
    host.repaint_enabled = true;
    // The mode comes back as the second argument of _draw, and the callback as a non-null third
    // one; the paste test, without the see-through view, gets null there.
    tools.draw_mode = 2;
    tools.see_through = true;
    host.see_through_callback = [] {};
    commands.BoardRedraw();
    EXPECT_EQ(fake.log(), (std::vector<std::string>{"_clearImage(ptr)", "_draw(ptr,2,ptr)"}));
    EXPECT_EQ(journal, call_journal{"ResetSeeThroughCounter()"});

    fake.clear_log();
    journal.clear();
    commands.HistoryReset();
    EXPECT_EQ(fake.log(), std::vector<std::string>{"_EDIT_canUnDoReDo(ptr,null,null)"});
    EXPECT_EQ(journal, call_journal{"UpdateUndoRedoItems()"});

    tools.MakeCurrent(tool_id::move);
    journal.clear();
    commands.ToolCancel();
    const std::string down = "move.OnRButtonDown(0,0,0,0,0,0)";
    const std::string up = "move.OnRButtonUp(0,0,0,0,0,0)";
    // A cancel is two full right clicks at the zero point, sent to whichever tool is current.
    EXPECT_EQ(journal, (call_journal{down, up, down, up}));
}

TEST_F(DispatcherTest, ClearingAModifiedBoardNeedsConsent) {
    struct row {
        const char* name;
        int layers;
        bool modified;
        bool cleared;
    };
    const row rows[] = {
        {"no layers", 0, true, true},
        {"unmodified", 2, false, true},
        {"modified: kept", 2, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the layers left by the row before, as a refused clear keeps them.
        fake.reset();
        fake.work(&work_token).layers.assign(static_cast<std::size_t>(r.layers), {"top", 1});
        fake.work(&work_token).modified = r.modified;
        // No question has been put in yet, so a modified board with layers is refused. Without
        // layers the modified flag does not matter.
        EXPECT_EQ(commands.ClearBoard(), r.cleared);
        EXPECT_EQ(fake.work(&work_token).layers.empty(), r.cleared);
    }
    // The real question, once it is put in, decides.
    fake.work(&work_token).layers.assign(1, {"top", 1});
    // The last row left the board marked as modified and the fake was not reset, so only this
    // answer can let the clear through.
    commands.set_ask_clear_board([] { return true; });
    EXPECT_TRUE(commands.ClearBoard());
    EXPECT_TRUE(fake.work(&work_token).layers.empty());
}

}  // namespace
