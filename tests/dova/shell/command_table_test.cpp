/*
 * Checks that a command name is found by its exact text alone, and that the table behind the
 * lookup has no empty or repeated names, no repeated ids and its end entry in last place.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/commands/command_table.h"

namespace {

TEST(CommandTable, LookupByExactName) {
    // The text is a std::string so that a zero inside it counts: the row with 12 characters goes
    // on past "dv_do_open" and must not match.
    struct row { const char* name; std::string text; std::int32_t id; };
    const row rows[] = {
        {"a name", "dv_do_open", 20002},
        {"capitals", "DV_DO_OPEN", no_command_id},
        {"trailing blank", "dv_do_open ", no_command_id},
        {"leading blank", " dv_do_open", no_command_id},
        {"the end entry", "dv_do_nothing_todo", no_command_id},
        {"empty", "", no_command_id},
        {"a prefix", "dv_do_ope", no_command_id},
        {"embedded zero", std::string("dv_do_open\0x", 12), no_command_id},
        {"first entry", "dv_do_null", 0},
        {"out of id order", "dv_do_importtcm", 20035},
        {"last before the end", "dv_do_load_config_fromserver", 90061},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FindCommandId(r.text), r.id);
    }
}

// A duplicated name would leave a row unreachable, a duplicated id would run
// two commands as one.
TEST(CommandTable, EveryEntryIsReachableByItsName) {
    std::set<std::string_view> names;
    std::set<std::int32_t> ids;
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        const command_entry& entry = command_table[i];
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_FALSE(entry.name.empty());
        EXPECT_TRUE(names.insert(entry.name).second);
        EXPECT_TRUE(ids.insert(entry.id).second);
        // True for the last entry and false for the others, so the end id can neither be missing
        // nor turn up early.
        EXPECT_EQ(entry.id == no_command_id, i + 1 == command_table.size());
        if (entry.id != no_command_id) {
            EXPECT_EQ(FindCommandId(entry.name), entry.id);
        }
    }
    // Both totals include the end entry, so they change whenever a command is added or removed.
    EXPECT_EQ(names.size(), 251u);
    EXPECT_EQ(ids.size(), 251u);
    EXPECT_EQ(command_table.back().name, "dv_do_nothing_todo");
}

}  // namespace
