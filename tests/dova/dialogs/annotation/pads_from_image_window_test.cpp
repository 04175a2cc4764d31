// The pads-from-picture window's own rules over the built boardcore.so: the
// stored DPI and grid, the keys and the close box, the step buttons, a pad
// row on an empty board, the control-point file through its buttons, and
// the Gerber output's names, overwrite question and messages.
#include "pads_from_image_road.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

#include <map>
#include <sstream>

#include "dialogs/pads/edit_emit.h"

namespace dova::test {
namespace {

// Each test drives the window through its own buttons and clicks, then checks three places the
// result can show: the window's texts, the shared settings or tool state, and the files in the
// test folder.
class PadsFromImageWindow : public PadsFromImageRoad {
protected:
    // The window as its launcher makes it, without a picture.
    CDialog_GetPadsFromImage& make() {
        // The window is created from its template id, the way the program opens it, so a wrong
        // registration shows up here as a failed cast. Events are processed after show() so that
        // the window has settled before a test clicks in it.
        QWidget* made = ui::dialogs().modeless_new(CDialog_GetPadsFromImage::template_id, QString(), &dlg);
        auto* w = qobject_cast<CDialog_GetPadsFromImage*>(made);
        EXPECT_NE(w, nullptr);
        w->show();
        QCoreApplication::processEvents();
        return *w;
    }
    // Loads the ini file from disk again on each call, so a test sees what was really written and
    // not the value held in settings. A missing key gives an empty string.
    std::string stored(const char* section, const char* key) {
        CIni file;
        file.Load(folder.path() / "env_dova.ini");
        return file.Lookup(section, key).value_or("");
    }
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the signal is emitted by hand after the row is set.
    static void choose(CDialog_GetPadsFromImage& w, int id, int row) {
        auto* c = static_cast<QComboBox*>(w.item(id));
        c->setCurrentIndex(row);
        emit c->activated(row);
    }
    // Puts the four corners of the grid in, as four clicks of the corner mode do.
    void four_corners(CDialog_GetPadsFromImage& w) {
        // The corner mode must be on before the clicks, or they would go to another mode. The
        // order runs round the outline: (0,0), (3,0), (3,3), (0,3).
        click(w, CDialog_GetPadsFromImage::id_corners);
        for (auto [i, k] : {std::pair{0, 0}, {3, 0}, {3, 3}, {0, 3}})
            w.LeftButtonUp({}, grid_point(i, k), false, false);
    }
};

TEST_F(PadsFromImageWindow, AStoredDpiOutsideTheListWorksAs600AndTheListsStoreTheirChoice) {
    // Both values miss the lists on purpose. 500 has no entry and falls back to 600, while 0.9995
    // is near enough to 1.0 to be taken as the one-inch row. The window also writes the values it
    // settled on back into settings.
    settings.img_dpi = 500;
    settings.img_grid = 0.9995;
    CDialog_GetPadsFromImage& w = make();
    EXPECT_EQ(w.text(CDialog_GetPadsFromImage::id_dpi), QStringLiteral("600"));
    EXPECT_EQ(settings.img_dpi, 600);
    EXPECT_EQ(w.text(CDialog_GetPadsFromImage::id_grid), QStringLiteral("1 Inch"));
    EXPECT_EQ(settings.img_grid, 1.0);

    choose(w, CDialog_GetPadsFromImage::id_grid, 0);
    // The file keeps the grid rounded to six decimals, while settings holds the full double. A
    // test of the stored text must therefore expect 0.393701 and not the longer number.
    EXPECT_EQ(stored("DOVA_MAIN", "img_grid"), "0.393701");
    EXPECT_DOUBLE_EQ(settings.img_grid, 0.3937007874015748);
    choose(w, CDialog_GetPadsFromImage::id_grid, 1);
    // Compared as a number, so the test does not depend on how 1.0 is written in the file.
    EXPECT_EQ(std::stod(stored("DOVA_MAIN", "img_grid")), 1.0);
    choose(w, CDialog_GetPadsFromImage::id_dpi, 3);
    EXPECT_EQ(stored("DOVA_MAIN", "img_dpi"), "1200");
    EXPECT_EQ(settings.img_dpi, 1200);
}

TEST_F(PadsFromImageWindow, TheMainWindowAndTheEditObjectsReachTheWindowOnlyWhileItIsShown) {
    // The calls go through the tool_host base, the interface the tools use, so the test covers
    // what they can reach and not the dialog's own members.
    auto& host = static_cast<dova::tools::tool_host&>(dlg);
    EXPECT_FALSE(host.ImageModeShown());
    CDialog_GetPadsFromImage& w = make();
    EXPECT_TRUE(host.ImageModeShown());
    four_corners(w);
    EXPECT_EQ(host.ImageMarkers().points.size(), 4u);
    // The line from (0,0) to (1,1) rises as much as it runs, which gives 45 degrees, shown with
    // three decimals.
    host.ShowLineAngle({0.0, 0.0}, {1.0, 1.0});
    EXPECT_EQ(w.text(CDialog_GetPadsFromImage::id_angle), QStringLiteral("45.000"));

    // Board shapes into the picture's mask, once there is a picture and a mask.
    tool_manager_emit_target target(tools);
    // Four points as x, y pairs, a square from 0.1 to 0.2 both ways. The same call is made twice:
    // it answers -1 while there is no picture and 0 once the picture and its mask exist.
    const double square[] = {0.1, 0.1, 0.1, 0.2, 0.2, 0.2, 0.2, 0.1};
    EXPECT_EQ(target.RasterizeToImage(square, 4, emit_code_polygon), -1);
    w.LoadImageFile(QString::fromStdString(picture.string()));
    ASSERT_TRUE(w.state().picture.PreparePadMask());
    EXPECT_EQ(target.RasterizeToImage(square, 4, emit_code_polygon), 0);
    // The edges at 0.1 and 0.2 land on columns 30 and 60, so this picture has 300 pixels to one
    // board unit.
    EXPECT_EQ(w.state().picture.box.min_x, 30);
    EXPECT_EQ(w.state().picture.box.max_x, 60);
    // Board y grows upwards and picture rows grow downwards, so the square's middle at 0.15, which
    // is 45 pixels, is looked up at row picture_px - 45.
    EXPECT_EQ(w.state().picture.mask->pixel(45, picture_px - 45)[0], 255);

    w.close();
    EXPECT_FALSE(host.ImageModeShown());
    EXPECT_TRUE(host.ImageMarkers().points.empty());
    // This line would read 90 degrees. The text stays at 45.000 because a closed window no longer
    // takes the call.
    host.ShowLineAngle({0.0, 0.0}, {0.0, 1.0});
    EXPECT_EQ(w.text(CDialog_GetPadsFromImage::id_angle), QStringLiteral("45.000"));
}

// The English texts of the language table's rows for a section.
text_lookup english_texts() {
    std::ifstream in(std::string(DOVA_SOURCE_DIR) + "/dova/resources/language/texts.tsv");
    // The map is shared because the returned lookup keeps using it after this function has ended.
    auto rows = std::make_shared<std::map<std::pair<std::string, std::string>, std::string>>();
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string section, key, english;
        // A row counts only when all three fields can be read. A line with no English text is left
        // out, and the lookup then falls back to the caller's default.
        if (std::getline(fields, section, '\t') && std::getline(fields, key, '\t') && std::getline(fields, english, '\t'))
            (*rows)[{section, key}] = english;
    }
    return [rows](std::u16string_view section, std::u16string_view key, std::u16string_view def) {
        const auto found = rows->find({QString::fromStdU16String(std::u16string(section)).toStdString(),
                                       QString::fromStdU16String(std::u16string(key)).toStdString()});
        return found == rows->end() ? std::u16string(def) : QString::fromStdString(found->second).toStdU16String();
    };
}

TEST_F(PadsFromImageWindow, InEnglishEveryButtonTextFitsItsButton) {
    pads_from_image_links links;
    links.tools = &tools;
    links.settings = &settings;
    links.lookup = english_texts();
    // Built directly and not by make(), because the links must carry the English lookup before the
    // window sets its texts.
    CDialog_GetPadsFromImage w(links, &dlg);
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pad Image..."));
    // The step is put straight after the translated word, so no space appears between "Move" and
    // "0.5", and a space follows the number.
    EXPECT_EQ(w.text(CDialog_GetPadsFromImage::id_move_step), QStringLiteral("Move0.5 "));
    for (QPushButton* b : w.findChildren<QPushButton*>()) {
        if (b->isHidden()) continue;
        SCOPED_TRACE(b->text().toStdString());
        // The text is measured without its outer spaces and must leave at least 8 pixels of the
        // button's width free.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text().trimmed()), b->width() - 8);
    }
    save_screenshot(w, "pads_from_image_english");
}

TEST_F(PadsFromImageWindow, EnterAndEscKeepItOpenAndTheCloseBoxHidesItForTheDefaultTool) {
    CDialog_GetPadsFromImage& w = make();
    // Choosing a pad shape makes IMG_PAD the current tool. That gives the later checks something
    // to lose: the keys must leave it current, and closing must go back to select.
    click(w, CDialog_GetPadsFromImage::id_rect);
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    w.activateWindow();
    // The focus is put in the copies field, where a user would be likely to press Enter after
    // typing a number.
    w.item(CDialog_GetPadsFromImage::id_copies)->setFocus();
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::select));
    // The same object is still a child of the main window after closing, so code must not take a
    // closed window for a deleted one.
    EXPECT_EQ(dlg.findChild<CDialog_GetPadsFromImage*>(), &w) << "hidden, not destroyed";
    EXPECT_FALSE(dlg.ImageModeShown());
}

