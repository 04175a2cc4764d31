/*
 * Checks what one press of a toolbar button does to its record, to the checked look of the
 * window's actions and to the command that results. The fixture parses button definitions, links
 * the records and builds a CdovaDlg over them. Each test then hands records to
 * ApplyToolbarToggleRules, which returns the id to run. Presses build on each other within a test,
 * so their order is part of what is checked.
 */
#include <gtest/gtest.h>

#include <QAction>

#include <vector>

#include "services/view_toolbar.h"
#include "shell/window/main_window.h"
#include "shell/window/toolbar_toggle.h"

namespace {

using dova::tools::toolbar_side;

// A window over two small toolbars: two exclusive tools on the left; a
// plain command and the view-tips toggle (group 2) on top.
class ToggleRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last number of each definition decides how it answers a press: 1 for the two
        // exclusive tools, 0 for the plain button, 2 for the view-tips toggle.
        records.left = ParseButtonDefinitions(
            "dova_instance_item(dv_do_select,1,0,\"select.bmp\",\"select_on.bmp\",0,\"Select\",0,1);\n"
            "dova_instance_item(dv_do_edit_select_byline,2,0,\"a.bmp\",\"a_on.bmp\",0,\"By line\",0,1);\n");
        records.top = ParseButtonDefinitions(
            "dova_instance_item(dv_do_new,1,0,\"new.bmp\",0,0,\"New\",0,0);\n"
            "dova_instance_item(dv_view_tips,2,0,\"tips.bmp\",\"tips_on.bmp\",0,\"View Tips\",0,2);\n");
        LinkDefinitionRecords(records);
        // The writer reports success without writing, so nothing stored through ini reaches the
        // disk.
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
    }
    // An id without an action also reads as unchecked, so a false result alone does not prove that
    // the button exists.
    bool checked(toolbar_side side, int32_t id) {
        QAction* a = dlg.toolbar(side)->action_of(id);
        return a != nullptr && a->isChecked();
    }
    dova_instance_item& left(std::size_t i) { return records.left[i]; }
    dova_instance_item& top(std::size_t i) { return records.top[i]; }

    // Order matters here: recent is built from ini, and dlg, declared last, is destroyed before
    // the records it was built over.
    definition_records records;
    language_table texts;
    CIni ini;
    recent_project_list recent{ini};
    CdovaDlg dlg{{nullptr, 230}};
};

TEST_F(ToggleRulesTest, ExclusiveToolButtonsReleaseEachOtherAndASecondPressSelects) {
    const int32_t a = left(0).command_id;
    const int32_t b = left(1).command_id;
    EXPECT_EQ(ApplyToolbarToggleRules(left(1), dlg), b);
    EXPECT_TRUE(checked(toolbar_side::left, b));
    // Another tool releases the first one.
    EXPECT_EQ(ApplyToolbarToggleRules(left(0), dlg), a);
    EXPECT_EQ(left(1).state, 0);
    EXPECT_FALSE(checked(toolbar_side::left, b));
    EXPECT_TRUE(checked(toolbar_side::left, a));
    // Pressed again: released, and the select command runs.
    EXPECT_EQ(ApplyToolbarToggleRules(left(0), dlg), select_command);
    EXPECT_EQ(left(0).state, 0);
    EXPECT_FALSE(checked(toolbar_side::left, a));
}

TEST_F(ToggleRulesTest, GroupTwoRunsItsCommandOnReleaseAndPlainButtonsStayUp) {
    EXPECT_EQ(ApplyToolbarToggleRules(top(1), dlg), view_tips_command);
    EXPECT_TRUE(checked(toolbar_side::top, view_tips_command));
    EXPECT_EQ(ApplyToolbarToggleRules(top(1), dlg), view_tips_command);
    EXPECT_FALSE(checked(toolbar_side::top, view_tips_command));

    top(0).state = 1;  // a plain button never stays pressed
    EXPECT_EQ(ApplyToolbarToggleRules(top(0), dlg), top(0).command_id);
    EXPECT_EQ(top(0).state, 0);
}

TEST_F(ToggleRulesTest, TheUnitRecordCyclesThreeStatesAndStoresEach) {
    dova_instance_item* unit = dlg.BuiltInButton(unit_command);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->three_state);
    std::vector<int32_t> stored;
    // The hook ties one record to a callback that gets the state reached by each press: from 0,
    // three presses give 1, 2 and back to 0.
    const unit_record_hook hook{unit, [&](int32_t s) { stored.push_back(s); }};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ApplyToolbarToggleRules(*unit, dlg, hook), unit_command);
    EXPECT_EQ(stored, (std::vector<int32_t>{1, 2, 0}));
    // Another record never reaches the unit hook.
    ApplyToolbarToggleRules(top(1), dlg, hook);
    EXPECT_EQ(stored.size(), 3u);
}

}  // namespace
