// The layer dialogs' commands and the panel commands through the dispatcher,
// over the recording boardcore, with the dialogs answered by script.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/layers/layer_picker.h"
#include "dialogs/layers/layer_rename.h"
#include "dialogs/layers/layer_type_table.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/gbk_text.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/view/image_view.h"
#include "shell/layers/layer_edit_commands.h"
#include "shell/layers/layer_name_cut.h"
#include "shell/window/main_window.h"
#include "shell/commands/panel_commands.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/check_list.h"
#include "ui_test_support.h"

namespace {

using dova::test::fake_boardcore;
using dova::test::fake_layer;
using X = boardcore_export;

// Type numbers start at 1 and rows at 0, so type n sits in row n - 1. The table comes from the
// built-in types alone, without an ini file.
layer_type_table builtin_types() {
    layer_type_table t;
    for (int n = 1; n <= layer_type_row_count; ++n) t.rows.push_back(builtin_layer_type(n));
    return t;
}

// _EDIT_sellecDO's parameter block lives on the caller's stack: kept here
// while it is valid.
std::vector<std::vector<double>> copy_calls;
// Takes the place of the fake's entry in the export table. The call is passed on first, so the
// fake still logs it and acts on it; then the first two doubles are copied, because the pointer is
// no use after the caller returns. Other operations and a null block are not kept. The list is
// global because a plain function pointer cannot carry state.
void record_sellec_do(void* w, int32_t op, const double* p, double v) {
    fake_boardcore::instance().call<X::_EDIT_sellecDO>(w, op, p, v);
    if (op == copy_selection_to_layer_op && p) copy_calls.push_back({p[0], p[1]});
}

// A window of a dialog not built yet, as a maker registered by template id
// makes it.
QWidget* make_window(QWidget* parent, const char* name) {
    // The object name is what windows() searches by. The parent owns the dialog and deletes it.
    auto* w = new QDialog(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->resize(180, 90);
    return w;
}

// An array copy window that counts its field refreshes.
class array_copy_window : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    int refreshes = 0;
public slots:
    // The type is known only inside this file, so the code under test can reach this only by name
    // through Qt's meta-object. That is why it is a slot, the class has Q_OBJECT and the moc
    // output is included at the end.
    void RefreshModeFields() { ++refreshes; }
};

// Answers each text lookup with the fallback passed as third argument, so the tests see the
// wording built into the code, such as the Layer_ names.
std::u16string default_text(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }
const text_lookup defaults = default_text;

// Runs commands through the real dispatcher, main window and tool manager, with boardcore replaced
// by the recording fake. A test sets up layers and scripted dialogs, sends a command id and then
// reads the fake's log, the panel or the tool state.
class LayerEditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake is one object shared by the whole process, and copy_calls is global, so what an
        // earlier test left has to go first.
        fake.reset();
        copy_calls.clear();
        // Reports success without writing, so saving the ini never touches the disk.
        ini.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        dova::test::fill_boardcore_table(table);
        // Has to follow the filling of the table, which would otherwise put the fake's own entry
        // back.
        table._EDIT_sellecDO = &record_sellec_do;
        dlg.SetWork(&work);
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
        dlg.board_view()->view_ready = true;
        AddLayerEditCommands(commands, dlg, &types, defaults);
        state = &AddPanelCommands(commands, dlg, defaults);
        // The dialog registry is shared by the process too. Each id starts with an empty maker,
        // and a test that wants a window registers its own.
        for (int id : {panel_dialog::top_bottom, panel_dialog::merge_layers, panel_dialog::pad_shape,
                       panel_dialog::array_copy, panel_dialog::goto_xy})
            ui::dialogs().add_modeless(id, {});
    }
    // Makers registered by a test may hold references to its local variables, so they are dropped
    // before the next test can call them. An expected dialog that never ran fails the test here.
    void TearDown() override {
        for (int id : {panel_dialog::top_bottom, panel_dialog::merge_layers, panel_dialog::pad_shape,
                       panel_dialog::array_copy, panel_dialog::goto_xy})
            ui::dialogs().add_modeless(id, {});
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
    }
    // Clears the log last, so that counts begin with the command under test and not with this
    // registration.
    void layers(std::vector<fake_layer> l) {
        fake.work(&work).layers = std::move(l);
        dlg.RegisterNewLayers();
        fake.clear_log();
    }
    // Indexes 0 and 1 are the leading pads and ready layers; a, b and c take 2 to 4. The row
    // numbers in the tests rely on this.
    void five_layers() {
        layers({fake_layer("pads", 0), fake_layer("ready", 0), fake_layer("a", 0), fake_layer("b", 0),
                fake_layer("c", 0)});
    }
    std::vector<QDialog*> windows(const char* name) const {
        std::vector<QDialog*> out;
        for (QDialog* d : dlg.findChildren<QDialog*>(QString::fromLatin1(name))) out.push_back(d);
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    CIni ini;
    layer_type_table types = builtin_types();
    // Only the address matters: it serves as the handle by which the fake finds its board.
    int work = 0;
    CdovaDlg dlg{{&table, 230, &ini, &types}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    command_dispatcher commands{manager, folder.path() / "toclipboard.bn"};
    // Points at the state returned by AddPanelCommands, so tests see it change as commands run.
    const panel_command_state* state = nullptr;
    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

// Names are held as bytes in which a character may take two, so the cut has to follow the
// characters from the start. After 17 letters, byte 18 is the first half of a pair whose second
// half would be byte 19, so only 17 bytes stay. After "ab", pairs begin at bytes 3, 5 and so on up
// to 17, so the pair on 17 and 18 fits and all 18 are kept. The last byte alone could not tell
// these cases apart, since both halves may have the same value.
TEST(LayerNameCut, KeepsAtMost18BytesAndWholeCharacters) {
    struct row {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::string han = "\xB2\xE2";  // one character, two bytes
    const row rows[] = {
        {"20 bytes keep 18", "abcdefghijklmnopqrst", "abcdefghijklmnopqr"},
        {"18 bytes stay", "abcdefghijklmnopqr", "abcdefghijklmnopqr"},
        {"the 18th byte leads a character: 17", "abcdefghijklmnopq" + han + "x", "abcdefghijklmnopq"},
        {"a character ending on byte 18 stays", "abcdefghijklmnop" + han + "xy", "abcdefghijklmnop" + han},
        {"nine characters", han + han + han + han + han + han + han + han + han + han, han + han + han + han + han + han + han + han + han},
        // A trail byte that looks like a lead byte is still a trail byte.
        {"trail bytes above 0x80", "ab" + std::string(20, '\xB2'), "ab" + std::string(16, '\xB2')},
        {"a lone lead byte at the end", "ab\xB2", "ab\xB2"},
        {"empty", "", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CutLayerName(r.in), r.out);
    }
}

TEST_F(LayerEditCommandsTest, EachIdReachesItsBodyAndTheGuardedOnesWaitForTheEditCentre) {
    five_layers();
    std::vector<int> kinds;
    ui::dialogs().add_modeless(panel_dialog::pad_shape, [](QWidget* parent) { return make_window(parent, "pad_shape"); });
    // A count above zero is needed for the dialog to open at all; the dialog is then given the
    // same 3.
    fake.script<X::_dova_pad_changeto>(3);
    for (int i = 0; i < 4; ++i)
        runner.expect([&kinds](QDialog& d) {
            EXPECT_EQ(d.property("pad_count").toInt(), 3);
            EXPECT_NE(d.property("result_block").value<void*>(), nullptr);
            kinds.push_back(d.property("target_kind").toInt());
            d.done(ui::id_cancel);
        });
    // The four ids share one dialog and differ only in the target kind, 1 to 4 in this order.
    for (int32_t id : {60006, 60007, 60008, 90014}) commands.DoCommand(id);
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4}));

    // The dialog commands run their dialog (here cancelled).
    const auto dialog_title = [](std::vector<QString>& titles) {
        // Each scripted answer notes the class of the dialog it was given and cancels it, so the
        // list shows which form each id opened. The titles are held by reference and must outlive
        // the run.
        return [&titles](QDialog& d) {
            titles.push_back(d.metaObject()->className());
            d.done(ui::id_cancel);
        };
    };
    std::vector<QString> titles;
    for (int i = 0; i < 4; ++i) runner.expect(dialog_title(titles));
    for (int32_t id : {30003, 30005, 50006, 81009}) commands.DoCommand(id);
    EXPECT_EQ(titles, (std::vector<QString>{"CRemoveLayerForm", "LayerNamesChange2", "CSelectALayer", "CSelectALayer"}));

    // With the edit centre open the guarded ones run nothing: no dialog, no
    // box, no history reset; the others still do.
    manager.edit_centre_open = true;
    fake.clear_log();
    // Each id would leave a trace if it got through: 30003 would run a dialog that nobody
    // scripted, and the other two, having no maker, would show a box. The call with two nulls is
    // the history reset.
    for (int32_t id : {30003, 30006, 90057}) commands.DoCommand(id);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);
    EXPECT_TRUE(box.texts.empty());
    runner.expect(dialog_title(titles));
    // Renaming does not wait for the edit centre, so its dialog still runs while the flag is set.
    commands.DoCommand(30005);
    EXPECT_EQ(titles.back(), QStringLiteral("LayerNamesChange2"));
}

