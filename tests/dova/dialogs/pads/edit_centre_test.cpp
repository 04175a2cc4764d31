// The edit centre over the recording boardcore: opened by command 60027 on
// the selection the fake hands out, driven by its buttons, the values it
// hands its pages, its finds and the six ways it ends an edit; the pad
// editor settings; the drawing of the objects being edited.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/layers/layer_picker.h"
#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/edit_object_drawing.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recording_tool_host.h"
#include "services/edited_library.h"
#include "services/main_settings.h"
#include "services/tab_pages.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/edit_centre_maker.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/check_list.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;
using dova::test::fake_boardcore;
using dova::test::fake_layer;
using dova::tools::device_point;
using dova::tools::overlay_pen;
using dova::tools::raster_mode;
using X = boardcore_export;
using D = CDialog_editor_aa;

// Hands back its third argument whatever the first two say, so every caption the dialog asks for
// through it is the default wording and no language file is needed.
std::u16string default_text(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// Here x1, y1 is the centre and size the diameter: the drawing test expects a pad of 0.1 inch to
// have a radius of 25 pixels at 500 pixels an inch. The second point stays zero.
TmpEditEntry round_pad(double x, double y, double d) {
    TmpEditEntry e{};
    e.kind = host_kind_round;
    e.x1 = x;
    e.y1 = y;
    e.size = d;
    return e;
}

// Takes two opposite corners in inches; size stays zero from the empty initializer.
TmpEditEntry rect_pad(double x1, double y1, double x2, double y2) {
    TmpEditEntry e{};
    e.kind = host_kind_rect;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    return e;
}

// The two points are the ends of the centre line and size is the width, which adds to the measured
// length: a track 1 inch long and 0.1 wide measures 1.1 by 0.1.
TmpEditEntry track(double x1, double y1, double x2, double y2, double w) {
    TmpEditEntry e = rect_pad(x1, y1, x2, y2);
    e.kind = host_kind_track;
    e.size = w;
    return e;
}

// A page that records what the edit centre hands it and whether a typed
// field would start its preview.
class recording_page final : public edit_centre_page {
public:
    recording_page(int tab, const edit_centre_edit& centre, QWidget* parent)
        : edit_centre_page(edit_centre_page_template(tab), centre, parent) {}
    // The base call comes first because it fills the page's fields, which the tests read back as
    // text. The copy is kept afterwards, so shown.back() matches what the fields display.
    void ShowMeasuredValues(const edit_values& v) override {
        edit_centre_page::ShowMeasuredValues(v);
        shown.push_back(v);
    }
    void Activated() override { ++activations; }
    std::vector<edit_values> shown;
    std::vector<int> previews;  // fields whose change started a preview
    int activations = 0;

protected:
    // Takes the place of the page's own reaction, so no preview is drawn; the control's number is
    // all that remains of it. An empty list therefore means that no field change was taken for
    // typing.
    void OnFieldEdited(int control) override { previews.push_back(control); }
};

// The status line each find call saw.
std::vector<std::string> status_at_find;
// Kept outside the fixture because record_netobj goes into the export table as a plain function
// and can carry no state of its own. SetUp clears it and open() sets it.
QWidget* status_label = nullptr;
// Sits in the table in place of the fake's entry. For the two find operations it first copies the
// status text, since the text shown during the call is overwritten by the count once the call
// returns.
int32_t record_netobj(void* w, int32_t index, void* list, int32_t op, double* out, double a, double b, double c,
                      double d) {
    if ((op == find_op || op == find_strict_op) && status_label != nullptr)
        status_at_find.push_back(ui::widget_text(status_label).toStdString());
    // Passing the call on keeps the fake's log and its scripted results working, so tests can
    // still count these calls and choose what they return.
    return fake_boardcore::instance().call<X::_d_select_netobj_s>(w, index, list, op, out, a, b, c, d);
}

// Builds the main window, the tool manager and the command table over the fake boardcore, then
// registers the edit centre with recording pages. Tests open it through open() or
// open_two_rounds(), press its buttons and read the fake's log, the layers' edit flags and the
// manager's state to see what happened.
class EditCentreWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        status_at_find.clear();
        status_label = nullptr;
        dova::test::fill_boardcore_table(table);
        // Has to follow the filling of the table, which would otherwise put the fake's own entry
        // back over this one.
        table._d_select_netobj_s = &record_netobj;
        // The file holds a single newline, so Load finds a file but no settings, and each test
        // starts from the defaults.
        std::ofstream(folder.path() / "env.ini").put('\n');
        env.Load(folder.path() / "env.ini");
        // Counts writes in place of touching the disk and reports success. The values stay in env,
        // where a test can look them up after a commit.
        env.SetWriter([this](const std::filesystem::path&, std::string_view) {
            ++file_writes;
            return true;
        });
        settings.DisplayUnitFactor = 1000.0;  // mil
        // The row numbers matter to the values test: a slanted or nearly level track is given row
        // 1, and the upright box shown with the angle switched off is given row 2, the rectangle.
        shapes.entries.resize(3);
        shapes.entries[0].kind = 1;
        shapes.entries[1].kind = 3;
        shapes.entries[2].kind = standard_shape_rectangle;
        dlg.SetWork(&work);
        dlg.resize(900, 700);
        dlg.SetWindowReady(true);
        dlg.show();
        manager.attach(dlg, overlay);
        dlg.AttachTools(&manager);
        dlg.board_view()->view_ready = true;
        state = AddHandlerCommands(commands, dlg, {});
        AddEditCentreDialog(dlg, commands, *state->edit_centre, settings, env, pad_settings, &shapes, default_text,
                            [this](int tab, const edit_centre_edit& centre, QWidget* parent) -> QWidget* {
                                // The array only borrows the page, which is created under the
                                // parent it is given. Each call replaces the entry for its tab, so
                                // pages points at the newest page made.
                                return pages[tab] = new recording_page(tab, centre, parent);
                            });
        std::vector<fake_layer> board = {fake_layer("PADS", 580), fake_layer("ReadyPads", 581), fake_layer("a", 0),
                                         fake_layer("b", 0)};
        // "ReadyPads" starts out read-only while the others are editable. Restoring must therefore
        // give 1, 0, 1, 1; code that simply set every flag to 1 on closing would fail the tests.
        for (std::size_t i = 0; i < board.size(); ++i) board[i].editable = i == 1 ? 0 : 1;
        layers(std::move(board));
        // Starts above zero so that the UnSelect test can see the count fall to 0.
        manager.selected_count = 1;
    }
    // The dialog is removed while the window, the settings and the fake's table it was registered
    // with still exist; they are members and go only after this returns.
    void TearDown() override {
        RemoveEditCentreDialog();
        EXPECT_TRUE(runner.done()) << "a scripted dialog was never run";
    }
    // Clears the log last, so calls made while the window registers the layers are not counted by
    // a test.
    void layers(std::vector<fake_layer> l) {
        fake.work(&work).layers = std::move(l);
        dlg.RegisterNewLayers();
        fake.clear_log();
    }
    // Reads the flags from the fake's layers in board order, so they show what boardcore was told
    // and not what the window believes.
    std::vector<int32_t> edit_flags() {
        std::vector<int32_t> out;
        for (const fake_layer& l : fake.work(&work).layers) out.push_back(l.editable);
        return out;
    }
    // Command 60027 on these entries; the window, or null when none opened.
    D* open(std::vector<TmpEditEntry> entries) {
        // The entries must be in place before the command runs, because the edit centre reads the
        // selection while it opens.
        fake.edit_entries = std::move(entries);
        commands.DoCommand(60027);
        auto* centre = qobject_cast<D*>(state->edit_centre->window());
        if (centre) status_label = centre->item(D::id_status);
        // A closed edit centre may still have its window, only hidden, so the pointer alone does
        // not show that this command opened anything.
        return centre != nullptr && centre->isVisible() ? centre : nullptr;
    }
    // Forgets the calls and file writes made while opening, so a test that starts here sees only
    // what its own actions cause.
    D& open_two_rounds() {
        D* c = open({round_pad(0, 0, 0.1), round_pad(1, 0, 0.1)});
        EXPECT_NE(c, nullptr);
        fake.clear_log();
        file_writes = 0;
        return *c;
    }
    static std::string field(D& c, int tab, int control) { return c.page(tab)->FieldText(control).value_or("<none>"); }
    // setText emits textChanged but not textEdited, so this counts as typing only for a page that
    // listens to the former.
    static void type(QWidget* page, int control, const QString& text) {
        static_cast<QLineEdit*>(static_cast<ui::dlg_base*>(page)->item(control))->setText(text);
    }

    fake_boardcore& fake = fake_boardcore::instance();
    // Declared ahead of the window and the tool manager, which are given it at construction:
    // members are built in this order and destroyed in reverse. The window gets the address while
    // the table is still empty; SetUp fills it before use.
    BoardcoreExportTable table;
    main_settings settings;
    CIni env;
    int file_writes = 0;
    PadEditorSettings pad_settings;
    StandardShapeTable shapes;
    int work = 0;
    CdovaDlg dlg{{&table, 230, &env, nullptr}};
    dova::test::recording_overlay overlay;
    dova::tools::tool_manager manager{table, settings};
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    command_dispatcher commands{manager, folder.path() / "toclipboard.bn"};
    std::shared_ptr<handler_commands> state;
    recording_page* pages[edit_page_count] = {};
    dova::test::scripted_runner runner;
    // Must come after runner, so that the modal hook is taken down before the runner it points to
    // is destroyed.
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

