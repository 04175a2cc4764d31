// A text added to the board on the road: the main window offscreen over the
// built boardcore.so, the add-text panel opened by command 60022, a text
// with a placeholder placed by Enter and a click, taken back by one undo,
// and the panel's values carried through a project file. Then a real board
// dressed by the frame and text dialog (command 62108): centre and angle
// lines, a rounded full border and the job name at the bottom left, in
// their layers' type colours, taken back by undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>
#include <functional>
#include <string>

#include "common/layer_para_ex.h"
#include "dialogs/annotation/add_text_panel.h"
#include "dialogs/annotation/frame_text_dialog.h"
#include "dialogs/layers/layer_list_view_box.h"
#include "dialogs/pads/edit_emit.h"
#include "road_library.h"
#include "services/gbk_text.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/edit_commands.h"
#include "shell/commands/handler_commands.h"
#include "shell/files/project_sections.h"
#include "shell/launch/add_text_maker.h"
#include "shell/window/main_window.h"
#include "test_support.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

// Runs the add-text panel and the frame and text dialog as the program does: a command number goes
// through the dispatcher, the window or dialog gets its input, and the result is read back from
// the core as object counts, extents and colours per layer. AddTextRoad joins window, tool manager
// and dispatcher round one new document, and FrameTextRoad adds a board and text templates on top.
// AddTextSettings() and TextTemplates() outlive a single fixture, so set-up clears or replaces
// them and tear-down resets or restores them. Lengths are in inches throughout, with y pointing
// up.
constexpr int32_t pads_layer = 0;
constexpr int32_t add_text_command = 60022;
constexpr int32_t place_text_command = 60023;
constexpr int32_t undo = 30001;
constexpr int32_t select_command = 1;

using dova::test::click;
using dlg_frame = c_dlg_addtext_ex;

// A lookup that finds nothing and returns the default, so captions stay the same whatever the
// language set-up.
std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

class AddTextRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which is why that one checks
        // work for null.
        ASSERT_TRUE(library.loaded) << "boardcore.so did not load";
        // Values left by an earlier test would otherwise fill the panel when it opens.
        AddTextSettings().reset();
        side = dova::test::screen_side();
        work = dova::test::new_document(core(), side);
        ASSERT_NE(work, nullptr);
        settings.DisplayUnitFactor = 1.0;  // inches
        dova::test::attach_window(dlg, tools, clock, work, [this](int32_t id) { commands.DoCommand(id); });
        edit_command_links edit;
        edit.lookup = defaults;
        AddEditCommands(commands, std::move(edit));
        dova::test::show_window(dlg, side);
        // The file must exist before Load. The unnamed stream closes at the end of the statement,
        // so its one line break is on disk by then.
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        handler_command_links handler_links;
        handler_links.launchers.env = &env;  // the new layers' type colours
        handlers = AddHandlerCommands(commands, dlg, std::move(handler_links));
        // The path only supplies the job name: $$job becomes "board7", without folder and
        // extension. No such file is opened for it.
        add_text_links links =
            WindowAddTextLinks(dlg, commands, settings, &env, defaults, [] { return std::string("/w/jobs/board7.dova"); });
        links.slot_folder = folder.path();
        // With no system faces only the built-in stroke font is left, so the stroke counts below
        // do not depend on the machine's fonts.
        links.faces = [] { return std::vector<std::u16string>{}; };
        AddAddTextDialogs(std::move(links), dlg);
        tools.MakeLayersOfEmptyBoard();
        core()._setLayerDraw(work, pads_layer, 1);
        core()._setLayerEdit(work, pads_layer, 1);
        // The window learns of the layers only after they have been made, and is refreshed last.
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
    }
    void TearDown() override {
        // The dialogs hold links to env, commands and the window, so they go while those still
        // exist. The document goes last.
        RemoveAddTextDialogs();
        AddTextSettings().reset();
        if (work != nullptr) core()._destroyObj(work);
    }
    const BoardcoreExportTable& core() const { return library.table; }
    int32_t items(int32_t layer) { return core()._getLayerObjN(work, layer); }
    // Null until the command has made a panel, which the project test relies on.
    CDialog_addtext* panel() { return qobject_cast<CDialog_addtext*>(dlg.FloatingPanels().add_text.data()); }
    void click_view(QPoint at) {
        QWidget* view = dlg.board_view();
        // A move comes first, as with a real mouse, so the tool knows the position before the
        // press.
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            // Qt's held buttons leave out the button just released, so only the press carries the
            // left button here.
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(view, &e);
        }
        QCoreApplication::processEvents();
    }
    // The main window with the floating panel painted over it, where it stands.
    void shot_with(QWidget& panel, const std::string& name) {
        QCoreApplication::processEvents();
        QImage picture = dlg.grab().toImage();
        QPainter p(&picture);
        // Both corners are in screen coordinates; their difference is the panel's place within the
        // window's picture.
        p.drawPixmap(panel.frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), panel.grab());
        // The painter must let go of the image before it is saved.
        p.end();
        dova::test::save_picture(picture, name);
    }

    // One library instance serves all the tests; each test makes and destroys its own document in
    // it.
    dova::test::road_library& library = dova::test::road_library::instance();
    int32_t side = 0;
    void* work = nullptr;
    main_settings settings;
    ui::manual_clock clock;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    CdovaDlg dlg{{&library.table, 230}};
    // Members are destroyed in reverse order, so the dispatcher goes before the tool manager it
    // refers to, and that one before settings and the window.
    dova::tools::tool_manager tools{library.table, settings};
    command_dispatcher commands{tools, folder.path() / "clip.bn"};
    std::shared_ptr<handler_commands> handlers;
    ulong stamp = 1000;
};

