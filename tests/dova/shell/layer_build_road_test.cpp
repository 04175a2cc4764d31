// Layers built from layers and typed positions as a user reaches them: the
// program started over the built libraries on an offscreen screen.
//  - The round-line tool, then Enter Coordinates: two absolute positions
//    typed into the go-to-XY bar draw one trace between them, and the view
//    is centred on the last one.
//  - The core board opened through File -> Open: Merge Layers to Top and
//    Bottom gathers its files by kind and replaces them by one layer per
//    kind; Merge Top and Bottom keeps the history while it is only opened
//    and cancelled, and builds the panel on OK where boardcore can.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/layers/goto_xy.h"
#include "dialogs/layers/layer_merge.h"
#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/topbot_layout.h"
#include "document/exports/pending_exports_p.h"
#include "fs/fs.h"
#include "gerber_input_test_support.h"
#include "services/image_pack.h"
#include "services/main_settings.h"
#include "services/settings_files.h"
#include "services/tab_pages.h"
#include "services/shortcut_table.h"
#include "shell/files/import_file_list.h"
#include "shell/startup/dova_start.h"
#include "shell/view/image_view.h"
#include "shell/window/main_menus.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

// Ids as the menu actions carry them. trigger() finds its action by these numbers, so an id that
// no menu holds fails the test there and is printed.
constexpr int32_t round_line_command = 60015;
constexpr int32_t enter_coordinates_command = 60028;
constexpr int32_t merge_top_and_bottom_command = 30006;
constexpr int32_t merge_to_top_and_bottom_command = 90056;

// Whether boardcore.so answers _get_lay_conf_tb with its neutral stand-in.
#define DOVA_ROAD_IS_LAYOUT(name, result, params, answer, work) || std::string_view(#name) == "_get_lay_conf_tb"
// Each pending export adds one more comparison after the leading false, so an empty list still
// gives a valid expression and means not pending. The value is fixed when the test is compiled.
constexpr bool layout_pending = false BOARDCORE_PENDING_EXPORTS(DOVA_ROAD_IS_LAYOUT);
#undef DOVA_ROAD_IS_LAYOUT

// Parent folders are created first because an output stream does not make them. Binary mode keeps
// the bytes as given, such as the carriage returns in the ini text.
void write_file(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Actions that only open a submenu are passed over, so what comes back can be triggered as a
// command. Null means no entry carries the id, and trigger() asserts on that.
QAction* menu_action(CdovaDlg& dlg, int32_t id) {
    for (QAction* a : dlg.menu_bar()->findChildren<QAction*>())
        if (CommandOf(a) == id && a->menu() == nullptr) return a;
    return nullptr;
}

// The pointer's screen position as xdotool reads it from the X server.
std::optional<QPoint> xdotool_pointer() {
    // A separate process asks the X server, so the answer does not rest on where Qt believes the
    // pointer to be. A failed start, ten seconds without an end or a non-zero exit code gives no
    // position.
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return std::nullopt;
    // The output holds one assignment per line, such as X=512, and mid(2) drops the letter and the
    // equals sign. Both values must turn up, in either order, before a point is returned.
    std::optional<int> x, y;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X="))) x = line.mid(2).toInt();
        if (line.startsWith(QLatin1String("Y="))) y = line.mid(2).toInt();
    }
    if (!x || !y) return std::nullopt;
    return QPoint(*x, *y);
}