// --- Opening ---

TEST_F(EditCentreWindowTest, OpensOnThePageTheSelectionCallsFor) {
    EXPECT_EQ(open({}), nullptr);  // nothing selected: no window, no flag touched
    EXPECT_EQ(fake.count_calls("_setLayerEdit"), 0);
    EXPECT_FALSE(manager.edit_centre_open);

    struct row {
        const char* what;
        std::vector<TmpEditEntry> entries;
        int tab;
    };
    // Both rectangle pairs have equal sizes and differ only in position. Spans 0 to 0.1 and 0.5 to
    // 0.6 leave a gap of 0.4 and call for tab 3; spans 0 to 0.4 and 0.05 to 0.45 share 0.35 and
    // fall back to tab 0.
    const row rows[] = {
        {"one round", {round_pad(0, 0, 0.1)}, 0},
        {"three rounds", {round_pad(0, 0, 0.1), round_pad(1, 0, 0.1), round_pad(2, 0, 0.1)}, 1},
        {"two equal pads side by side", {rect_pad(0, 0, 0.1, 0.3), rect_pad(0.5, 0, 0.6, 0.3)}, 3},
        {"two overlapping pads", {rect_pad(0, 0, 0.4, 0.3), rect_pad(0.05, 0, 0.45, 0.3)}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        D* c = open(r.entries);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->CurrentPage(), r.tab);
        EXPECT_EQ(c->tabs().currentIndex(), r.tab);
        EXPECT_EQ(state->edit_centre->objects().sourceCount(), static_cast<int32_t>(r.entries.size()));
        EXPECT_EQ(edit_flags(), (std::vector<int32_t>{0, 0, 0, 0}));  // read-only while open
        click(*c, D::id_cancel);
        EXPECT_EQ(edit_flags(), (std::vector<int32_t>{1, 0, 1, 1}));
    }
}