TEST_F(AddTextRoad, ATextWithItsJobNameGoesOnTheLayerAndOneUndoTakesItBack) {
    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr) << "60022 made no panel";
    EXPECT_TRUE(p->isVisible());
    // Opening the panel alone creates the shared values, before anything is typed.
    EXPECT_TRUE(AddTextSettings().exists());

    p->set_text(CDialog_addtext::id_height, QStringLiteral("0.5"));
    p->set_text(CDialog_addtext::id_width, QStringLiteral("0.02"));
    QPlainTextEdit& edit = p->text_edit();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("R1 $$job"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("R1 $$job\n"));
    // Enter only starts the placing command; the layer stays empty until the click on the board.
    ASSERT_EQ(tools.current_command, place_text_command) << "Enter did not start the placing";
    EXPECT_EQ(items(pads_layer), 0);

    const QPoint centre = dlg.board_view()->rect().center();
    click_view(centre);
    // "R1 board7": R 3, 1 1, b 2, o 1, a 2, r 2, d 2, 7 2 strokes.
    EXPECT_EQ(items(pads_layer), 15);
    // One click places one text, then the select tool is current again.
    EXPECT_EQ(tools.current_command, select_command);
    // The default tool hides the panel while its check box is ticked.
    EXPECT_FALSE(p->isVisible());
    // Shown again only so that it appears in the picture.
    p->show();
    shot_with(*p, "add_text");

    // All 15 strokes were added as one step, so a single undo has to empty the layer.
    commands.DoCommand(undo);
    EXPECT_EQ(items(pads_layer), 0);
}