TEST_F(PadsFromImageWindow, TheStepButtonsCycleTheirSteps) {
    CDialog_GetPadsFromImage& w = make();
    const auto shown = [&w](int id) { return w.text(id).toStdString(); };
    EXPECT_EQ(shown(CDialog_GetPadsFromImage::id_move_step), "移动0.5 ");
    std::vector<std::string> moves;
    // Five clicks go through the four other steps and then wrap round to the first: 1.0, 3.0, 8.0,
    // 16.0, 0.5.
    for (int i = 0; i < 5; ++i) {
        click(w, CDialog_GetPadsFromImage::id_move_step);
        moves.push_back(shown(CDialog_GetPadsFromImage::id_move_step));
    }
    EXPECT_EQ(moves, (std::vector<std::string>{"移动1.0 ", "移动3.0 ", "移动8.0 ", "移动16.0 ", "移动0.5 "}));
    click(w, CDialog_GetPadsFromImage::id_rotate_step);
    EXPECT_EQ(shown(CDialog_GetPadsFromImage::id_rotate_step), "旋转 45 ");
    // Ctrl+R and Ctrl+S from the tool run the same buttons.
    EXPECT_TRUE(w.KeyUp('R', true, false));
    EXPECT_EQ(shown(CDialog_GetPadsFromImage::id_rotate_step), "旋转 1 ");
    // The lower-case letter works as well as the capital used above. The clicks left the step at
    // 0.5, so one press moves it to index 1, the 1.0 step.
    EXPECT_TRUE(w.KeyUp('s', true, false));
    EXPECT_EQ(tools.image_pad.move_step, 1);
}

