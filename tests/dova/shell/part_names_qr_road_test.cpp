// Part names from the silkscreen and QR code texts on the road: the main
// window offscreen over the built boardcore.so, glyphscan.so and
// qrmaker.so, with the program's own windows. A silkscreen of stroke-font
// characters read, command 90002 searched and named from glyphscan's
// suggestions, OK leaves the designators as texts. A rectangle selected,
// command 80004 draws the typed text as a code that zbarimg reads from the
// board view; selected again, the code is read back and replaced in one
// undo step.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "common/char_hit.h"
#include "common/xy_text_record.h"
#include "dialogs/annotation/qr_text_dialog.h"
#include "dialogs/parts/silk_names_dialogs.h"
#include "fs/fs.h"
#include "placement_road.h"
#include "process/process.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "shell/commands/handler_commands.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/qr_text_maker.h"
#include "shell/launch/silk_names_maker.h"
#include "shell/startup/startup_rules.h"
#include "silk_characters.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t silk_command = 90002, qr_command = 80004;

// Ignores both keys and returns the default text, so the messages and titles the tests compare do
// not depend on a language table.
std::u16string english(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// The base supplies the board, window, tools and dispatcher; this class adds the two outside
// libraries and the makers that use them. The makers hold lambdas that capture the fixture, so
// they must be removed before it goes.
class PartNamesAndQrRoad : public dova::test::placement_road {
protected:
    void SetUp() override {
        placement_road::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so without this
        // check the code below would go on with a board or window that may not exist.
        if (HasFatalFailure()) return;
        env.Load(folder.path() / "env_dova.ini");
        // This comes before the silkscreen maker, which is given the launchers held by the
        // returned state.
        state = AddHandlerCommands(commands, dlg, {});
        bindings.BindGlyphScanLibrary();
        bindings.BindQrmakerLibrary();
        ASSERT_NE(bindings.outside()._glyphscanassfile, nullptr) << "glyphscan.so was not bound";
        ASSERT_NE(bindings.outside()._getqrstr, nullptr) << "qrmaker.so was not bound";
        // The library function is handed over as a lambda that looks it up when called, not as a
        // copied pointer.
        AddSilkNamesDialogs(dlg, commands, settings, env, *state->launchers, english,
                            [this] { return bindings.outside()._glyphscanassfile; }, user_files);
        AddQrTextDialog(dlg, commands, english, [this] { return bindings.outside()._getqrstr; }, user_files);
    }
    // Undoes SetUp in reverse: the makers first, then the state whose launchers one of them was
    // given, and the base with its board last.
    void TearDown() override {
        RemoveSilkNamesDialogs();
        RemoveQrTextDialog();
        state.reset();
        placement_road::TearDown();
    }
    const BoardcoreExportTable& core() const { return library.table; }
    // Asks for each layer by index with a fresh record and returns the first whose name matches.
    // The result is -1 when none does, so callers check it before using it as an index.
    int32_t layer_named(const std::string& name) {
        const int32_t n = core()._getLayerNum(work);
        for (int32_t i = 0; i < n; ++i) {
            layer_para_ex p;
            p.index = i;
            core()._getLayerParaEx(work, &p);
            if (p.name && name == p.name) return i;
        }
        return -1;
    }

    CIni env;
    std::shared_ptr<handler_commands> state;
    LibraryBindings bindings{dova::platform::gbk_from_path(dova::platform::program_folder())};
    // This is the program's user folder, not the test's temporary one, and the recognition test
    // looks in it for pictures left behind.
    fs::path user_files = dova::platform::user_files_folder();
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

}  // namespace

// Two windows follow each other here, the first for the character size and layer, the second for
// the characters found. Neither blocks, so the test finds each among the main window's children
// and clicks it directly.
TEST_F(PartNamesAndQrRoad, DesignatorsReadFromTheSilkscreenBecomeTexts) {
    const dova::test::silk_sheet sheet = dova::test::write_silk_sheet();
    const fs::path gerber = folder.path() / "silk.gbr";
    ASSERT_TRUE(dova::platform::save_file_atomically(gerber, sheet.gerber));
    const std::u16string path = gerber.u16string();
    ASSERT_NE(core()._readGerbData(work, path.c_str(), nullptr, 1, nullptr), 0);
    // The layer just read is the last one, and the same index is used further down as the row in
    // the window's layer list.
    const int32_t silk = core()._getLayerNum(work) - 1;
    core()._setLayerDraw(work, silk, 1);
    dlg.RegisterNewLayers();
    core()._drawHome(work);

    commands.DoCommand(silk_command);
    auto* size = qobject_cast<CDialog_get_pn_from_silk*>(dlg.findChild<CDialog_get_pn_from_silk*>());
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(size->isVisible());
    // A box dragged on the board sets the size through the main window.
    dlg.SetCharTemplateSize(dova::test::silk_search_size, dova::test::silk_search_size);
    char expected[32];
    // The size is given in board units and shown in display units with six decimals, so the
    // expected text is built with the same factor.
    std::snprintf(expected, sizeof expected, "%.6f", dova::test::silk_search_size * settings.DisplayUnitFactor);
    EXPECT_EQ(size->text(CDialog_get_pn_from_silk::id_width).toStdString(), expected);
    auto* combo = qobject_cast<QComboBox*>(size->item(CDialog_get_pn_from_silk::id_layer));
    // Qt ignores or clears a selection beyond the last row, so the row is checked first; otherwise
    // the search could run on a different layer.
    ASSERT_GT(combo->count(), silk);
    combo->setCurrentIndex(silk);
    QTest::mouseClick(size->item(1), Qt::LeftButton);

    auto* chars = dlg.findChild<CDialog_get_pn_from_s_cnf*>();
    ASSERT_NE(chars, nullptr);
    ASSERT_TRUE(chars->isVisible());
    QTreeWidget& rows = chars->list();
    const int n = rows.topLevelItemCount();
    // The sheet carries 36 characters at each height, and each must give a row of its own: one
    // merged, split or missed would change the number.
    EXPECT_EQ(n, static_cast<int>(dova::test::silk_heights.size() * 36));
    int suggested = 0, pictured = 0;
    for (int r = 0; r < n; ++r) {
        // Only a suggestion of exactly one character counts; an empty cell means that nothing was
        // recognised.
        suggested += rows.topLevelItem(r)->text(CDialog_get_pn_from_s_cnf::column_char).size() == 1;
        pictured += !rows.topLevelItem(r)->icon(0).isNull();
    }
    EXPECT_EQ(pictured, n);
    // Recognition may miss a few, whereas a picture is required for each row. The integer form
    // avoids rounding: with 72 rows, 69 suggestions pass (6900 against 6840) and 68 do not.
    EXPECT_GE(suggested * 100, 95 * n);
    // Lets pending layout and paint events run, so that the picture shows the filled list.
    QCoreApplication::processEvents();
    dova::test::save_screenshot(*chars, "silk_characters");

    // OK is pressed without correcting a row, so the designators come from the suggestions as they
    // stand.
    QTest::mouseClick(chars->item(1), Qt::LeftButton);
    EXPECT_FALSE(chars->isVisible());
    const int32_t text_layer = layer_named("get_X/Y");
    ASSERT_GE(text_layer, 0);
    // The selection is emptied first so that the records read next belong to the text layer alone.
    core()._EDIT_sellectClear(work);
    core()._EDIT_sellectLayObjectAll(work, text_layer);
    double bounds[4] = {};
    int32_t count = 0;
    const xy_text_record* texts = core()._getxyselected(work, bounds, &count);
    std::vector<std::string> found;
    // The strings are copied out of the library's records, with a null text taken as empty,
    // because a std::string must not be built from null.
    for (int32_t i = 0; i < count; ++i) found.push_back(texts[i].text ? texts[i].text : "");
    // Each printed word must be found whole; additional texts do not fail the test. A misread
    // allowed by the 95 percent above still fails here when it falls inside a word.
    for (const std::string& word : dova::test::silk_words)
        EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << word;
    EXPECT_TRUE(fs::is_empty(TmpsFolder(user_files)) ||
                std::all_of(fs::directory_iterator(TmpsFolder(user_files)), fs::directory_iterator(),
                            [](const fs::directory_entry& e) { return e.path().extension() != ".bmp"; }))
        << "the pictures are removed";
    EXPECT_TRUE(tools.measure_segments.empty());
}

// The code is checked in two independent ways: an outside reader decodes the picture of the board
// view, and the program reads its own modules back from the selection. The steps build on each
// other, as the replacement needs the first code on the board.
TEST_F(PartNamesAndQrRoad, AQrCodeDrawnReadByZbarimgThenReplacedInOneStep) {
    // Without a selection the command says why.
    box.expect(ui::id_ok);
    commands.DoCommand(qr_command);
    ASSERT_EQ(box.texts.size(), 1u);
    // The lookup is empty, so the expected text is the default given here, the same one the
    // fixture's english function returns.
    EXPECT_EQ(box.texts[0].toStdU16String(),
              LookupText(text_lookup{}, u"CCDialog_add_qrcode", u"NOSELECTION", u"Select the area of the QR code first"));

    const int32_t layer = core()._addLayer(work, "QR", 11);
    ASSERT_GE(layer, 0);
    core()._setLayerDraw(work, layer, 1);
    core()._setLayerEdit(work, layer, 1);
    const double rect[] = {0.5, 0.5, 1.5, 1.5};
    core()._EDIT_add(work, layer, 0, rect, 0, 2);
    dlg.RegisterNewLayers();
    core()._EDIT_sellectLayObjectAll(work, layer);
    // The tools learn of a selection made directly in the library only through this call; it has
    // to follow the selection and precede the command.
    tools.ShowSelectionInfo();
    ASSERT_GT(tools.selected_count, 0);
    // The test is not told which layer receives the code, so the object counts are noted now and
    // compared afterwards.
    std::vector<int32_t> before;
    for (int32_t i = 0; i < core()._getLayerNum(work); ++i) before.push_back(core()._getLayerObjN(work, i));

    dova::test::scripted_runner runner;
    ui::scoped_modal_runner use_runner{runner};
    // Queued before the command, since the dialog runs inside DoCommand; done() then confirms that
    // it really opened.
    runner.expect([](QDialog& d) {
        auto& qr = dynamic_cast<CCDialog_add_qrcode&>(d);
        EXPECT_FALSE(qr.edit().read_from_board()) << "a plain rectangle holds no code";
        qr.set_text(CCDialog_add_qrcode::id_text, "PN:ABC-123");
        dova::test::click(qr, 1);
    });
    commands.DoCommand(qr_command);
    EXPECT_TRUE(runner.done());
    // A new code: its modules on a layer of their own choosing, over the
    // rectangle's box; the rectangle stays.
    EXPECT_EQ(core()._getLayerObjN(work, layer), 1);
    int32_t code_layer = -1;
    // A layer added since then is compared with 0. The limit of 20 separates the many modules of a
    // code from small changes: the rectangle's layer stays at 1, far from the 22 it would need.
    for (int32_t i = 0; i < core()._getLayerNum(work); ++i)
        if (core()._getLayerObjN(work, i) > (i < static_cast<int32_t>(before.size()) ? before[i] : 0) + 20) code_layer = i;
    ASSERT_GE(code_layer, 0);
    const int32_t modules = core()._getLayerObjN(work, code_layer);
    core()._EDIT_sellectClear(work);
    tools.ShowSelectionInfo();
    // The code alone on the view, as zbarimg is to read it.
    for (int32_t i = 0; i < core()._getLayerNum(work); ++i) core()._setLayerDraw(work, i, i == code_layer);
    dlg.RegisterNewLayers();
    // The code fills 0.5 to 1.5 in both directions, so this view leaves an empty margin around it,
    // which a QR reader needs to find the code.
    const double home[] = {0.0, 0.0, 2.0, 2.0};
    core()._zoom_areas(work, home);
    // The board is redrawn and the events are run before the grab; otherwise the picture could
    // still show the old zoom and layers.
    commands.tools().RedrawBoard();
    QCoreApplication::processEvents();
    const fs::path shot = fs::path(DOVA_SCREENSHOTS_DIR) / "qr_code.png";
    fs::create_directories(shot.parent_path());
    const QImage view = dlg.board_view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(view.save(QString::fromStdString(shot.string())));
    // The view draws the code in the layer's colour on black: as printed,
    // ink dark on white, for the reader.
    QImage printed(view.size(), QImage::Format_Grayscale8);
    // The corner pixel lies in the empty margin and so gives the ground colour. Something drawn
    // there would turn ink and paper round.
    const QRgb background = view.pixel(0, 0);
    // A pixel that differs at all from the ground becomes black, blended edges included, so the
    // layer's colour does not matter.
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            printed.setPixel(x, y, view.pixel(x, y) == background ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const fs::path for_reader = folder.path() / "qr_code_printed.png";
    ASSERT_TRUE(printed.save(QString::fromStdString(for_reader.string())));
    dova::platform::process_options o;
    o.capture_output = true;
    // With --raw zbarimg prints the content without the code type before it, and -q leaves out its
    // summary. The line break in the text searched for below rules out a longer content that
    // merely begins the same way.
    const dova::platform::process_result z =
        dova::platform::run_program("zbarimg", {"--raw", "-q", for_reader.string()}, o);
    // Tells a program that could not be started from one that ran and found no code.
    ASSERT_TRUE(z.started) << "zbarimg is missing (zbar-tools)";
    EXPECT_EQ(z.exit_code, 0) << z.output;
    EXPECT_NE(z.output.find("PN:ABC-123\n"), std::string::npos) << z.output;

    // The code selected again: read back, shown for replacing, replaced.
    core()._EDIT_sellectLayObjectAll(work, code_layer);
    tools.ShowSelectionInfo();
    runner.expect([](QDialog& d) {
        auto& qr = dynamic_cast<CCDialog_add_qrcode&>(d);
        EXPECT_EQ(qr.windowTitle(), "Replace QR code");
        EXPECT_EQ(qr.text(CCDialog_add_qrcode::id_text), "PN:ABC-123");
        qr.set_text(CCDialog_add_qrcode::id_text, "PN:XYZ-9");
        dova::test::click(qr, 1);
    });
    commands.DoCommand(qr_command);
    EXPECT_TRUE(runner.done());
    // The replacement puts new modules on the layer, so it is selected afresh before the code is
    // read from the selection.
    core()._EDIT_sellectLayObjectAll(work, code_layer);
    int32_t count = 0, found_on = -1;
    const char* text = core()._si_selectobjs_qr(work, &count, bindings.outside()._getqrstr, &found_on);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "PN:XYZ-9");
    EXPECT_EQ(found_on, code_layer);
    // One undo step brings the first code back whole.
    core()._EDIT_UNDO(work);
    // An equal number of modules alone would not prove that the first code is back, so its text is
    // read again below as well.
    EXPECT_EQ(core()._getLayerObjN(work, code_layer), modules);
    core()._EDIT_sellectClear(work);
    core()._EDIT_sellectLayObjectAll(work, code_layer);
    text = core()._si_selectobjs_qr(work, &count, bindings.outside()._getqrstr, &found_on);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "PN:ABC-123");
}