// Keeps handling events while it waits, since the window's work needs this thread's event loop.
// The condition is asked once more after the loop, so one that comes true in the last round counts
// even when the time is up.
template <class Pred>
bool wait_for(Pred done, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// What the tests compare of a layer. Vectors of these are compared element by element, so a
// changed layer order fails as much as a changed name or item count.
struct layer_state {
    std::string name;
    int32_t items;
    bool operator==(const layer_state&) const = default;
};
// Lets a failed comparison print a layer in the form GTL:42.
std::ostream& operator<<(std::ostream& o, const layer_state& l) { return o << l.name << ":" << l.items; }

// Runs the whole program in a temporary folder that holds copies of the libraries and resources.
// Dialogs, message boxes and file choices are answered by the scripted members, so an answer has
// to be queued before the command that asks for it is triggered.
class LayerBuildRoad : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path built = dova::platform::program_folder();
        // copy_file throws when a source is missing, so an incomplete build stops here and not in
        // the middle of a test.
        for (const char* name : {"boardcore.so", "polycalc.so", "polyclip.so", "boardpaint.so", "gerberread.so",
                                 "drillread.so"})
            fs::copy_file(built / name, program() / name);
        const fs::path resources = DOVA_RESOURCES_DIR;
        for (const char* name : {"dova_menu.bn", "dova_btn_tps.bn", "dova_btn_lps.bn"})
            fs::copy_file(resources / name, program() / name);
        // Written before StartDova, so the settings are in place when the program comes up.
        write_file(program() / "userfiles" / "env_dova.ini", "[DOVA_MAIN]\r\nVIEW_TIP=0\r\n");
        layer_ini.SetMakeFolderOnSave(true);
        layer_ini.Load(program() / "userfiles" / "lay_type.ini");
        started = StartDova(context(), {}, "/");
        ASSERT_NE(started.session, nullptr);
        // The tests hand work() straight to boardcore without a null check. The set-up therefore
        // ends only once the handle exists, and a failed assertion here keeps the test body from
        // running.
        ASSERT_TRUE(wait_for([this] { return window().Work() != nullptr; }));
    }
    // Drops the session while the settings, records and scripted dialogs it was started with are
    // still alive.
    void TearDown() override { started = {}; }
    const fs::path& program() const { return folder.path(); }
    CdovaDlg& window() const { return started.session->window(); }
    const BoardcoreExportTable& core() const { return started.session->core(); }
    void* work() const { return window().Work(); }

    // Program and user files share the one temporary folder. The picture callback reaches the
    // image pack through this fixture, so the fixture has to outlive the session, and end_process
    // does nothing so that the test process carries on.
    startup_context context() {
        return startup_context{
            .program = program(),
            .user_files = program(),
            .records = records,
            .shortcuts = shortcuts,
            .settings = settings,
            .files = files,
            .layer_type_ini = layer_ini,
            .layer_types = layer_types,
            .locale_name = "C",
            .picture = [this](const char* name) { return pictures.LoadPackImage(name, qRgb(240, 240, 240)); },
            .trace = [](std::string_view) {},
            .open_files = {},
            .add_command_handlers = {},
            .end_process = [](int) {},
            .load_bom_match_database = {},
            .list_lmd_jobs = {},
            .load_part_display_settings = {},
        };
    }
    // A user cannot pick a disabled entry, so the enabled state is asserted before the action is
    // fired. A failed assertion leaves only this helper; the calling test goes on to its next
    // line.
    void trigger(int32_t command) {
        QAction* a = menu_action(window(), command);
        ASSERT_NE(a, nullptr) << command;
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
    }
    std::vector<layer_state> layers() const {
        std::vector<layer_state> out;
        layer_para_ex p;
        // The export hands out one layer per call and returns 0 at the end, after which the next
        // call starts over. This first loop uses up a walk that someone else may have left half
        // done, so that the second one begins at the first layer.
        while (core()._getLayerParaEx(work(), &p) != 0) {
        }
        // The item count is asked for by the layer's own index, not by its place in the result. A
        // null name is stored as an empty string.
        while (core()._getLayerParaEx(work(), &p) != 0)
            out.push_back({p.name ? p.name : "", core()._getLayerObjN(work(), p.index)});
        return out;
    }
    // With two output bytes the call only reports what can be undone and redone.
    bool can_undo() const {
        uint8_t undo = 0, redo = 0;
        core()._EDIT_canUnDoReDo(work(), &undo, &redo);
        return undo != 0;
    }
    // The core board's files read through File -> Open.
    void open_core_board() {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dova::test::fixture("gerber/boards/core")))
            if (e.path().extension() != ".json" && e.path().filename() != "LICENSE") files.push_back(e.path());
        // A directory is listed in no fixed order, so the files are sorted to give the layers the
        // same order on every run.
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), 10u);
        choice.answer(files);
        trigger(import_auto_command);
        // Ten files make twelve rows: the two layers that stand before them, which a merge keeps,
        // and one layer per file.
        ASSERT_TRUE(wait_for([this] { return window().LayerPanel().count() == 12; })) << "the core board was not read";
    }

    // The folder comes first because the settings files and the image pack below are built from
    // its path.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    definition_records records;
    shortcut_tables shortcuts;
    main_settings settings;
    settings_files files{service_folders{folder.path(), folder.path()}};
    CIni layer_ini;
    layer_type_table layer_types;
    image_pack pictures{image_pack_places{folder.path() / "picpack.so", DOVA_IMAGES_DIR}};
    dova::test::scripted_runner runner;
    // Declared after the runner it points at, so it is destroyed before it. The message box and
    // file choice pairs below follow the same order.
    ui::scoped_modal_runner use_runner{runner};
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
    dova::test::scripted_file_choice choice;
    ui::scoped_file_dialogs use_choice{choice};
    start_result started;
};