TEST_F(AddTextRoad, AProjectBringsBackThePanelsValues) {
    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr);
    p->set_text(CDialog_addtext::id_height, QStringLiteral("0.25"));
    p->set_text(CDialog_addtext::id_width, QStringLiteral("0.005"));
    p->set_checked(CDialog_addtext::id_hollow, true);
    p->text_edit().setPlainText(QStringLiteral("Job $$Job\nline 2"));
    // A copy, so the later edits in the panel do not change what the read is compared with.
    const add_text_values kept = AddTextSettings().values();
    EXPECT_EQ(kept.height, u"0.25");
    EXPECT_EQ(kept.text, u"Job $$Job\r\nline 2");

    // The core takes the path as GBK bytes, not as UTF-16.
    const std::string project = WideToGbk((folder.path() / "board7.dova").u16string());
    // Zero means success for both project calls. The last argument is a callback through which the
    // panel's values get into the file's own section.
    ASSERT_EQ(core()._saveLLHfile(work, project.c_str(), 0, &WriteTextSettingsSection), 0);
    // Every compared control but the font and width is changed first, so a read that does nothing
    // cannot pass.
    p->set_text(CDialog_addtext::id_height, QStringLiteral("9"));
    p->set_checked(CDialog_addtext::id_hollow, false);
    p->text_edit().setPlainText(QStringLiteral("other"));
    ASSERT_NE(AddTextSettings().values(), kept);

    ASSERT_EQ(core()._readLLHfile(work, project.c_str(), 0, 0, &ReadBomOrTextSection), 0);
    EXPECT_EQ(AddTextSettings().values(), kept);
    // The panel is still open, so the read has to update its controls as well as the shared
    // values.
    EXPECT_EQ(p->text(CDialog_addtext::id_height), QStringLiteral("0.25"));
    EXPECT_EQ(p->text(CDialog_addtext::id_width), QStringLiteral("0.005"));
    EXPECT_TRUE(p->checked(CDialog_addtext::id_hollow));
    EXPECT_EQ(p->font_list().currentIndex(), 0);
    EXPECT_EQ(p->text_edit().toPlainText(), QStringLiteral("Job $$Job\nline 2"));
}

TEST_F(AddTextRoad, AProjectReadBeforeThePanelFillsItWhenItOpens) {
    add_text_values v;
    v.height = u"0.3";
    v.line_width = u"0.004";
    v.font_row = 0;
    v.hollow = 0;
    v.text = u"PN $$P/N";
    // Fills the shared values with no panel present, as if one had been used earlier.
    AddTextSettings().create() = v;
    const std::string project = WideToGbk((folder.path() / "p.dova").u16string());
    ASSERT_EQ(core()._saveLLHfile(work, project.c_str(), 0, &WriteTextSettingsSection), 0);
    // Cleared between save and read, so the values can only come back from the file.
    AddTextSettings().reset();
    ASSERT_EQ(core()._readLLHfile(work, project.c_str(), 0, 0, &ReadBomOrTextSection), 0);
    // Reading a project must not open the panel; it only leaves values for it.
    ASSERT_EQ(panel(), nullptr);

    commands.DoCommand(add_text_command);
    CDialog_addtext* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text(CDialog_addtext::id_height), QStringLiteral("0.3"));
    EXPECT_EQ(p->text(CDialog_addtext::id_width), QStringLiteral("0.004"));
    EXPECT_EQ(p->text_edit().toPlainText(), QStringLiteral("PN $$P/N"));
    // Opening must take over the values that were read, not replace them with the panel's
    // defaults.
    EXPECT_EQ(AddTextSettings().values(), v);
}

constexpr int32_t frame_text_command = 62108;
constexpr int32_t gerber_file_type = 1;
constexpr int32_t corner_lines_kind = 74;
constexpr int32_t text_kind = 73;
constexpr uint32_t corner_lines_colour = 0x00FFFF;  // 0x00BBGGRR
// Full blue and red, so magenta; the colour above is full green and red, so yellow. Being
// different, they show that each layer took its own type's entry.
constexpr uint32_t text_colour = 0xFF00FF;
constexpr double text_margin = 20.0 / 25.4;  // [in]

struct layer_facts {
    // Stays -1 when the board has no layer of the kind.
    int32_t index = -1;
    uint32_t colour = 0;
};