TEST_F(PadsFromImageWindow, APadRowOnAnEmptyBoardAt600DpiGetsThePadLayersFirst) {
    settings.img_dpi = 600;
    CDialog_GetPadsFromImage& w = make();
    // The test needs a board with no layers, since it checks that placing the first pad creates
    // them in a fixed order: PADS at 0, ReadyPads at 1.
    ASSERT_EQ(core()._getLayerNum(work), 0);
    click(w, CDialog_GetPadsFromImage::id_rect);
    EXPECT_DOUBLE_EQ(tools.image_pad.width, 0.1);
    EXPECT_DOUBLE_EQ(tools.image_pad.height, 0.05);
    w.LeftButtonUp({}, {0.5, 0.5}, false, false);
    EXPECT_EQ(layer_name(0), "PADS");
    EXPECT_EQ(layer_name(1), "ReadyPads");
    EXPECT_EQ(core()._getLayerNum(work), 2);
    EXPECT_EQ(core()._getLayerObjN(work, 0), 1);
    // The size is stored in pixels at the current DPI: 0.1 x 600 = 60 and 0.05 x 600 = 30.
    EXPECT_EQ(stored("DOVA_img_pad_dftsize", "WW11"), "60");
    EXPECT_EQ(stored("DOVA_img_pad_dftsize", "HH11"), "30");
    // The pad's box: 0.1 x 0.05 about the click.
    std::array<double, 4> box{};
    const double around[] = {0.3, 0.3, 0.7, 0.7};
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    // The pad has to be selected first, because the rectangle read next is that of the layer's
    // selected objects. The search area from 0.3 to 0.7 surrounds the whole pad.
    core()._EDIT_sellectObjectRect(0, work, 0, around, int32_t((1u << 16) | (1u << 17) | (1u << 18)), counts.data(),
                                   &code);
    ASSERT_TRUE(core()._Layer_sellecGetRect(work, box.data(), 0));
    // The box holds the lower x and y, then the upper x and y, so the differences give width and
    // height and the half sums give the centre.
    EXPECT_NEAR(box[2] - box[0], 0.1, 1e-6);
    EXPECT_NEAR(box[3] - box[1], 0.05, 1e-6);
    EXPECT_NEAR((box[0] + box[2]) / 2, 0.5, 1e-6);
}