TEST_F(LayerEditCommandsTest, RenameCutsRetypesAndRegistersNothingNew) {
    layers({fake_layer("pads", 0), fake_layer("ready", 0), fake_layer("a", 0), fake_layer("b", 0),
            fake_layer("c", 0)});
    // A reference to the fake's own vector, so it shows what the command changes and stays valid
    // when a layer is appended.
    auto& board = fake.work(&work).layers;
    // A colour of its own, so that taking over the type's colour can be seen.
    board[4].colour = 0x111111;
    // A layer the panel lists but has not registered yet.
    board.push_back(fake_layer("d", 0));
    dlg.RefillLayerList();
    // Refilling lists the sixth layer without registering it, so the mark still stands at row 5.
    ASSERT_EQ(dlg.LayerPanel().first_unregistered(), 5);
    dlg.LayerPanel().set_selected_row(3);
    // 17 letters and one two-byte character, 19 bytes in all: a cut at 18 would split the
    // character.
    const std::string lead_at_18 = "abcdefghijklmnopq\xB2\xE2";
    runner.expect([&](QDialog& d) {
        auto& rename = dynamic_cast<LayerNamesChange2&>(d);
        // Names are given as bytes and turned into wide text for the editor. The command has to
        // turn them back before it cuts them, so the limit applies to bytes and not to characters.
        const auto type = [&rename](int row, const std::string& name) {
            rename.BeginEdit(row);
            rename.editor().setText(QString::fromStdU16String(GbkToWide(name)));
        };
        type(2, "abcdefghijklmnopqrst");
        type(3, lead_at_18);
        type(4, "board.gtl");
        rename.accept();
    });
    commands.DoCommand(30005);
    EXPECT_EQ(board[2].name, "abcdefghijklmnopqr");
    EXPECT_EQ(board[3].name, "abcdefghijklmnopq");
    EXPECT_EQ(board[4].name, "board.gtl");
    // Looks up the expected colour in the same table the window uses, so the test does not depend
    // on a particular colour value.
    const auto gtl = std::find_if(types.rows.begin(), types.rows.end(), [](const LayerTypeEntry& e) { return e.type_code == 11; });
    ASSERT_NE(gtl, types.rows.end());
    EXPECT_EQ(board[4].kind, 11);
    EXPECT_EQ(board[4].colour, uint32_t(gtl->colour));
    EXPECT_EQ(board[4].colour2, uint32_t(gtl->colour));
    EXPECT_EQ(board[2].kind, 0);  // no type in the name: kind and colour stay
    EXPECT_EQ(dlg.layer_list()->item(4)->text(), QStringLiteral("board.gtl"));
    EXPECT_STREQ(dlg.LayerPanel().record(3)->name, "abcdefghijklmnopq");
    // The rename moves the mark past the sixth layer, from 5 to 6, so all rows count as
    // registered.
    EXPECT_EQ(dlg.LayerPanel().first_unregistered(), 6);
    EXPECT_EQ(dlg.LayerPanel().selected_row(), 3);
    EXPECT_EQ(dlg.layer_list()->currentRow(), 3);
    // A later registration gives the renamed layers no new colours.
    fake.clear_log();
    // With the mark at the end nothing is left to register. Were it lower, this call would write
    // layer parameters again and could replace the colours just set.
    dlg.RegisterNewLayers();
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 0);
}