// The core board read onto the window's document, the frame and text
// dialog's maker in place and the program's template set holding one
// template, "$$job".
class FrameTextRoad : public AddTextRoad {
protected:
    void SetUp() override {
        // The base set-up comes first, since the lines below need its document, env and window.
        AddTextRoad::SetUp();
        // The colours must be in env before the dialog runs, because its new layers take theirs
        // from there.
        env.WriteInt("LS_COLOR_TYPE", "tp_74", static_cast<int>(corner_lines_colour));
        env.WriteInt("LS_COLOR_TYPE", "tp_73", static_cast<int>(text_colour));
        // A second set of links, since the first was moved into the add-text maker.
        add_text_links text =
            WindowAddTextLinks(dlg, commands, settings, &env, defaults, [] { return std::string("/w/jobs/board7.dova"); });
        text.faces = [] { return std::vector<std::u16string>{}; };
        AddFrameTextDialog(std::move(text), tools);
        // The program's set is moved out and put back in TearDown. The moved-from object is then
        // assigned a fresh one, so nothing of the old content remains.
        kept_templates = std::move(TextTemplates());
        TextTemplateSet& set = TextTemplates();
        set = TextTemplateSet{};
        set.own_texts = {u"stencil"};
        set.template_names = {u"Job"};
        set.template_texts = {u"$$job"};
        set.centre_line_length = u"0.3";
        set.angle_line_length = u"0.5";
        set.line_distance = u"0.1";

        const std::u16string board = dova::test::fixture("gerber/boards/core/core.GTL").u16string();
        // Non-zero is success here, unlike the project calls, which return 0.
        ASSERT_NE(core()._readGerbData(work, board.c_str(), nullptr, gerber_file_type, nullptr), 0);
        dlg.RegisterNewLayers();
        dlg.RefreshAfterLayerChange();
        double box[4] = {};
        core()._getPCBDrawLayRect(work, box);
        // Taken before any line or frame is added, so the later checks measure from the bare
        // board.
        extents = {box[0], box[1], box[2], box[3]};
        // An empty read would leave no width, and every distance measured from it would mean
        // nothing.
        ASSERT_LT(extents.x1, extents.x2);
    }
    void TearDown() override {
        TextTemplates() = std::move(kept_templates);
        AddTextRoad::TearDown();
    }
    // The first layer of a kind, read as the panel reads them (the record
    // cursor runs to its end).
    layer_facts layer_of(int32_t kind) {
        layer_facts out;
        layer_para_ex p;
        // The loop does not stop at the first match: leaving early would leave the cursor in the
        // middle and the next call would miss layers. The index test keeps the first match.
        while (core()._getLayerParaEx(work, &p) != 0)
            if (p.kind == kind && out.index < 0) out = {p.index, p.colour};
        return out;
    }
    // A missing layer counts as 0 objects, so the undo checks hold whether or not the layer itself
    // remains.
    int32_t items(const layer_facts& l) { return l.index < 0 ? 0 : core()._getLayerObjN(work, l.index); }
    // Needs a layer that exists; the callers assert the index first.
    geo_rect extent_of(const layer_facts& l) {
        double box[4] = {};
        core()._getPCBLayRect(work, box, l.index, l.index);
        return {box[0], box[1], box[2], box[3]};
    }

