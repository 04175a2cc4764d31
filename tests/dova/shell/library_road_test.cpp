// The named-object library end to end: the main window offscreen over the
// built boardcore.so with a real board's paste layer read. Pads selected
// are stored under the name typed into the name box (command 60045); once
// deleted, the stored-name chooser (command 60048) stamps them back onto
// the current layer where they were.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <array>
#include <filesystem>
#include <string>

#include "placement_road.h"
#include "services/small_dialogs.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t gerber_file_type = 1;
// The rubber band's selection of what lies wholly inside it.
constexpr int32_t rect_inside = int32_t((1u << 16) | (1u << 17) | (1u << 18));
constexpr int32_t store_named = 60045, stamp_named = 60048, delete_selection = 50001;

class LibraryRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        std::error_code ec;
        fs::remove(stored_file(), ec);
        state = AddHandlerCommands(commands, dlg, {});
        edit_command_links edit;
        edit.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        AddEditCommands(commands, std::move(edit));
        // The stored-name chooser, played by the script.
        ui::dialogs().add_modeless(launched_template::stored_name, [](QWidget* parent) { return new QDialog(parent); });
    }
    void TearDown() override {
        ui::dialogs().add_modeless(launched_template::stored_name, {});
        state.reset();
        placement_road::TearDown();
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
        std::error_code ec;
        fs::remove(stored_file(), ec);
    }
    static fs::path stored_file() { return dova::platform::user_files_folder() / "userfiles" / "gobjs.bn"; }
    const BoardcoreExportTable& core() const { return library.table; }
    // Pads wholly inside the box [in] on the active layers.
    int32_t select_box(const std::array<double, 4>& box) {
        std::array<int32_t, 7> counts{};
        int32_t code = 0;
        core()._EDIT_sellectClear(work);
        core()._EDIT_sellectObjectRect(0, work, 0, box.data(), rect_inside, counts.data(), &code);
        tools.ShowSelectionInfo();
        std::array<int32_t, 7> n{};
        core()._EDIT_sellectObjectNums(work, n.data());
        return n[0] + n[1] + n[2];
    }

    std::shared_ptr<handler_commands> state;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
};

TEST_F(LibraryRoad, StoredPadsStampedBackWhereTheyWere) {
    const fs::path paste = dova::test::fixture("gerber/boards/clockblock/clockblock-F_Paste.gbr");
    const std::u16string wide = paste.u16string();
    ASSERT_NE(core()._readGerbData(work, wide.c_str(), nullptr, gerber_file_type, nullptr), 0);
    dlg.RegisterNewLayers();
    dlg.RefreshAfterLayerChange();
    const int32_t layer = core()._getLayerNum(work) - 1;
    ASSERT_GE(layer, 2);
    core()._setCurLayer(work, layer);

    // A corner of the board's pads: a handful, not all.
    std::array<double, 4> board{};
    core()._getPCBDrawLayRect(work, board.data());
    const double w = board[2] - board[0], h = board[3] - board[1];
    const std::array<double, 4> corner = {board[0] - 0.01, board[1] - 0.01, board[0] + w / 3, board[1] + h / 3};
    const int32_t chosen = select_box(corner);
    ASSERT_GT(chosen, 2);
    const int32_t all = core()._getLayerObjN(work, layer);
    ASSERT_LT(chosen, all);
    double box_before[4] = {};
    ASSERT_TRUE(core()._EDIT_sellecGetRect(work, box_before));
    double unused[2] = {};
    const double area_before = core()._getObjsArea(work, unused);

    // Stored under the name typed.
    runner.expect([](QDialog& d) {
        auto& dialog = static_cast<CDialog_GetA_String&>(d);
        static_cast<QLineEdit*>(dialog.item(CDialog_GetA_String::id_edit))->setText(QStringLiteral("corner pads"));
        dova::test::click(dialog, 1);
    });
    commands.DoCommand(store_named);
    ASSERT_TRUE(fs::exists(stored_file())) << "the library lives in the user files";

    commands.DoCommand(delete_selection);
    EXPECT_EQ(core()._getLayerObjN(work, layer), all - chosen);
    EXPECT_EQ(select_box(corner), 0);

    // The chooser lists the stored name; choosing it stamps the pads back.
    runner.expect([](QDialog& d) {
        EXPECT_EQ(d.property("names").toStringList(), QStringList{QStringLiteral("corner pads")});
        d.setProperty("chosen_index", 0);
        d.done(ui::id_ok);
    });
    commands.DoCommand(stamp_named);
    EXPECT_EQ(core()._getLayerObjN(work, layer), all);
    EXPECT_EQ(select_box(corner), chosen);
    double box_after[4] = {};
    ASSERT_TRUE(core()._EDIT_sellecGetRect(work, box_after));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box_after[i], box_before[i], 1e-9) << i;
    EXPECT_NEAR(core()._getObjsArea(work, unused), area_before, 1e-9 + area_before * 1e-9);

    tools.RedrawBoard();
    QCoreApplication::processEvents();
    const fs::path shots = fs::path(DOVA_SCREENSHOTS_DIR) / "libraries";
    fs::create_directories(shots);
    EXPECT_TRUE(dlg.grab().save(QString::fromStdString((shots / "stored_object.png").string())));
}

}  // namespace