// Typed texts are in the display unit while boardcore's extents and the tool's points are in board
// units, so the entries are multiplied by the unit factor and the expected values are not.
TEST_F(LayerBuildRoad, TypedPositionsDrawATraceWithTheRoundLineTool) {
    trigger(round_line_command);
    trigger(enter_coordinates_command);
    auto* bar = dynamic_cast<cf_getgotoxy*>(ui::dialogs().existing(cf_getgotoxy::template_id));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // With relative entry the second position would be added to the first, and typing (2, 1) after
    // (1, 1) would end at (3, 2).
    dova::test::click(*bar, cf_getgotoxy::id_abs);
    // With a factor of 25.4, for example, a board position of 2 is typed as 50.800000.
    const double unit = settings.DisplayUnitFactor;
    auto* x = qobject_cast<QLineEdit*>(bar->item(cf_getgotoxy::id_x));
    auto* y = qobject_cast<QLineEdit*>(bar->item(cf_getgotoxy::id_y));
    const auto go_to = [&](double px, double py) {
        x->setText(QString::number(px * unit, 'f', 6));
        QTest::keyClick(x, Qt::Key_Return);  // to Y
        y->setText(QString::number(py * unit, 'f', 6));
        QTest::keyClick(y, Qt::Key_Return);  // Go
    };
    const std::vector<layer_state> before = layers();
    // The first position only starts the trace; the second one completes it and gives the single
    // new item counted below.
    go_to(1, 1);
    go_to(2, 1);

    // One trace, from (1, 1) to (2, 1): its layer's extent is the segment
    // grown by half the line width on every side.
    std::vector<layer_state> after = layers();
    int added = 0;
    int32_t layer = -1;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // A layer that was not there before counts as having had no items, so a trace on a newly
        // made layer is found too.
        const int32_t was = i < before.size() ? before[i].items : 0;
        added += after[i].items - was;
        if (after[i].items != was) layer = static_cast<int32_t>(i);
    }
    // A sum of one also proves that some row changed, so the layer index used next is no longer
    // -1.
    ASSERT_EQ(added, 1);
    double box[4] = {};
    core()._getPCBLayRect(work(), box, layer, layer);
    // The segment is horizontal, so the height of its extent is the line width. A width of 0.2
    // gives the box 0.9, 0.9, 2.1, 1.1: half the height is 0.1, and the ends lie at 1 - 0.1 and 2
    // + 0.1.
    const double half_width = (box[3] - box[1]) / 2;
    EXPECT_GE(half_width, 0.0);
    EXPECT_NEAR(box[0], 1 - half_width, 1e-6);
    EXPECT_NEAR(box[2], 2 + half_width, 1e-6);
    EXPECT_NEAR((box[1] + box[3]) / 2, 1, 1e-6);

    // The view's centre is the last point, within a pixel, and the tool's
    // last point is it.
    dova::tools::tool_manager& tools = started.session->tools();
    EXPECT_NEAR(tools.last_snap_point.x, 2, 1e-9);
    EXPECT_NEAR(tools.last_snap_point.y, 1, 1e-9);
    const dova::tools::device_point d = tools.to_device({2, 1});
    const auto view = window().ViewSize();
    // Halving an odd size drops half a pixel, 701 becoming 350, so one pixel of difference is
    // allowed.
    EXPECT_LE(std::abs(d.x - view.width / 2), 1);
    EXPECT_LE(std::abs(d.y - view.height / 2), 1);
    EXPECT_EQ(window().LogicalCursor(), d);
    // The pointer stands on it: on an X server as xdotool reads it there,
    // offscreen as Qt keeps it.
    const QPoint global = window().board_view()->mapToGlobal(QPoint(d.x, d.y));
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        const std::optional<QPoint> pointer = xdotool_pointer();
        ASSERT_TRUE(pointer.has_value()) << "xdotool getmouselocation gave no position";
        EXPECT_LE((*pointer - global).manhattanLength(), 1) << pointer->x() << "," << pointer->y();
    } else {
        EXPECT_EQ(QCursor::pos(), global);
    }
    EXPECT_TRUE(boxes.texts.empty());
    dova::test::save_screenshot(window(), "goto_xy_trace");

    // The command hides the bar and shows it again with its texts.
    trigger(enter_coordinates_command);
    EXPECT_FALSE(bar->isVisible());
    trigger(enter_coordinates_command);
    EXPECT_TRUE(bar->isVisible());
    // Both entries had y at 1, so the field must still show that text after being hidden and
    // shown.
    EXPECT_EQ(y->text(), QString::number(1 * unit, 'f', 6));
}