    // Home fits the view to everything drawn.
    void home() {
        dlg.SetKeyUpWait(0);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, Qt::Key_Home, Qt::NoModifier);
            e.setTimestamp(++stamp);
            QApplication::sendEvent(dlg.layer_list(), &e);
        }
        QApplication::processEvents();
    }
    // Opens the dialog by its command; fill sets its controls, then OK.
    void run_dialog(const std::function<void(dlg_frame&)>& fill) {
        dova::test::scripted_runner runner;
        // The command blocks in a modal dialog, so the input is queued beforehand and the runner
        // plays it when the dialog opens.
        runner.expect([&fill](QDialog& d) {
            // A cast to a reference throws if the command opens some other dialog, so the wrong
            // one cannot be filled unnoticed.
            auto& f = dynamic_cast<dlg_frame&>(d);
            fill(f);
            click(f, 1);
        });
        // In force only for this scope, and it has to be set before the command runs.
        const ui::scoped_modal_runner scoped(runner);
        commands.DoCommand(frame_text_command);
        // Ends only this helper on failure; the calling test goes on to its own checks.
        ASSERT_TRUE(runner.done()) << "62108 opened no frame and text dialog";
    }
    // Both line boxes, a full border 0.2 in outside the board with corners
    // of 0.15 in, the text at the bottom left 0.25 in high.
    void fill_frame(dlg_frame& f) const {
        // Clicks toggle the boxes, so this needs a dialog where they are still off. After a first
        // run they open ticked, and a second call would clear them.
        click(f, dlg_frame::id_centre_lines);
        click(f, dlg_frame::id_angle_lines);
        click(f, dlg_frame::id_full);
        click(f, dlg_frame::id_bottom_left);
        f.set_text(dlg_frame::id_length, QString::number(extents.x2 - extents.x1, 'f', 4));
        f.set_text(dlg_frame::id_width, QString::number(extents.y2 - extents.y1, 'f', 4));
        // The adjustment is added to the whole length and width, so +0.4 puts the border 0.2 in
        // out on each side.
        f.set_text(dlg_frame::id_adjustment, QStringLiteral("+0.4"));
        f.set_text(dlg_frame::id_corner, QStringLiteral("0.15"));
        f.set_text(dlg_frame::id_height, QStringLiteral("0.25"));
        f.set_text(dlg_frame::id_stroke, QStringLiteral("0.02"));
    }

    geo_rect extents{};
    TextTemplateSet kept_templates;
};

TEST_F(FrameTextRoad, LinesFrameAndJobNameLandInTheirColoursAndUndoTakesThemBack) {
    run_dialog([this](dlg_frame& f) {
        // The template "$$job" is already replaced when the dialog opens, before any control is
        // touched.
        EXPECT_EQ(f.text_block().toPlainText(), QStringLiteral("board7"));
        fill_frame(f);
        dova::test::save_screenshot(f, "frame_text_filled");
    });

    const layer_facts lines = layer_of(corner_lines_kind);
    // Read after the run, because the dialog itself makes these layers.
    const layer_facts text = layer_of(text_kind);
    ASSERT_GE(lines.index, 0) << "no CornerLines layer";
    ASSERT_GE(text.index, 0) << "no Text layer";
    EXPECT_EQ(items(lines), 13) << "twelve lines and the frame";
    // "board7": b 2, o 1, a 2, r 2, d 2, 7 2 strokes.
    EXPECT_EQ(items(text), 11);
    EXPECT_STREQ(core()._get_text_add_ontxtlay(work), "board7") << "the text layer's sub-layer name";
    EXPECT_EQ(lines.colour, corner_lines_colour);
    EXPECT_EQ(text.colour, text_colour);
    EXPECT_TRUE(tools.add_polarity) << "the add polarity is put back";
    // -1 is the state between sequences; the flag test sets 0 for its own and returns to -1.
    EXPECT_EQ(tools.add_sequence_state, -1);

    // The lines 0.1 in outside the board; the frame 0.2 in, its corners
    // rounded inside that.
    const geo_rect drawn = extent_of(lines);
    // The frame lies outside the lines, so it alone decides the layer's extent: half of 0.4 beyond
    // the board.
    EXPECT_NEAR(drawn.x1, extents.x1 - 0.2, 0.01);
    EXPECT_NEAR(drawn.y2, extents.y2 + 0.2, 0.01);
    // The block starts 20 mm in from the lines' left end, below them.
    const geo_rect block = extent_of(text);
    // The lines end 0.1 in left of the board and the margin is 0.787 in, so the block starts about
    // 0.687 in right of the board's left edge.
    EXPECT_NEAR(block.x1, extents.x1 - 0.1 + text_margin, 0.02);
    EXPECT_LT(block.y2, extents.y1 - 0.1 - text_margin + 0.02);
    // The block's top lies one margin below the lines; its bottom may be the text height of 0.25
    // in further down, plus 0.05 in of slack.
    EXPECT_GT(block.y1, extents.y1 - 0.1 - text_margin - 0.25 - 0.05);

    home();
    dova::test::save_screenshot(dlg, "frame_text");

    // Undo goes backwards: the text was added last and goes first, while the lines' layer must
    // still hold its 13 objects.
    commands.DoCommand(undo);
    EXPECT_EQ(items(layer_of(text_kind)), 0) << "the newest step: the text block";
    EXPECT_EQ(items(layer_of(corner_lines_kind)), 13);
    commands.DoCommand(undo);
    EXPECT_EQ(items(layer_of(corner_lines_kind)), 0) << "lines and frame are one step";
}