TEST_F(LayerEditCommandsTest, RenameCancelRestoresTheChecksFromTheRecords) {
    five_layers();
    fake.work(&work).layers[2].visible = 0;
    dlg.RefillLayerList();
    // Marks all five rows as registered, so that any parameter write in the log would come from
    // the rename itself.
    dlg.LayerPanel().set_first_unregistered(5);
    dlg.layer_list()->set_checked(3, false);  // a tick the panel has not applied
    runner.expect([](QDialog& d) {
        auto& rename = dynamic_cast<LayerNamesChange2&>(d);
        rename.BeginEdit(2);
        rename.editor().setText(QStringLiteral("other"));
        rename.reject();
    });
    // Cleared after the set-up, so the zero below covers the cancelled command alone.
    fake.clear_log();
    commands.DoCommand(30005);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx"), 0);
    EXPECT_EQ(fake.work(&work).layers[2].name, "a");
    EXPECT_FALSE(dlg.layer_list()->is_checked(2));
    // Layer 3 is visible in its record, so the cleared tick comes back, while layer 2 is hidden
    // there and stays unticked. The checks follow the records and not what the list showed before.
    EXPECT_TRUE(dlg.layer_list()->is_checked(3));
    EXPECT_EQ(dlg.LayerPanel().first_unregistered(), 5);
    EXPECT_EQ(fake.count_calls("_EDIT_sellectClear"), 2);
}