// The expected layers are worked out from the list read before the merge, so the test needs no
// fixed item counts for the board's files.
TEST_F(LayerBuildRoad, MergeToTopAndBottomReplacesTheCoreBoardsFilesByKind) {
    open_core_board();
    const std::vector<layer_state> read = layers();
    trigger(merge_to_top_and_bottom_command);
    auto* merge = window().findChild<Cmearagepcblayers*>();
    ASSERT_NE(merge, nullptr);
    ASSERT_TRUE(merge->isVisible());
    EXPECT_EQ(merge->tabs().count(), 14);
    dova::test::click(*merge, Cmearagepcblayers::id_auto);
    ASSERT_NE(merge->edit(), nullptr);
    // Read before OK, because files left without a kind make the window ask a question. Its answer
    // has to be queued ahead of the click, and the number of boxes is checked against the same
    // count at the end.
    const int unplaced = merge->edit()->unplaced_count();
    merge->set_checked(Cmearagepcblayers::id_remove_old, true);
    if (unplaced > 0) boxes.expect(ui::id_yes);
    dova::test::save_screenshot(*merge, "layer_merge_core");
    dova::test::click(*merge, ui::id_ok);
    EXPECT_FALSE(merge->isVisible());

    // Each kind's file became a layer named by its kind, with the file's
    // items; the old layers are gone.
    std::vector<layer_state> expected{read[0], read[1]};
    // Looks at the last four characters, case included, and takes the first match. -1 stands for
    // no such file, which keeps it apart from a file with 0 items.
    const auto items_of = [&](const char* suffix) {
        for (const layer_state& l : read)
            if (l.name.size() > 4 && l.name.substr(l.name.size() - 4) == suffix) return l.items;
        return -1;
    };
    // The order of this list is part of the test, since the merged layers are compared by
    // position. The drill file is the one whose ending, .TXT, differs from its layer's name. A
    // kind without a file adds no layer.
    for (auto [name, suffix] : {std::pair{"GTL", ".GTL"}, {"GTO", ".GTO"}, {"GTS", ".GTS"}, {"GTP", ".GTP"},
                                {"DRL", ".TXT"}, {"GBL", ".GBL"}, {"GBO", ".GBO"}, {"GBS", ".GBS"}, {"GBP", ".GBP"}})
        if (items_of(suffix) >= 0) expected.push_back({name, items_of(suffix)});
    const std::vector<layer_state> merged = layers();
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(window().LayerPanel().count(), static_cast<int>(expected.size()));
    EXPECT_FALSE(can_undo()) << "the history is reset after a merge";
    EXPECT_EQ(boxes.texts.size(), unplaced > 0 ? 1u : 0u);
    dova::test::save_screenshot(window(), "layer_merge_core_board");
}