TEST_F(FrameTextRoad, ASecondRunReplacesTheLinesAndNoFontEntryDrawsNoBlock) {
    // The first run sets the state the second one starts from; the second fills in only what
    // differs.
    run_dialog([this](dlg_frame& f) { fill_frame(f); });
    run_dialog([](dlg_frame& f) {
        EXPECT_TRUE(f.checked(dlg_frame::id_centre_lines)) << "the first run's choices are kept";
        // Index -1 is Qt's "nothing selected". Without a font no strokes are made, yet the new
        // text still becomes the sub-layer name checked below.
        f.combo(dlg_frame::id_font).setCurrentIndex(-1);
        f.text_block().setPlainText(QStringLiteral("second"));
    });
    // Still 13 and not 26, as the lines are drawn afresh and not added to the old ones.
    EXPECT_EQ(items(layer_of(corner_lines_kind)), 13) << "emptied before the second run's lines";
    EXPECT_EQ(items(layer_of(text_kind)), 11) << "the first block only";
    EXPECT_STREQ(core()._get_text_add_ontxtlay(work), "second");
}

// Folder choices answered with one folder; other file dialogs are cancelled.
class chosen_folder final : public ui::file_dialogs {
public:
    explicit chosen_folder(QString f) : folder(std::move(f)) {}
    std::optional<QString> open_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QStringList> open_files(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&, const QString&,
                                     const QString&) override {
        return {};
    }
    // The one question answered; the path is returned as given, with no check that it exists.
    std::optional<QString> choose_folder(QWidget*, const QString&, const QString&) override { return folder; }
    QString folder;
};

TEST_F(FrameTextRoad, AFrameFileOfTheChosenFolderLandsOnTheOutlineLayer) {
    constexpr int32_t outline_kind = 72;
    const std::filesystem::path frames = folder.path() / "frames";
    std::filesystem::create_directories(frames);
    // A rectangle 0.3 in around the board, four draws.
    const auto at = [](double x, double y) {
        // Four decimals without a point, as the 2.4 format in the file's header asks: 1.25 in
        // becomes 12500. Rounding avoids losing a unit to a value like 12499.9999.
        return "X" + std::to_string(std::lround(x * 10000)) + "Y" + std::to_string(std::lround(y * 10000));
    };
    const double l = extents.x1 - 0.3, b = extents.y1 - 0.3, r = extents.x2 + 0.3, t = extents.y2 + 0.3;
    // D02 moves to the first corner and each of the four D01 draws one side, which gives the four
    // objects counted later. The stream closes with the statement, so the file is complete before
    // the dialog lists the folder.
    std::ofstream(frames / "frame.gbr", std::ios::binary)
        << "%FSLAX24Y24*%\n%MOIN*%\n%ADD11C,0.0200*%\nD11*\n" << at(l, b) << "D02*\n" << at(r, b) << "D01*\n"
        << at(r, t) << "D01*\n" << at(l, t) << "D01*\n" << at(l, b) << "D01*\nM02*\n";
    chosen_folder dialogs(QString::fromStdString(frames.string()));
    // Must be in force before the folder button is clicked inside the dialog.
    const ui::scoped_file_dialogs scoped_dialogs(dialogs);

    run_dialog([&frames](dlg_frame& f) {
        click(f, dlg_frame::id_change_folder);
        EXPECT_EQ(f.text(dlg_frame::id_folder).toStdString(), frames.string());
        // The folder holds one file, so row 0 below has to be the frame just written.
        ASSERT_EQ(f.combo(dlg_frame::id_files).count(), 1);
        f.combo(dlg_frame::id_files).setCurrentIndex(0);
        click(f, dlg_frame::id_file_frame);
    });
    EXPECT_EQ(env.GetString("c_dlg_addtext_ex", "folder", ""), frames.string());
    EXPECT_EQ(items(layer_of(outline_kind)), 4);
    // The frame from the file takes the place of the drawn one, and the line boxes were left off.
    EXPECT_EQ(items(layer_of(corner_lines_kind)), 0) << "no lines and no drawn frame";

    // Without a file chosen the read fails: the user is told, the frame stays.
    dova::test::scripted_box box;
    // Exactly one message is expected and answered with OK.
    box.expect(ui::id_ok);
    const ui::scoped_message_box scoped_box(box);
    // Relies on the first run's folder and frame choice being kept; only the file is deselected.
    run_dialog([](dlg_frame& f) { f.combo(dlg_frame::id_files).setCurrentIndex(-1); });
    ASSERT_EQ(box.texts.size(), 1u);
    EXPECT_TRUE(box.texts[0].startsWith(QStringLiteral("Cannot read frame file ") +
                                        QString::fromStdString(frames.string())))
        << box.texts[0].toStdString();
    // Still the first run's four sides: the failed read neither removed them nor added any.
    EXPECT_EQ(items(layer_of(outline_kind)), 4);
}

