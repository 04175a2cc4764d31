// The whole export table of boardcore: the program's table of rows names
// every export of boardcore.exports (the exported names, one a line) and no
// other, and the built boardcore.so has every one of them, so that the
// program binds all it needs and starts. That the library exports nothing
// else is the ctest entry boardcore_exports_exactly (check_exports.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "dynlib/dynlib.h"

namespace {

std::vector<std::string> listed_names() {
    std::ifstream in(DOVA_BOARDCORE_EXPORT_LIST);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

const char* role_name(boardcore_export_role role) {
    switch (role) {
    case boardcore_export_role::required: return "required";
    case boardcore_export_role::optional: return "optional";
    case boardcore_export_role::unbound: return "unbound";
    }
    return "?";
}

TEST(ExportTable, ProgramRowsAreExactlyTheListedNames) {
    const std::vector<std::string> listed = listed_names();
    ASSERT_FALSE(listed.empty()) << DOVA_BOARDCORE_EXPORT_LIST;
    const std::set<std::string> list_set(listed.begin(), listed.end());
    EXPECT_EQ(list_set.size(), listed.size()) << "a name is listed twice";
    std::set<std::string> rows;
    for (const auto& row : boardcore_export_rows) {
        EXPECT_TRUE(rows.emplace(row.name).second) << row.name << " has two rows";
        EXPECT_TRUE(list_set.count(std::string(row.name))) << row.name << " has a row but is not listed";
    }
    for (const std::string& name : listed) EXPECT_TRUE(rows.count(name)) << name << " is listed but has no row";
}

// Fails, naming them, while the built library lacks any export.
TEST(ExportTable, BuiltLibraryHasEveryExport) {
    dova::platform::dynamic_library lib;
    ASSERT_TRUE(lib.open_in_program_folder("boardcore.so")) << lib.error();
    std::string missing;
    size_t missing_count = 0;
    for (const auto& row : boardcore_export_rows) {
        if (lib.symbol(std::string(row.name).c_str())) continue;
        ++missing_count;
        missing += "\n  " + std::string(row.name) + " (" + role_name(row.role) + ")";
    }
    EXPECT_EQ(missing_count, 0u) << "boardcore.so lacks " << missing_count << " of " << boardcore_export_count
                                 << " exports:" << missing;
}

}  // namespace