// The objects being edited are drawn over the board view, in the colour
// of "Edit Temp Lines", by the main window's drawing of the marks.
TEST_F(EditCentreWindowTest, TheEditedPadsShowAsGreenOutlinesOverTheBoard) {
    constexpr int side = 1000;
    // SetUp attached the recording overlay, which puts nothing on the screen. The window's own
    // overlays are needed here because the test reads pixels.
    manager.attach(dlg, dlg.Overlays());
    dlg.board_view()->SetScreenSide(side);
    fake.make_canvas(&work, side, side);
    // At 0.002 inch a pixel, the pad at 0.3, 0.3 has its centre at pixel 150, 150, the one at 0.6
    // lies at 300, and a radius of 0.05 inch becomes 25 pixels.
    fake.work(&work).view.scale = 0.002;  // 500 pixels an inch
    settings.EnvColorTable.entries[1] = 0x0000FF00;
    D* c = open({round_pad(0.3, 0.3, 0.1), round_pad(0.6, 0.3, 0.1)});
    ASSERT_NE(c, nullptr);
    manager.RedrawBoard();
    QCoreApplication::processEvents();
    const QImage view = dlg.board_view()->screen_image();
    // Each circle of radius 25 pixels crosses the row of its centre.
    for (const device_point centre : {device_point{150, 150}, device_point{300, 150}}) {
        // The scan reaches 30 pixels to each side, past the radius of 25, so it meets the left and
        // the right edge of the circle: at least two green pixels. The centre must not be green,
        // which rules out a filled disc.
        int green = 0;
        for (int x = centre.x - 30; x <= centre.x + 30; ++x)
            green += view.pixel(x, centre.y) == qRgb(0, 255, 0) ? 1 : 0;
        EXPECT_GE(green, 2) << centre.x;
        EXPECT_NE(view.pixel(centre.x, centre.y), qRgb(0, 255, 0));
    }
    QImage picture = dlg.grab().toImage();
    {
        // The edit centre is a window of its own and is missing from the main window's grab, so it
        // is painted in at its offset. The inner block ends the painter before the picture is
        // saved.
        QPainter p(&picture);
        p.drawPixmap(c->frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), c->grab());
    }
    dova::test::save_picture(picture, "edit_centre_over_recording_board");
    click(*c, D::id_cancel);
    // Closed: the next picture of the board has no outlines.
    manager.RedrawBoard();
    const QImage after = dlg.board_view()->screen_image();
    int green = 0;
    // Columns 120 to 330 cover both circles, which span 125 to 175 and 275 to 325.
    for (int x = 120; x <= 330; ++x) green += after.pixel(x, 150) == qRgb(0, 255, 0) ? 1 : 0;
    EXPECT_EQ(green, 0);
}