TEST_F(LayerEditCommandsTest, CopyToTheNewLayerRowAddsLayer4AndCopiesIntoIt) {
    five_layers();
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        ASSERT_EQ(picker.list().count(), 6);  // five layers and the new one
        // Rows 0 to 4 are the existing layers, so row 5 is the one that stands for a new layer.
        picker.list().set_checked(5, true);
        picker.accept();
    });
    commands.DoCommand(50006);
    const auto& log = fake.log();
    // Five layers, of which a, b and c follow the leading two, give the new one the number 4. An
    // empty board starts at 1.
    const auto add = std::find(log.begin(), log.end(), "_addLayer(ptr,\"Layer_4\",0)");
    ASSERT_NE(add, log.end());
    // The search starts at the added layer, so the registration done while setting up cannot be
    // mistaken for this one.
    const auto registered = std::find(add, log.end(), "_setDrawPart(ptr,1,1)");
    const auto copy = std::find_if(add, log.end(), [](const std::string& l) { return l.rfind("_EDIT_sellecDO(ptr,1005", 0) == 0; });
    // The new layer has to be registered before anything is copied into it. If no registration was
    // logged, the iterator is the end of the log and this check fails as well.
    EXPECT_LT(registered, copy);
    ASSERT_NE(copy, log.end());
    // The copy goes to index 5, the place the new layer took behind the five others.
    EXPECT_EQ(copy_calls, (std::vector<std::vector<double>>{{5, 0}}));
    EXPECT_EQ(fake.work(&work).layers.size(), 6u);

    // Two existing layers: a copy into each, no layer added.
    copy_calls.clear();
    // The two calls are kept in separate records, the log and copy_calls, so both are cleared for
    // the second round. Ticking rows 2 and 4 must give one copy each, in row order.
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        picker.list().set_checked(2, true);
        picker.list().set_checked(4, true);
        picker.accept();
    });
    fake.clear_log();
    commands.DoCommand(50006);
    EXPECT_EQ(copy_calls, (std::vector<std::vector<double>>{{2, 0}, {4, 0}}));
    EXPECT_EQ(fake.count_calls("_addLayer"), 0);

    // Cancel calls nothing.
    runner.expect([](QDialog& d) { d.done(ui::id_cancel); });
    fake.clear_log();
    commands.DoCommand(50006);
    EXPECT_EQ(fake.count_calls("_addLayer"), 0);
    EXPECT_EQ(fake.count_calls("_EDIT_sellecDO"), 0);
}