TEST_F(PadsFromImageWindow, TheEquidistantButtonPlacesCopiesBetweenTheSelectedPair) {
    CDialog_GetPadsFromImage& w = make();
    click(w, CDialog_GetPadsFromImage::id_round);
    w.LeftButtonUp({}, {0.2, 0.2}, false, false);
    w.LeftButtonUp({}, {1.0, 0.2}, false, false);
    ASSERT_EQ(core()._getLayerObjN(work, 0), 2);
    std::array<int32_t, 7> counts{};
    int32_t code = 0;
    const double around[] = {0.0, 0.0, 1.2, 0.4};
    // Both pads lie inside this area, so they become the selected pair that the button works
    // between.
    core()._EDIT_sellectObjectRect(0, work, 0, around, int32_t((1u << 16) | (1u << 17) | (1u << 18)), counts.data(),
                                   &code);
    // Not a number, or none: nothing.
    for (const char* typed : {"x", "0"}) {
        w.set_text(CDialog_GetPadsFromImage::id_copies, QString::fromLatin1(typed));
        click(w, CDialog_GetPadsFromImage::id_equidistant);
        EXPECT_EQ(core()._getLayerObjN(work, 0), 2) << typed;
    }
    w.set_text(CDialog_GetPadsFromImage::id_copies, QStringLiteral("3"));
    click(w, CDialog_GetPadsFromImage::id_equidistant);
    // The two pads stay and three copies join them, 2 + 3 = 5.
    EXPECT_EQ(core()._getLayerObjN(work, 0), 5);
}

TEST_F(PadsFromImageWindow, CornersTooFarOffOrTooCloseGiveTheOffsetMessage) {
    CDialog_GetPadsFromImage& w = make();
    // Added to the x of the third corner only, which pulls the outline out of shape while the
    // other three corners stay in place.
    const double off = 4.5 * pitch;
    const struct row {
        const char* name;
        std::vector<geo_point> corners;
    } rows[] = {
        {"4.5 steps off in x", {{0, 0}, {1.2, 0}, {1.2 + off, 1.2}, {0, 1.2}}},
        {"closer than half a step", {{0, 0}, {0.1, 0}, {0.1, 0.1}, {0, 0.1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        click(w, CDialog_GetPadsFromImage::id_corners);
        for (const geo_point& c : r.corners) w.LeftButtonUp({}, c, false, false);
        // The answer is queued before the click, because the message box opens and is answered
        // while the click is still running.
        boxes.expect(ui::id_ok);
        click(w, CDialog_GetPadsFromImage::id_perimeter);
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts.back(), QStringLiteral("Too much offset of control points"));
        // Refused corners must leave no computed points behind.
        EXPECT_TRUE(w.state().points.top.empty());
    }
}

TEST_F(PadsFromImageWindow, ControlPointsSavedAfterFourCornersAre84BytesAndADamagedFileChangesNothing) {
    CDialog_GetPadsFromImage& w = make();
    four_corners(w);
    ASSERT_EQ(w.state().points.perimeter.size(), 4u);
    // The name is given without an extension, and the window adds .cbn.
    files.answers.push_back(QString::fromStdString((folder.path() / "grid").string()));
    boxes.expect(ui::id_ok);
    click(w, CDialog_GetPadsFromImage::id_save_points);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("成功输出!"));
    EXPECT_EQ(fs::file_size(folder.path() / "grid.cbn"), 84u);
    // The folder "none" does not exist, so the file cannot be created and the save has to report
    // it.
    files.answers.push_back(QString::fromStdString((folder.path() / "none" / "grid.cbn").string()));
    boxes.expect(ui::id_ok);
    click(w, CDialog_GetPadsFromImage::id_save_points);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("The control points could not be saved."));
    // The failure text is dropped so that the size check after the damaged file again expects two
    // texts.
    boxes.texts.pop_back();

    // A file counting 10^9 points is refused whole with a message.
    const fs::path damaged = folder.path() / "damaged.cbn";
    {
        std::ofstream out(damaged, std::ios::binary);
        // The count claims far more points than the 32 bytes after it could hold, so it has to be
        // checked against the file's length before any point is taken over.
        const int32_t huge = 1000000000;
        out.write(reinterpret_cast<const char*>(&huge), sizeof huge);
        out.write(std::string(32, '\0').data(), 32);
    }
    const std::vector<geo_point> before = w.state().points.perimeter;
    files.answers.push_back(QString::fromStdString(damaged.string()));
    boxes.expect(ui::id_ok);
    click(w, CDialog_GetPadsFromImage::id_load_points);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.texts[1].contains(QStringLiteral("shorter than its counts"))) << boxes.texts[1].toStdString();
    EXPECT_EQ(w.state().points.perimeter.size(), before.size());

    // The saved file loads back whole.
    w.state().points = {};
    files.answers.push_back(QString::fromStdString((folder.path() / "grid.cbn").string()));
    click(w, CDialog_GetPadsFromImage::id_load_points);
    EXPECT_EQ(w.state().points.perimeter.size(), 4u);
}