// --- The six ways to end an edit ---

TEST_F(EditCentreWindowTest, EveryCommitRunsTheCloseSequenceWithItsOperation) {
    struct row {
        const char* what;
        std::function<void(D&)> press;
        std::string commit;  // the logged operation's start
    };
    // Scripts the answer to the layer picker, which runs inside the button's click, so it has to
    // be called before the click. The checked row comes back as the layer number of the commit:
    // row 2 gives "(ptr,2,null,33,".
    const auto pick = [this](int row_to_check) {
        runner.expect([row_to_check](QDialog& d) {
            auto& picker = dynamic_cast<CSelectALayer&>(d);
            EXPECT_TRUE(picker.m_bHideLastLayer);
            picker.list().set_checked(row_to_check, true);
            picker.accept();
        });
    };
    // The operation and the layer together tell the endings apart. 31 ends without keeping the
    // edit, 32 replaces, 33 and 34 take a target layer; "ready" uses layer 1, "ReadyPads", and
    // command 80003 must match it exactly.
    const row rows[] = {
        {"cancle", [](D& c) { click(c, D::id_cancel); }, "_d_select_netobj_s(ptr,0,null,31,"},
        {"add", [](D& c) { click(c, D::id_add); }, "_d_select_netobj_s(ptr,0,null,34,"},
        {"replace", [](D& c) { click(c, D::id_replace); }, "_d_select_netobj_s(ptr,0,null,32,"},
        {"ready", [](D& c) { click(c, D::id_ready); }, "_d_select_netobj_s(ptr,1,null,33,"},
        {"ToLayer", [&](D& c) { pick(2), click(c, D::id_to_layer); }, "_d_select_netobj_s(ptr,2,null,33,"},
        {"CopyTo", [&](D& c) { pick(3), click(c, D::id_copy_to); }, "_d_select_netobj_s(ptr,3,null,34,"},
        {"button 2", [](D& c) { qobject_cast<QAbstractButton*>(c.item(2))->click(); }, "_d_select_netobj_s(ptr,0,null,31,"},
        {"close box", [](D& c) { c.close(); }, "_d_select_netobj_s(ptr,0,null,31,"},
        {"80003", [this](D&) { commands.DoCommand(80003); }, "_d_select_netobj_s(ptr,1,null,33,"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        D& c = open_two_rounds();
        // Leaves a find result behind, so the empty status checked below proves that closing
        // clears it.
        c.set_text(D::id_status, QStringLiteral("F:2"));
        r.press(c);
        // Leave (edit-centre state off, history reset, own flags back),
        // commit, history reset again: in this order.
        std::vector<std::string> seq;
        // Calls are cut down to their names, because only their order counts; the commit keeps its
        // full line after the name, so its operation can be checked. That doubled name is why the
        // check searches within the entry instead of comparing its start.
        for (const std::string& line : fake.log())
            if (line.starts_with("_set_in_editcenter") || line.starts_with("_EDIT_canUnDoReDo(ptr,null,null)") ||
                line.starts_with("_d_select_netobj_s") || line.starts_with("_setLayerEdit"))
                seq.push_back(line.substr(0, line.find('(') + 1) + (line.starts_with("_d_select") ? line : ""));
        ASSERT_GE(seq.size(), 8u);
        EXPECT_EQ(seq[0], "_set_in_editcenter(");
        EXPECT_EQ(seq[1], "_EDIT_canUnDoReDo(");
        // One call for each of the four layers, all before the commit at index 6.
        for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(seq[i], "_setLayerEdit(");
        EXPECT_TRUE(seq[6].find(r.commit) != std::string::npos) << seq[6];
        EXPECT_EQ(seq[7], "_EDIT_canUnDoReDo(");
        EXPECT_EQ(fake.calls_named("_set_in_editcenter"), std::vector<std::string>{"_set_in_editcenter(ptr,0)"});
        EXPECT_EQ(edit_flags(), (std::vector<int32_t>{1, 0, 1, 1}));
        EXPECT_FALSE(manager.edit_centre_open);
        EXPECT_EQ(state->edit_centre->objects().sourceCount(), 0);
        EXPECT_EQ(c.text(D::id_status), QString());
        EXPECT_FALSE(c.isVisible());
        EXPECT_EQ(file_writes, 1);  // the settings, in one write
        EXPECT_EQ(env.Lookup(pad_settings_section, "pedt_findspc").value_or(""), "1");
    }
}

TEST_F(EditCentreWindowTest, PickerWithoutARowChangesNothingAndTheNewLayerRowRefreshesThePanel) {
    D& c = open_two_rounds();
    runner.expect([](QDialog& d) { d.reject(); });
    click(c, D::id_to_layer);
    // The log was emptied after opening, so zero means that giving up the picker neither committed
    // nor left the edit state.
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    EXPECT_EQ(fake.count_calls("_set_in_editcenter"), 0);
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(manager.edit_centre_open);

    // boardcore's net-object layer is the board's fifth: the picker lists
    // the four layers the panel knows and the new-layer row.
    fake.work(&work).layers.push_back(fake_layer("net", 600));
    fake.script<X::_d_select_netobj_s>(1);  // the commit makes "Layer_3" ...
    runner.expect([this](QDialog& d) {
        auto& picker = dynamic_cast<CSelectALayer&>(d);
        // Four known layers and the new-layer row make five. The net-object layer was pushed into
        // the fake without being registered, so the window does not know it yet.
        ASSERT_EQ(picker.list().count(), 5);
        picker.list().set_checked(4, true);
        picker.accept();
        fake.work(&work).layers.back() = fake_layer("Layer_3", 0);  // ... in the net-object layer's place
    });
    click(c, D::id_to_layer);
    // Row 4, the new-layer row, is passed on as layer 4, the very place the net-object layer held.
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s(ptr,4,null,33,"), 1);
    EXPECT_EQ(dlg.LayerPanel().count(), 5);  // refreshed
    EXPECT_FALSE(c.isVisible());
}

// --- Values ---

TEST_F(EditCentreWindowTest, MeasuredValuesReachThePagesFormattedAndOnlyTypingStartsAPreview) {
    settings.DisplayUnitFactor = 25.4;
    // A track a hair off the x axis: its measured angle is under 0.01.
    const double a = -0.005 * dova::tools::deg_to_rad;
    const TmpEditEntry t = track(0, 0, std::cos(a), std::sin(a), 0.1);
    {
        // Measures the track directly first: the angle must be nonzero yet under 0.01, or the
        // exact zero expected from the page below would prove nothing.
        TmpEditObjSet s;
        s.Load(&t, 1);
        edit_measure m{};
        MeasureSelectedEditObjs(s, m);
        ASSERT_GT(std::fabs(m.angle), 0.0);
        ASSERT_LT(std::fabs(m.angle), 0.01);
    }
    D* c = open({t});
    ASSERT_NE(c, nullptr);
    // Refers to an element inside the page's vector, so it is good only until the next values
    // arrive; all its uses come before the window is closed and reopened.
    const edit_values& v = pages[pad_page_multiple]->shown.back();
    EXPECT_TRUE(v.oriented);
    EXPECT_EQ(v.measure.angle, 0.0);
    EXPECT_EQ(field(*c, pad_page_multiple, 1294), "0.000");
    EXPECT_EQ(field(*c, pad_page_multiple, 1290), "27.9400");  // (1 + 0.1) inch
    EXPECT_EQ(field(*c, pad_page_multiple, 1291), "2.5400");
    EXPECT_EQ(v.shape_row, 1);                                   // the track's row
    // The single-pad page shows the same size in its own controls, so both pages are filled
    // whichever one is in front.
    EXPECT_EQ(field(*c, pad_page_single, 1232), "27.9400");
    EXPECT_EQ(field(*c, pad_page_single, 1233), "2.5400");
    for (recording_page* p : pages) EXPECT_TRUE(p->previews.empty());  // filled with the live handlers off

    // "角度" off: the axis box, angle "0.000", the rectangle's row.
    click(*c, D::id_cancel);
    const TmpEditEntry diagonal = track(0, 0, 1, 1, 0.1);
    c = open({diagonal});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(field(*c, pad_page_multiple, 1294), "45.000");
    // With the angle off, the track from 0, 0 to 1, 1 is measured by its upright box: 1 inch plus
    // the 0.1 width each way, 1.1 times 25.4 giving 27.94.
    click(*c, D::id_oriented);
    const edit_values& axis = c->edit().values();
    EXPECT_FALSE(axis.oriented);
    EXPECT_EQ(field(*c, pad_page_multiple, 1290), "27.9400");  // 1.1 inch across
    EXPECT_EQ(field(*c, pad_page_multiple, 1291), "27.9400");
    EXPECT_EQ(field(*c, pad_page_multiple, 1294), "0.000");
    EXPECT_EQ(axis.shape_row, 2);
    for (recording_page* p : pages) EXPECT_TRUE(p->previews.empty());

    // Typed by the user, the same field starts the page's preview.
    type(c->page_widget(pad_page_multiple), 1290, QStringLiteral("3"));
    EXPECT_EQ(pages[pad_page_multiple]->previews, std::vector<int>{1290});
    click(*c, D::id_cancel);
}

// --- Finds, the library save and UnSelect ---

TEST_F(EditCentreWindowTest, FindsPassTheToleranceInInchesAndShowTheCount) {
    D& c = open_two_rounds();
    EXPECT_EQ(c.text(D::id_tolerance), QStringLiteral("1.00"));  // 1 thousandth in mil
    // The scripted 7 stays in force for the later finds too, until it is taken back below.
    fake.script<X::_d_select_netobj_s>(7);
    click(c, D::id_find);
    EXPECT_EQ(status_at_find, std::vector<std::string>{"... ."});
    EXPECT_EQ(c.text(D::id_status), QStringLiteral("F:7"));
    // The tolerance shown as 1.00 mil is divided by the 1000 units to an inch and arrives as
    // 0.001. The second argument is 0 while "S" is off and 1 once it is on.
    EXPECT_EQ(fake.calls_named("_d_select_netobj_s"),
              std::vector<std::string>{"_d_select_netobj_s(ptr,0,null,-5,null,0.001,0,0,0)"});
    click(c, D::id_other_layers);  // "S": the other layers too
    click(c, D::id_find);
    click(c, D::id_find2);
    const std::vector<std::string> finds = fake.calls_named("_d_select_netobj_s");
    ASSERT_EQ(finds.size(), 3u);
    EXPECT_TRUE(finds[1].starts_with("_d_select_netobj_s(ptr,1,null,-5,"));
    EXPECT_TRUE(finds[2].starts_with("_d_select_netobj_s(ptr,1,null,-6,"));
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(manager.edit_centre_open);
    // The reload after "UnSelect" goes through the same export, so the scripted count must be gone
    // before it runs.
    fake.unscript<X::_d_select_netobj_s>();

    // "UnSelect": boardcore leaves its edit-centre state and the selection
    // goes; the objects are loaded again and the window stays.
    fake.clear_log();
    // One entry where two were loaded, so a source count of 1 can come only from a fresh load.
    fake.edit_entries = {round_pad(0, 0, 0.2)};
    click(c, D::id_unselect);
    const auto& log = fake.log();
    // Gives the index of the first logged line with this start, or the log's size if there is
    // none. The last comparison shows that the reload is present, and with it the two calls that
    // must come before it.
    const auto at = [&log](std::string_view call) {
        return std::find_if(log.begin(), log.end(), [call](const std::string& l) { return l.starts_with(call); }) -
               log.begin();
    };
    EXPECT_LT(at("_set_in_editcenter(ptr,0)"), at("_EDIT_sellectClear"));
    EXPECT_LT(at("_EDIT_sellectClear"), at("_d_select_netobj_s(ptr,0,ptr,1,"));
    EXPECT_LT(at("_d_select_netobj_s(ptr,0,ptr,1,"), static_cast<long>(log.size()));
    EXPECT_EQ(manager.selected_count, 0);
    EXPECT_EQ(state->edit_centre->objects().sourceCount(), 1);
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(manager.edit_centre_open);
    click(c, D::id_cancel);
}

TEST_F(EditCentreWindowTest, LibraryLayoutSavesTheShapeIntoTheLibraryFileThenPutsTheBoardBack) {
    fake.edit_entries = {round_pad(0, 0, 0.1), round_pad(0.2, 0, 0.1)};
    // Opened directly, not through command 60027, which gives the library layout: the find and
    // ready buttons are hidden and the second find button becomes the save button.
    state->edit_centre->OpenEditCentre();
    auto* c = qobject_cast<D*>(state->edit_centre->window());
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->isVisible());
    EXPECT_FALSE(c->item(D::id_find)->isVisible());
    EXPECT_FALSE(c->item(D::id_ready)->isVisible());
    EXPECT_EQ(c->text(D::id_find2), QString::fromUtf8("\xE4\xBF\x9D\xE5\xAD\x98"));
    dova::test::save_screenshot(*c, "edit_centre_library_layout");
    // The library window names its file; boardcore takes it in code page 936.
    EditedLibraryPath() = u"/lib/\u6807.lib";
    fake.clear_log();
    click(*c, D::id_find2);
    const auto& log = fake.log();
    const auto save = std::find_if(log.begin(), log.end(),
                                   [](const std::string& l) { return l.starts_with("_select_Named_Part(ptr,32,"); });
    ASSERT_NE(save, log.end());
    // The two bytes are the code page 936 form of the character in the path; a UTF-8 path would
    // hold three others.
    EXPECT_NE(save->find("/lib/\xb1\xea.lib"), std::string::npos) << *save;
    // The search starts at the save, so a match also proves that the board is put back after the
    // shape was saved and not before.
    const auto back = std::find_if(save, log.end(), [](const std::string& l) {
        return l.starts_with("_d_select_netobj_s(ptr,0,null,31,");
    });
    EXPECT_NE(back, log.end());
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(manager.edit_centre_open);
    EXPECT_EQ(fake.count_calls("_select_Named_Part(ptr,33,"), 1);  // the library's parts shown again
}

TEST_F(EditCentreWindowTest, KeysNeitherCommitNorCancel) {
    D& c = open_two_rounds();
    // A plain QDialog rejects on Esc and presses its default button on Return, either of which
    // would end the edit here. The keys go to a field and to the window itself, since both routes
    // can reach that handling.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(c.item(D::id_tolerance), static_cast<Qt::Key>(key));
        QTest::keyClick(&c, static_cast<Qt::Key>(key));
    }
    // Their releases reach the main window's keys (Esc there clears the
    // selection, which reloads the objects), but no commit runs.
    for (const std::string& call : fake.calls_named("_d_select_netobj_s"))
        EXPECT_TRUE(call.starts_with("_d_select_netobj_s(ptr,0,ptr,1,")) << call;
    EXPECT_EQ(fake.count_calls("_set_in_editcenter"), 0);
    EXPECT_TRUE(manager.edit_centre_open);
    EXPECT_TRUE(c.isVisible());
    click(c, D::id_cancel);
}

}  // namespace
