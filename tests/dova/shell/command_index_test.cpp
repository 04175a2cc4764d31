/*
 * Checks the command index against the command table, the choice of an ODB step, and the clearing
 * of the temporary folder. The index is compared in both directions: table ids must have a family
 * or be listed as unhandled, and ids covered by an index row must exist in the table. The step
 * tests install a form callback that reads the offered names while the choice is running; it is
 * kept outside any object, so it has to be removed again. The folder test works on real files and
 * a real link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "shell/commands/command_index.h"
#include "shell/commands/command_table.h"
#include "shell/files/odb_step_choice.h"
#include "shell/startup/startup_rules.h"
#include "test_support.h"

namespace {

// The end entry of the table carries no_command_id, so that value does not count as found.
bool in_table(int32_t id) {
    for (const command_entry& e : command_table)
        if (e.id == id && e.id != no_command_id) return true;
    return false;
}

// The commands of the table that no family runs: they only update Undo and
// Redo.
const std::set<int32_t> unhandled = {0,     20009, 20016, 20017, 20018, 20019, 22001, 22002, 22003, 22004,
                                     22005, 22006, 22008, 60052, 60053, 60057, 60058, 60065, 60067, 60068,
                                     62114, 62115, 62116, 62117, 62118, 62120, 62130, 65105, 81013, 81018,
                                     90018};

// A row with a typo would send a command to the wrong family or to none.
TEST(CommandIndex, EveryCommandHasOneFamilyOrIsKnownToDoNothing) {
    for (const command_entry& e : command_table) {
        if (e.id == no_command_id) continue;
        SCOPED_TRACE(std::string(e.name));
        const bool indexed = CommandFamily(e.id) != command_family::none;
        // Exactly one of the two must hold. An id without a family that is not listed fails, and
        // so does a listed id that has since been given a family.
        EXPECT_NE(indexed, unhandled.contains(e.id));
    }
    // Starting below zero lets the first row begin at 0. After a row that ends at 5, the next may
    // begin at 6 but not at 5.
    int32_t previous_last = -1;
    for (const command_index_row& row : CommandIndex()) {
        SCOPED_TRACE(row.first);
        EXPECT_LE(row.first, row.last);
        EXPECT_GT(row.first, previous_last) << "rows overlap or are out of order";
        previous_last = row.last;
        // A range may not run across a gap in the table: one id inside it that the table lacks
        // fails the test.
        for (int32_t id = row.first; id <= row.last; ++id) EXPECT_TRUE(in_table(id)) << id;
    }
    for (const command_index_row& row : EditCentreGuardList())
        for (int32_t id = row.first; id <= row.last; ++id) EXPECT_TRUE(in_table(id)) << id;
}

TEST(CommandIndex, FamiliesTheFrameReads) {
    struct row {
        int32_t id;
        bool tool;
        bool guarded;
    };
    // The two answers are independent: 63116 has both, 20001 is guarded without being a tool,
    // 50002 is a tool without being guarded. The neighbours 30013 and 30014 differ, which pins the
    // edge of a range.
    const row rows[] = {
        {1, true, false},     {20030, true, false},  {30014, true, false}, {30013, false, false},  {50002, true, false}, {62112, true, false},
        {63116, true, true},  {81001, true, true},   {20001, false, true}, {20003, false, false},
        {60075, false, true}, {60080, false, false}, {81014, false, false}, {90057, false, true},
        {123456, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(IsToolActivation(r.id), r.tool);
        EXPECT_EQ(IsEditCentreGuarded(r.id), r.guarded);
    }
    EXPECT_EQ(CommandFamily(81015), command_family::frame);
    EXPECT_EQ(CommandFamily(65105), command_family::none);
}

TEST(OdbStepChoice, EveryStepOfTheTextIsOffered) {
    struct row {
        const char* name;
        std::string_view text;
        std::vector<std::string> names;
    };
    // A CR is dropped just where an LF follows, and an LF at the very end adds no empty name.
    // Empty lines in between are kept because the answer is an index: in the third row "c" has to
    // stay at 2.
    const row rows[] = {
        {"CR LF, last without a line end", "a\r\nb\r\nc", {"a", "b", "c"}},
        {"LF after each", "a\nb\n", {"a", "b"}},
        {"an empty line keeps the indices", "a\n\nc\n", {"a", "", "c"}},
        {"a CR inside a name stays", "a\rb\n", {"a\rb"}},
        {"nothing", "", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SplitOdbStepNames(r.text), r.names);
    }
}

TEST(OdbStepChoice, ARefusalReadsNoStepAndTheListIsEmptiedEveryTime) {
    std::vector<std::string> shown;
    int32_t answer = 1;
    // The callback refers to two locals of this test, so it must be replaced before the test
    // returns.
    SetOdbStepForm([&] {
        shown = OdbStepNames();
        return answer;
    });
    // Reading the refusal also clears it, so this call drops one that an earlier test may have
    // left.
    TakeOdbStepRefusal();
    EXPECT_EQ(ChooseOdbStep("a\r\nb\r\nc"), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(OdbStepNames().empty());
    EXPECT_FALSE(TakeOdbStepRefusal());

    // Cancel and OK with no row checked both answer -1; so does a row the
    // list does not have.
    for (int32_t form_answer : {-1, 3, -7}) {
        // Two names are offered, so 0 and 1 would be valid rows; 3 lies past the end and -7 before
        // the start.
        SCOPED_TRACE(form_answer);
        answer = form_answer;
        EXPECT_EQ(ChooseOdbStep("a\nb\n"), -1);
        EXPECT_TRUE(OdbStepNames().empty());
        EXPECT_TRUE(TakeOdbStepRefusal());
        EXPECT_FALSE(TakeOdbStepRefusal());
    }

    // A form that throws must not unwind into boardcore.
    SetOdbStepForm([]() -> int32_t { throw std::runtime_error("no window"); });
    EXPECT_EQ(ChooseOdbStep("a\n"), -1);
    EXPECT_TRUE(OdbStepNames().empty());
    SetOdbStepForm({});
    // With no form installed, and likewise with a null text, the answer is the same -1 as for a
    // cancelled form.
    EXPECT_EQ(ChooseOdbStep("a\n"), -1);
    EXPECT_EQ(ChooseOdbStep(nullptr), -1);
    TakeOdbStepRefusal();
}

TEST(ClearTmpsFolder, RemovesFilesButNotFoldersNorWhatLinksLeadTo) {
    namespace fs = std::filesystem;
    const dova::platform::temp_folder user = dova::test::make_test_folder();
    const fs::path tmps = TmpsFolder(user.path());
    fs::create_directories(tmps / "kept");
    std::ofstream(tmps / "ac1.bmp") << "x";
    std::ofstream(tmps / "kept" / "inner.bmp") << "x";
    std::ofstream(user.path() / "outside.txt") << "x";
    // The link points at a file outside the folder. Clearing has to remove the link itself and
    // leave its target alone.
    fs::create_symlink(user.path() / "outside.txt", tmps / "link");

    ClearTmpsFolder(user.path());
    EXPECT_FALSE(fs::exists(tmps / "ac1.bmp"));
    EXPECT_FALSE(fs::is_symlink(tmps / "link"));
    EXPECT_TRUE(fs::exists(user.path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(tmps / "kept" / "inner.bmp"));
    // Emptied, the folder is still this run's: the same one comes back.
    EXPECT_EQ(TmpsFolder(user.path()), tmps);
    ClearTmpsFolder(user.path() / "missing");  // no folder: nothing to do
    EXPECT_FALSE(fs::exists(user.path() / "missing"));
    // Unlike clearing, this takes the folder away together with the subfolder and the file in it.
    RemoveTmpsFolder(user.path());
    EXPECT_FALSE(fs::exists(tmps));
}

}  // namespace