// The flag tools are not in the window program yet: the tool manager's
// builder makes a flag under the board and its entries go onto the board
// through an object set, as those tools add them.
TEST_F(FrameTextRoad, AFlagFromTheToolManagersBuilderIsAddedThroughItsSet) {
    const auto all_items = [this] {
        int32_t n = 0;
        // Sums over all layers, so the check does not depend on which one takes the flag.
        for (int32_t i = 0; i < core()._getLayerNum(work); ++i) n += core()._getLayerObjN(work, i);
        return n;
    };
    const int32_t before = all_items();
    dova::tools::MeasureFlag flag;
    dova::tools::measure_flag_input in;
    const double below = extents.y1 - 0.15;
    // Both points share one y, so the flag measures along x and gets the horizontal layout checked
    // below.
    in.first = {extents.x1, below};
    in.second = {extents.x2, below};
    in.label = {(extents.x1 + extents.x2) / 2, extents.y1 - 0.45};
    in.marker_size = 0.03;
    in.unit_factor = 25.4;  // mm
    in.tolerance_text = "0.05";
    ASSERT_TRUE(tools.measure_flag_builder(flag, in));
    EXPECT_EQ(flag.layout_kind(), dova::tools::flag_layout_horizontal);
    // The distance is the board's width in inches; the factor of 25.4 makes the label show
    // millimetres.
    EXPECT_EQ(flag.value_text(), dova::tools::FlagValueText(extents.x2 - extents.x1, 25.4, 2));
    // More than two entries means lines as well as the label's strokes were made, so the count
    // below compares something real.
    ASSERT_GT(flag.entries().size(), 2u);

    TmpEditObjSet set;
    set.Load(flag.entries().data(), static_cast<int32_t>(flag.entries().size()));
    tools.add_sequence_state = 0;  // the selected layer, one undo step
    tool_manager_emit_target target(tools);
    AddToTmpLayer(set, {0.0, 0.0}, 1, target);
    // Put back by hand, since this test calls the adding step directly and no tool does it.
    tools.add_sequence_state = -1;
    // Each entry becomes one object on the board, none merged or dropped.
    EXPECT_EQ(all_items() - before, static_cast<int32_t>(flag.entries().size()));
    dlg.RefreshAfterLayerChange();
    home();
    dova::test::save_screenshot(dlg, "measure_flag");
    commands.DoCommand(undo);
    EXPECT_EQ(all_items(), before) << "the flag is one undo step";
}

}  // namespace