TEST_F(LayerBuildRoad, MergeTopAndBottomKeepsTheHistoryUntilThePanelIsBuilt) {
    open_core_board();
    // An edit to undo: one trace drawn by typed positions.
    trigger(round_line_command);
    trigger(enter_coordinates_command);
    auto* bar = dynamic_cast<cf_getgotoxy*>(ui::dialogs().existing(cf_getgotoxy::template_id));
    ASSERT_NE(bar, nullptr);
    // Fills the fields directly and calls OnGo(), as only an undoable edit is needed here. The
    // absolute option is not clicked because the trace's place does not matter.
    bar->set_text(cf_getgotoxy::id_x, QStringLiteral("0"));
    bar->set_text(cf_getgotoxy::id_y, QStringLiteral("0"));
    bar->OnGo();
    bar->set_text(cf_getgotoxy::id_x, QStringLiteral("10"));
    bar->OnGo();
    ASSERT_TRUE(can_undo());

    trigger(merge_top_and_bottom_command);
    auto* layout = dynamic_cast<cf_ato_lay_conf_topbotdrl*>(ui::dialogs().existing(cf_ato_lay_conf_topbotdrl::template_id));
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->isVisible());
    // Preselected from the files' kinds.
    const auto chosen = [&](int id) { return layout->cur_sel(id); };
    EXPECT_GE(chosen(1166), 0);
    EXPECT_GE(chosen(1172), 0);
    EXPECT_GE(chosen(1191), 0);  // the drill file
    dova::test::save_screenshot(*layout, "topbot_layout_core");
    dova::test::click(*layout, ui::id_cancel);
    EXPECT_FALSE(layout->isVisible());
    EXPECT_TRUE(can_undo()) << "opening and cancelling keeps the history";

    // A layer added meanwhile is listed by the next command's window.
    ASSERT_GE(core()._addLayer(work(), "late.gko", 60), 0);
    // The layer was added behind the window's back, straight through boardcore, so the panel has
    // to be told of it.
    window().RegisterNewLayers();
    const std::vector<layer_state> before = layers();
    trigger(merge_top_and_bottom_command);
    // Fetched again because the command may have made a new window. chosen() holds the pointer by
    // reference and so reads the window found here.
    layout = dynamic_cast<cf_ato_lay_conf_topbotdrl*>(ui::dialogs().existing(cf_ato_lay_conf_topbotdrl::template_id));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(layout->item(1166))->count(), 12);  // 11 layers and NULL NULL
    // The list leaves out the first two layers, so its rows are two lower than the layer indexes:
    // 12 - 2 = 10. That makes NULL NULL the last row, 11.
    EXPECT_EQ(chosen(1190), 10) << "the new outline layer, index 12";
    dova::test::click(*layout, ui::id_ok);
    EXPECT_FALSE(layout->isVisible());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(can_undo()) << "building the panel resets the history";
    if (layout_pending) {
        EXPECT_EQ(layers(), before) << "the stand-in changes no layer";
        GTEST_SKIP() << "boardcore does not build panels yet (_get_lay_conf_tb is a neutral stand-in)";
    }
    // With the body: the top copper keeps its role's name and the bottom
    // layers are gone (remove bottom is on by default).
    const std::vector<layer_state> panel = layers();
    EXPECT_NE(panel, before);
    EXPECT_TRUE(std::any_of(panel.begin(), panel.end(), [](const layer_state& l) { return l.name == "GTL"; }));
    EXPECT_FALSE(std::any_of(panel.begin(), panel.end(), [](const layer_state& l) { return l.name == "GBL"; }));
}

}  // namespace