TEST_F(LayerEditCommandsTest, CopyOnAnEmptyBoardNamesTheLayerLayer1AndIgnoresRowsBeyond) {
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        // Sets three flags where the board offers a single row. The extra two must be passed over:
        // one layer is added and one copy is made, to index 0.
        picker.m_rowChecks = {1, 1, 1};  // only row 0, the new layer, exists
        picker.done(ui::id_ok);
    });
    commands.DoCommand(50006);
    EXPECT_EQ(fake.count_calls("_addLayer(ptr,\"Layer_1\",0)"), 1);
    EXPECT_EQ(fake.count_calls("_addLayer"), 1);
    EXPECT_EQ(copy_calls, (std::vector<std::vector<double>>{{0, 0}}));
}

TEST_F(LayerEditCommandsTest, ExtractPadsIntoTheChosenLayer) {
    five_layers();
    runner.expect([](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        picker.list().set_checked(2, true);
        picker.accept();
    });
    commands.DoCommand(81009);
    const auto& log = fake.log();
    // The whole call is matched, so the chosen layer 2 and the other arguments are all part of the
    // check.
    const auto extract = std::find(log.begin(), log.end(), "_d_select_netobj_s(ptr,2,null,-10,null,0,0,0,0)");
    ASSERT_NE(extract, log.end());
    // Each search starts where the one before ended, which proves the order: extract, refresh,
    // history reset. If the refresh is missing, the last search starts at the end and finds
    // nothing, so the single check below covers both.
    const auto refresh = std::find(extract, log.end(), "_setDrawPart(ptr,1,1)");
    const auto reset = std::find(refresh, log.end(), "_EDIT_canUnDoReDo(ptr,null,null)");
    EXPECT_NE(reset, log.end());

    // Cancel calls nothing.
    runner.expect([](QDialog& d) { d.done(ui::id_cancel); });
    fake.clear_log();
    commands.DoCommand(81009);
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    EXPECT_EQ(fake.count_calls("_EDIT_canUnDoReDo(ptr,null,null)"), 0);
}

TEST_F(LayerEditCommandsTest, RemoveLayersRegistersAfterARemoval) {
    five_layers();
    runner.expect([](QDialog& d) {
        auto& form = dynamic_cast<QDialog&>(d);
        // The list is found by its object name, so the test needs no access to the form's class. A
        // failed assertion in here leaves only this callback.
        auto* list = form.findChild<ui::check_list*>(QStringLiteral("id_1030"));
        ASSERT_NE(list, nullptr);
        list->set_checked(3, true);
        form.accept();
    });
    commands.DoCommand(30003);
    // Row 3 is layer b, and its row is the index handed to boardcore. Five layers become four, and
    // the panel registers them once.
    EXPECT_EQ(fake.count_calls("_removeLayerStep(ptr,3)"), 1);
    EXPECT_EQ(dlg.LayerPanel().count(), 4);
    EXPECT_EQ(fake.count_calls("_setDrawPart(ptr,1,1)"), 1);

    runner.expect([](QDialog& d) { d.done(ui::id_cancel); });
    fake.clear_log();
    commands.DoCommand(30003);
    // A cancelled dialog removes nothing, so there is nothing to register or redraw.
    EXPECT_EQ(fake.count_calls("_setDrawPart"), 0);
}