TEST_F(PadsFromImageWindow, TheGerberOutputNamesItsFileAsksBeforeOverwritingAndReportsTheWriter) {
    CDialog_GetPadsFromImage& w = make();
    click(w, CDialog_GetPadsFromImage::id_round);
    w.LeftButtonUp({}, pad_centre(0, 0), false, false);
    four_corners(w);
    click(w, CDialog_GetPadsFromImage::id_perimeter);
    // The perimeter step comes first and this one then fills in the inner points, giving 4 x 4 =
    // 16 for grid indices 0 to 3.
    click(w, CDialog_GetPadsFromImage::id_all_points);
    ASSERT_EQ(w.state().points.perimeter.size(), 16u);

    const struct row {
        const char* chosen;
        // A name ending in .txt is kept, but the ".b" of "a.b" does not count as an extension and
        // still gets .gbr added.
        const char* written;
    } rows[] = {{"pads", "pads.gbr"}, {"a.b", "a.b.gbr"}, {"pads.txt", "pads.txt"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.chosen);
        files.answers.push_back(QString::fromStdString((folder.path() / r.chosen).string()));
        boxes.expect(ui::id_ok);
        click(w, CDialog_GetPadsFromImage::id_gerber);
        EXPECT_EQ(boxes.texts.back(), QStringLiteral("Gerber file saved!"));
        EXPECT_TRUE(fs::exists(folder.path() / r.written));
    }

    // Cancel on the question writes nothing.
    const fs::path existing = folder.path() / "pads.gbr";
    // The temporary stream closes at the end of this statement, so the four bytes are on disk
    // before the click. An unchanged size of 4 then shows that Cancel left the file alone.
    std::ofstream(existing, std::ios::binary | std::ios::trunc) << "kept";
    files.answers.push_back(QString::fromStdString((folder.path() / "pads").string()));
    boxes.expect(ui::id_cancel);
    click(w, CDialog_GetPadsFromImage::id_gerber);
    EXPECT_TRUE(boxes.texts.back().startsWith(QStringLiteral("Overwrite ? "))) << boxes.texts.back().toStdString();
    EXPECT_EQ(fs::file_size(existing), 4u);

    // Control points that form no grid: the writer's result 2.
    w.state().points.perimeter.resize(3);
    files.answers.push_back(QString::fromStdString((folder.path() / "nogrid").string()));
    boxes.expect(ui::id_ok);
    click(w, CDialog_GetPadsFromImage::id_gerber);
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("Error of Grids !"));
    EXPECT_FALSE(fs::exists(folder.path() / "nogrid.gbr"));

    // Cancel in the save dialog ends it silently.
    const std::size_t asked = boxes.texts.size();
    // No file name is queued here, so the save dialog ends as cancelled, and no further message
    // may appear.
    click(w, CDialog_GetPadsFromImage::id_gerber);
    EXPECT_EQ(boxes.texts.size(), asked);
}

}  // namespace
}  // namespace dova::test
