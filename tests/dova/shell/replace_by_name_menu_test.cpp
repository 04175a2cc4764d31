// "Replace Names" as a user reaches it: the main window offscreen with its
// shipped menus and its overlays over the recording boardcore, whose named
// object library holds one object; the dialog made by the program's maker
// shows the object over the board at the selection, and OK hands the
// replacement to boardcore. Without a selection nothing opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "dialogs/layers/replace_by_name.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/language_table.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/recent_projects.h"
#include "shell/launch/edit_centre.h"
#include "shell/launch/replace_by_name_maker.h"
#include "shell/view/image_view.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
using X = boardcore_export;
using dova::test::fake_boardcore;
using dova::test::fake_view;

// Drives the menu command from click to library call, with a stub standing in for boardcore's
// named-object entry. The fixture wires table, window, tool manager and dispatcher together, and a
// scripted runner plays the modal dialog while the menu action is being triggered. The stub
// supplies one stored object and its fitted outline, which the edit centre previews on the board,
// and it records the replacement sent on OK. Both tests read their results from that record, from
// the fake's call log or from the view's pixels.
constexpr int32_t replace_names_command = 60046;
constexpr QRgb preview_colour = qRgb(0, 255, 0);  // the edit centre's working colour here

// The named-object library: one object, a 1 x 0.5 in rectangle outline
// about its centre, fitted to a selection centred at (1.5, 1).
const std::array<geo_point, 5> outline{{{-0.5, -0.25}, {0.5, -0.25}, {0.5, 0.25}, {-0.5, 0.25}, {-0.5, -0.25}}};
std::vector<const char*> stored{"FIDUCIAL"};
// Kept at namespace scope because the stub hands out a pointer to it, which must stay valid after
// the call returns.
std::array<TmpEditEntry, 1> fitted{};
std::vector<std::string> replaced;

// Forwards to the recording fake first so that the call reaches its log, which the test without a
// selection counts. The switch then supplies the answers that the tests need.
int64_t named(void* w, int32_t code, int32_t a, int32_t b, int32_t c, double* p, void** out) {
    fake_boardcore::instance().call<X::_select_Named>(w, code, a, b, c, p, out);
    switch (code) {
    case 2: *out = stored.data(); return static_cast<int64_t>(stored.size());
    // Answers with the centre in p and the outline in coordinates relative to it. Corner (-0.5,
    // -0.25) about (1.5, 1) lands on the board at (1, 0.75), and (0.5, 0.25) at (2, 1.25).
    case 166:
        p[0] = 1.5, p[1] = 1.0, p[2] = 0.0, p[3] = 0.0;
        fitted[0] = {};
        fitted[0].kind = host_kind_polygon;
        fitted[0].points = const_cast<geo_point*>(outline.data());
        fitted[0].count = static_cast<int32_t>(outline.size());
        *out = fitted.data();
        return 1;
    // Here out carries an input: it points to a double, which is read back and logged after a,
    // p[0] and p[1]. std::to_string prints six decimals, so 1.5 is recorded as 1.500000.
    case 6:
        replaced.push_back(std::to_string(a) + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                           std::to_string(*reinterpret_cast<double*>(out)));
        return 1;
    default: return 0;
    }
}

// Returns the default text for each lookup, so the dialog's wording does not depend on any
// language file.
std::u16string template_texts(std::u16string_view, std::u16string_view, std::u16string_view def) {
    return std::u16string(def);
}

class ReplaceByNameMenu : public ::testing::Test {
protected:
    ReplaceByNameMenu() {
        // The fake is one instance shared by the whole program and replaced is a global, so both
        // are emptied before each test.
        fake.reset();
        replaced.clear();
        dova::test::fill_boardcore_table(table);
        // Must follow fill_boardcore_table, which would otherwise put the fake's own entry back.
        table._select_Named = &named;
        settings.EnvColorTable.entries[1] = 0x00FF00;  // working colour 0x00BBGGRR: green
        fs::create_directories(folder.path() / "userfiles");
        ini.Load(folder.path() / "env.ini");
        // Settings writes report success without touching the disk.
        ini.SetWriter([](const fs::path&, std::string_view) { return true; });
        fake.make_canvas(&work, 400, 400);
        // 100 pixels an inch.
        fake_view& view = fake.work(&work).view;
        // Inches per pixel: the one-inch outline should span about 100 pixels and its half-inch
        // height about 50.
        view.scale = 0.01;
        view.offset_x = 50;
        view.offset_y = 50;
        dlg.SetWork(&work);
        dlg.SetCommandHandler([this](int32_t id) { commands.DoCommand(id); });
        records = LoadToolbarAndMenuDefinitions(DOVA_RESOURCES_DIR);
        dlg.BuildMenusAndToolbars(records, texts, recent, {});
        manager.attach(dlg, dlg.Overlays());
        dlg.AttachTools(&manager);
        dlg.resize(900, 700);
        dlg.SetWindowReady(true);
        dlg.show();
        dlg.board_view()->view_ready = true;

        handler_command_links links;
        links.launchers.settings = &settings;
        links.launchers.env = &ini;
        links.launchers.lookup = template_texts;
        links.edit_centre.settings = &settings;
        // The dialog registration that follows needs the edit centre held in this state, so the
        // handler commands have to be added first.
        state = AddHandlerCommands(commands, dlg, std::move(links));
        AddReplaceByNameDialog(dlg, commands, *state->edit_centre, settings, ini, folder.path() / "userfiles",
                               template_texts);
    }
    // Runs before any member is destroyed, so the registered dialog maker is gone while the
    // window, settings and dispatcher it was given still exist.
    ~ReplaceByNameMenu() override { RemoveReplaceByNameDialog(); }