TEST_F(LayerEditCommandsTest, PadShapeWithNothingToChangeSkipsTheDialogAndStillClears) {
    // Zero and a negative count both mean that there are no pads to change.
    for (int32_t n : {0, -4}) {
        SCOPED_TRACE(n);
        fake.script<X::_dova_pad_changeto>(n);
        // Starts from values that differ from the expected ones, and sets them again for each
        // count, so that the checks below cannot pass on leftovers.
        manager.selected_count = 7;
        dlg.board_view()->view_ready = false;
        manager.current_command = 0;
        fake.clear_log();
        commands.DoCommand(60007);  // no dialog scripted: running one fails
        EXPECT_EQ(fake.count_calls("_EDIT_sellectClear"), 1);
        EXPECT_EQ(manager.selected_count, 0);
        EXPECT_TRUE(dlg.board_view()->view_ready);
        EXPECT_TRUE(manager.is_current(dova::tools::tool_id::select));
        EXPECT_EQ(manager.current_command, 1);
    }
}

TEST_F(LayerEditCommandsTest, RecreatedWindowsReplaceTheirPredecessors) {
    ui::dialogs().add_modeless(panel_dialog::top_bottom, [](QWidget* p) { return make_window(p, "top_bottom"); });
    ui::dialogs().add_modeless(panel_dialog::merge_layers, [](QWidget* p) { return make_window(p, "merge"); });
    commands.DoCommand(30006);
    // A QPointer turns null when its object is destroyed, so the check after the second command
    // tells a deleted window from one that is only hidden.
    QPointer<QDialog> first = windows("top_bottom").at(0);
    fake.work(&work).can_undo = true;
    commands.DoCommand(30006);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(windows("top_bottom").size(), 1u);
    EXPECT_TRUE(windows("top_bottom")[0]->isVisible());
    EXPECT_TRUE(fake.work(&work).can_undo);  // opening keeps the history: building the panel resets it

    commands.DoCommand(90057);
    // The second call must replace the first window as well, leaving one under that name, visible
    // and with its kind set.
    commands.DoCommand(90057);
    const auto merges = windows("merge");
    ASSERT_EQ(merges.size(), 1u);
    EXPECT_EQ(merges[0]->property("merge_kind").toInt(), 3);
    EXPECT_TRUE(merges[0]->isVisible());
}

TEST_F(LayerEditCommandsTest, GoToXYTogglesAndKeepsItsText) {
    dlg.setGeometry(100, 80, 1000, 700);
    dlg.show();
    ui::dialogs().add_modeless(panel_dialog::goto_xy, [](QWidget* p) {
        QWidget* w = make_window(p, "goto_xy");
        auto* field = new QLineEdit(w);
        field->setObjectName(QStringLiteral("id_1224"));
        return w;
    });
    commands.DoCommand(60028);
    QWidget* panel = state->goto_xy;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    const QRect m = dlg.frameGeometry();
    // The panel sits 40 pixels in from the main window's left edge and 30 above its lower one.
    // QRect::bottom() is one less than top plus height, hence the + 1 on both sides. If the frame
    // equals the geometry set above, the edge is at 80 + 700 = 780 and the panel ends at 750.
    EXPECT_EQ(panel->frameGeometry().left(), m.left() + 40);
    EXPECT_EQ(panel->frameGeometry().bottom() + 1, m.bottom() + 1 - 30);
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("id_1224"));
    field->setText(QStringLiteral("1.5,2"));
    commands.DoCommand(60028);
    EXPECT_FALSE(panel->isVisible());
    // Hiding keeps the widget, and that is how its text survives until the next call.
    EXPECT_EQ(state->goto_xy, panel);
    commands.DoCommand(60028);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("1.5,2"));
    // The whole text is selected when the panel comes back, so typing replaces it.
    EXPECT_EQ(field->selectedText(), QStringLiteral("1.5,2"));
}

