#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/definition_files.h"
#include "shell/commands/command_table.h"
#include "services/ini_store.h"
#include "shell/layers/layer_colours.h"
#include "shell/window/menu_records.h"
#include "shell/files/recent_projects.h"

namespace {

// A settings store whose saves go nowhere.
CIni memory_settings() {
    CIni ini;
    ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
    return ini;
}

TEST(RecentProjects, EmptyListGivesNumberedNullItems) {
    CIni ini = memory_settings();
    recent_project_list recent(ini);
    recent.UpdateRecentProjects("");
    EXPECT_EQ(recent.ItemLabel(0), "&1  NULL ");
    EXPECT_EQ(recent.ItemLabel(7), "&8  NULL ");
}

TEST(RecentProjects, ReopeningSwapsWithTheFirstAndANinthDropsTheOldest) {
    CIni ini = memory_settings();
    ini.WriteString("DOVA_PRJ_RECENT", "PRJ1", "a");
    ini.WriteString("DOVA_PRJ_RECENT", "PRJ2", "b");
    ini.WriteString("DOVA_PRJ_RECENT", "PRJ3", "c");
    ini.WriteString("DOVA_PRJ_RECENT", "PRJ5", "never read");  // after the first gap
    recent_project_list recent(ini);
    recent.UpdateRecentProjects("c");
    EXPECT_EQ(recent.entries(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(recent.ItemLabel(0), "&1 c");
    for (const char* p : {"d", "e", "f", "g", "h"}) recent.UpdateRecentProjects(p);
    EXPECT_EQ(recent.entries().size(), 8u);
    EXPECT_EQ(recent.entries().back(), "a");
    recent.UpdateRecentProjects("i");
    EXPECT_EQ(recent.entries().size(), 8u);
    EXPECT_EQ(recent.entries().front(), "i");
    EXPECT_EQ(recent.entries().back(), "b");
    EXPECT_EQ(ini.GetString("DOVA_PRJ_RECENT", "PRJ1", ""), "i");
    EXPECT_EQ(ini.GetString("DOVA_PRJ_RECENT", "PRJ8", ""), "b");
}

TEST(MenuRecords, FindMenuItemSearchesEveryLevelAndHiddenRecords) {
    const std::vector<dova_menu_item> menu = ParseMenuDefinitions(
        "dova_menu_itms(dv_do_null,0,1,\"File\",0);\n"
        "dova_menu_itms(dv_do_new,0,0,\"New\",1);\n"
        "dova_menu_itms(dv_do_null,0,1,\"Deeper\",0);\n"
        "dova_menu_itms(dv_view_tips,0,0,\"View Tips\",0,0,false);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n"
        "dova_menu_itms(dv_do_null,0,0,0,0);\n"
        "dova_menu_itms(dv_do_save,0,0,\"After the end\",0);\n");
    const dova_menu_item* tips = FindMenuItem(menu, view_tips_command);
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(tips->visible);
    EXPECT_EQ(tips->name, "View Tips");
    // A record after the level that ends the tree is never reached.
    const dova_menu_item* save = FindMenuItem(menu, FindCommandId("dv_do_save"));
    EXPECT_EQ(save, nullptr);
    EXPECT_EQ(FindMenuItem(menu, 0), nullptr);  // submenu records do not count
}

}  // namespace

namespace {

TEST(LayerColours, GroupsByNamePatternAndNoMatchWritesNoColour) {
    CIni ini = memory_settings();
    // No group: the default, and no colour key appears.
    EXPECT_EQ(LayerColourByName(ini, "zzz.qqq", 123), 123);
    StoreLayerColourByName(ini, "zzz.qqq", 77);
    EXPECT_FALSE(ini.Lookup("LS_COLOR_TYPE", "LAY_gtl").has_value());
    EXPECT_EQ(ini.Sections().count("LS_COLOR_TYPE"), 0u);
    // Every pattern passed was stored with its default.
    EXPECT_EQ(ini.GetString("PCB_COMP_ext_gtl", "gtl_6", "?"), "gtl");
    EXPECT_EQ(ini.GetString("PCB_COMP_ext_measure", "measure_1", "?"), "measure");

    // A top copper file takes the group's colour; storing changes that group.
    EXPECT_EQ(LayerColourByName(ini, "board.GTL", 5), 5);
    StoreLayerColourByName(ini, "other.gtl", 0x00FF00);
    EXPECT_EQ(LayerColourByName(ini, "board.gtl", 5), 0x00FF00);
    // A pattern the user added sends another name to the group.
    ini.WriteString("PCB_COMP_ext_gbl", "gbl_2", "bottom");
    StoreLayerColourByName(ini, "BOTTOM_copper", 0x0000FF);
    EXPECT_EQ(ini.GetInt("LS_COLOR_TYPE", "LAY_gbl", 0), 0x0000FF);
}

// A colour another layer shows is swapped for the first free palette colour;
// once every palette colour is taken the given colour stands.
TEST(LayerColours, ATakenColourMovesToAFreeOneWhileThePaletteLasts) {
    EXPECT_EQ(DistinctLayerColour(0x123456, std::vector<uint32_t>{0x0000FF}), 0x123456u);
    EXPECT_EQ(DistinctLayerColour(0x0000FF, std::vector<uint32_t>{}), 0x0000FFu);
    std::vector<uint32_t> in_use{0x0000FF};
    for (int i = 0; i < 23; ++i) {
        const uint32_t c = DistinctLayerColour(0x0000FF, in_use);
        ASSERT_EQ(std::count(in_use.begin(), in_use.end(), c), 0) << "repeat at layer " << i;
        in_use.push_back(c);
    }
    EXPECT_EQ(DistinctLayerColour(0x0000FF, in_use), 0x0000FFu);
}

}  // namespace