    // Finds the clickable entry for a command; actions that open a submenu are passed over even if
    // they carry the same id. Null when the menus have no such entry.
    QAction* menu_action(int32_t id) {
        for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
            if (CommandOf(a) == id && a->menu() == nullptr) return a;
        return nullptr;
    }
    // Pixels of the preview's colour in the view's screen image.
    int preview_pixels(QRect area) {
        const QImage& shown = dlg.board_view()->screen_image();
        int n = 0;
        // Both QRect ends are inclusive, hence <=. Points outside the image count as no match, and
        // the mask drops alpha before colours are compared.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += shown.valid(x, y) && (shown.pixel(x, y) & 0xFFFFFF) == (preview_colour & 0xFFFFFF);
        return n;
    }

    // Declaration order matters from here on: the window takes the addresses of table and ini, the
    // manager refers to table and settings, and the dispatcher refers to the manager. Each must be
    // built before its user and destroyed after it.
    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    int work = 0;
    main_settings settings;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
    language_table texts;
    definition_records records;
    CIni menu_settings;
    recent_project_list recent{menu_settings};
    CdovaDlg dlg{{&table, 230, &ini, nullptr}};
    dova::tools::tool_manager manager{table, settings};
    command_dispatcher commands{manager, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> state;
    dova::test::scripted_runner runner;
    // Installs the scripted runner for the fixture's lifetime, so a dialog opened by a command is
    // answered by the script instead of waiting for a user.
    ui::scoped_modal_runner use_runner{runner};
};

// Follows the whole path: menu entry, dialog, preview on the board, OK, replacement call, and
// removal of the preview.
TEST_F(ReplaceByNameMenu, ReplaceNamesShowsTheObjectOverTheSelectionAndReplacesOnOk) {
    QAction* item = menu_action(replace_names_command);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Replace Names");

    manager.selected_count = 1;
    // Declared outside the script because the same strip is checked again once the dialog has
    // closed.
    QRect upper_edge;
    // The script has to be queued before the trigger, since the dialog runs and closes inside that
    // call.
    runner.expect([this, &upper_edge](QDialog& shown) {
        auto& d = dynamic_cast<CSelect_Aname_form&>(shown);
        // Lets pending paint events run, so the screen image holds the preview before its pixels
        // are counted.
        QApplication::processEvents();
        EXPECT_EQ(state->edit_centre->objects().sourceCount(), 1);
        // The outline's corners (1, 0.75) and (2, 1.25) where the view shows
        // them: its edges are drawn, its inside and the view around it are
        // not.
        const dova::tools::device_point a = manager.to_device(geo_point{1.0, 1.25});
        const dova::tools::device_point b = manager.to_device(geo_point{2.0, 0.75});
        const QRect box = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized();
        // The size checks keep the later ones meaningful: an inset of 4 on each side takes 8
        // pixels off, so a smaller box could leave no inside to test.
        ASSERT_GT(box.width(), 20);
        ASSERT_GT(box.height(), 10);
        // A band three pixels thick centred on the edge allows the line to be drawn one pixel off.
        // The count may fall short of the edge's length by two.
        upper_edge = {box.left(), box.top() - 1, box.width(), 3};
        EXPECT_GE(preview_pixels(upper_edge), box.width() - 2) << "upper edge";
        EXPECT_GE(preview_pixels({box.left() - 1, box.top(), 3, box.height()}), box.height() - 2) << "left edge";
        EXPECT_EQ(preview_pixels(box.adjusted(4, 4, -4, -4)), 0) << "inside";
        EXPECT_EQ(preview_pixels({0, 0, box.left() - 4, box.top() - 4}), 0) << "elsewhere";
        dova::test::save_screenshot(dlg, "replace_by_name");
        dova::test::save_screenshot(d, "replace_by_name_dialog");
        // Button 1 is OK; pressing it sends the replacement and ends the dialog.
        dova::test::click(d, 1);
    });
    item->trigger();
    EXPECT_TRUE(runner.done());
    // Exactly one replacement, at the selection's centre that the stub reported, with a final
    // value of zero.
    EXPECT_EQ(replaced, std::vector<std::string>{"0 1.500000 1.000000 0.000000"});
    EXPECT_EQ(state->edit_centre->objects().sourceCount(), 0) << "the preview went with the dialog";
    EXPECT_EQ(preview_pixels(upper_edge), 0) << "and off the view";
}

TEST_F(ReplaceByNameMenu, WithoutASelectionTheDialogDoesNotOpen) {
    manager.selected_count = 0;
    QAction* item = menu_action(replace_names_command);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The library is not even asked for its object names: the command stops before any call to the
    // named-object entry.
    EXPECT_EQ(fake.count_calls("_select_Named("), 0);
    EXPECT_TRUE(replaced.empty());
}

}  // namespace