TEST_F(LayerEditCommandsTest, ArrayCopyIsMadeOnceAndCentredOnTheMainWindow) {
    dlg.setGeometry(100, 80, 1001, 701);
    dlg.show();
    ui::dialogs().add_modeless(panel_dialog::array_copy, [](QWidget* p) { return make_window(p, "array"); });
    commands.DoCommand(60009);
    QWidget* w = state->array_copy;
    ASSERT_NE(w, nullptr);
    const QRect m = dlg.frameGeometry();
    const QRect f = w->frameGeometry();
    // Each width is halved on its own, in whole pixels. With frames equal to the geometry, left is
    // 100 + 500 - 90 = 510 and top is 80 + 350 - 45 = 385.
    EXPECT_EQ(f.left(), m.left() + m.width() / 2 - f.width() / 2);
    EXPECT_EQ(f.top(), m.top() + m.height() / 2 - f.height() / 2);
    EXPECT_EQ(w->property("target_mode").toInt(), 0);
    w->hide();
    commands.DoCommand(60009);
    // Unlike the windows for merging, this one is made once: after being hidden, the same object
    // is shown again.
    EXPECT_EQ(state->array_copy, w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(windows("array").size(), 1u);
}

TEST_F(LayerEditCommandsTest, AnObjectSnapGivesTheArrayCopyItsBasePoint) {
    // Before the dialog exists a snap has nowhere to go.
    geo_point b{};
    dlg.SnapToObjectPoint({10, 10}, b);
    array_copy_window* made = nullptr;
    // The maker hands out the window's pointer so that the test can count its refreshes.
    ui::dialogs().add_modeless(panel_dialog::array_copy, [&made](QWidget* p) { return made = new array_copy_window(p); });
    commands.DoCommand(60009);
    ASSERT_NE(made, nullptr);
    // Making and showing the window gives no base point yet, so the count starts from 0.
    EXPECT_EQ(made->refreshes, 0);
    // A stored snap point near the cursor is found first.
    manager.snap_points = {manager.to_board({40, 30})};
    ASSERT_TRUE(dlg.SnapToObjectPoint({42, 31}, b));
    const QPointF base = made->property("base_point").toPointF();
    // The base point is in board coordinates, the stored snap point itself and not the cursor two
    // pixels beside it.
    EXPECT_DOUBLE_EQ(base.x(), manager.snap_points[0].x);
    EXPECT_DOUBLE_EQ(base.y(), manager.snap_points[0].y);
    EXPECT_EQ(made->refreshes, 1);
    // No snap, no new base point.
    manager.snap_points.clear();
    EXPECT_FALSE(dlg.SnapToObjectPoint({200, 200}, b));
    EXPECT_EQ(made->refreshes, 1);
}

TEST_F(LayerEditCommandsTest, WithoutMakersEachCommandTellsOnceAndRunsItsEveryCaseSteps) {
    // With no pads to change, 60006 would skip its dialog and never get to the missing maker.
    fake.script<X::_dova_pad_changeto>(2);
    for (int32_t id : {30006, 90057, 60006, 60009, 60028}) {
        SCOPED_TRACE(id);
        // Emptied for each id, so the check for one box counts this command alone.
        box.texts.clear();
        box.expect(ui::id_ok);
        manager.selected_count = 3;
        fake.work(&work).can_undo = true;
        commands.DoCommand(id);
        EXPECT_EQ(box.texts.size(), 1u);
        if (id == 30006) {
            EXPECT_TRUE(fake.work(&work).can_undo);  // only building the panel resets the history
        }
        if (id == 60006) {
            // The pad command clears the selection even though its window could not be made.
            EXPECT_EQ(manager.selected_count, 0);
        }
    }
    // With no panel made, the flag must not say it is shown.
    EXPECT_FALSE(state->goto_xy_shown);
}

}  // namespace

#include "layer_edit_commands_test.moc"
