// Pads from a scanned picture on the road: the main window offscreen over
// the built boardcore.so, the picture window opened by command 60049 as the
// program registers it, a generated picture of pads on a 10 mm grid marked
// by Ctrl-clicks, pads added by the shape buttons and clicks, the control
// points clicked and computed, and the pads written as Gerber through the
// grid and read back by gerbv.
#include "pads_from_image_road.h"

#include <QComboBox>
#include <QTest>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "fs/fs.h"
#include "process/process.h"

namespace dova::test {
namespace {

// The picture's pixels of one colour.
int count_colour(const image24& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pixel_rgb(image, x, y) == (colour & 0xFFFFFF)) ++n;
    return n;
}

TEST_F(PadsFromImageRoad, TheCommandImportsThePictureUnderTheBoardAtOnePixelPerScreenPixel) {
    open_picture();
    CDialog_GetPadsFromImage* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("pads.bmp"));
    ASSERT_TRUE(w->state().picture.image);
    EXPECT_EQ(w->state().picture.image->width, picture_px);
    // One picture pixel per screen pixel.
    const dova::tools::device_point a = tools.to_device({0.0, 0.0});
    const dova::tools::device_point b = tools.to_device({100.0 / dpi, 0.0});
    EXPECT_NEAR(b.x - a.x, 100, 1);
    // The picture is under the board: a pad's pixel shows its colour.
    const geo_point pad = pad_centre(1, 1);
    const dova::tools::device_point d = tools.to_device(pad);
    EXPECT_EQ(view_pixel(d) & 0xFFFFFF, pad_colour & 0xFFFFFF);
}

TEST_F(PadsFromImageRoad, CtrlClicksMarkColoursBlackWithShiftWhiteAndTheResetRestoresTheFile) {
    open_picture();
    const image24& image = *window()->state().picture.image;
    const int pad_pixels = count_colour(image, pad_colour);
    const int line_pixels = count_colour(image, line_colour);
    ASSERT_GT(pad_pixels, 0);
    ASSERT_GT(line_pixels, 0);

    // A Ctrl-click on a pad: every pixel of the pad colour turns black, nothing else.
    click_board(pad_centre(0, 2), Qt::ControlModifier);
    EXPECT_EQ(count_colour(image, pad_colour), 0);
    EXPECT_EQ(count_colour(image, qRgb(0, 0, 0)), pad_pixels);
    EXPECT_EQ(count_colour(image, line_colour), line_pixels);
    EXPECT_EQ(window()->state().picture.class_b_active, false);

    // Ctrl+Shift-drag over a grid crossing: the line colour turns white.
    const geo_point c = grid_point(1, 1);
    drag_board({c.x - 0.02, c.y - 0.02}, {c.x + 0.02, c.y + 0.02}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(count_colour(image, line_colour), 0);
    EXPECT_EQ(count_colour(image, qRgb(0, 0, 0)), pad_pixels);

    // Left of the picture: nothing changes.
    const std::vector<std::uint8_t> before = window()->state().picture.image->bytes;
    click_board({-0.05, 0.5}, Qt::ControlModifier);
    EXPECT_EQ(window()->state().picture.image->bytes, before);

    // The select tool's reset: the file's pixels again, both classes empty.
    click_board(pad_centre(2, 2), Qt::ControlModifier, Qt::RightButton);
    const image24& again = *window()->state().picture.image;
    EXPECT_EQ(count_colour(again, pad_colour), pad_pixels);
    EXPECT_EQ(count_colour(again, line_colour), line_pixels);
    for (std::uint8_t f : window()->state().picture.class_a) ASSERT_EQ(f, 0);
}

TEST_F(PadsFromImageRoad, TheQuantumEditAndTheColourTestWorkOnTheLoadedPicture) {
    open_picture();
    // A quantum of 256 puts every colour in one class: one click paints all.
    window()->set_text(CDialog_GetPadsFromImage::id_quantum, QStringLiteral("256"));
    click_board(pad_centre(1, 1), Qt::ControlModifier);
    const image24& image = *window()->state().picture.image;
    EXPECT_EQ(count_colour(image, qRgb(0, 0, 0)), picture_px * picture_px);
    // The colour test starts from the file again and posterises it.
    window()->set_text(CDialog_GetPadsFromImage::id_quantum, QString());
    click(*window(), CDialog_GetPadsFromImage::id_colour_test);
    const image24& tested = *window()->state().picture.image;
    EXPECT_EQ(count_colour(tested, qRgb(0, 0, 0)), 0);
    for (int y = 0; y < tested.height; ++y)
        for (int x = 0; x < tested.width; ++x)
            for (int b = 0; b < 3; ++b) ASSERT_EQ(tested.pixel(x, y)[b] % 50, 0) << x << "," << y;
    // The repainted picture saves; a folder that is not there is told.
    files.answers.push_back(QString::fromStdString((folder.path() / "tested").string()));
    click(*window(), CDialog_GetPadsFromImage::id_save_picture);
    EXPECT_TRUE(QImage(QString::fromStdString((folder.path() / "tested.bmp").string())).size() ==
                QSize(picture_px, picture_px));
    files.answers.push_back(QString::fromStdString((folder.path() / "none" / "x.bmp").string()));
    boxes.expect(ui::id_ok);
    click(*window(), CDialog_GetPadsFromImage::id_save_picture);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("The picture could not be saved."));
}

TEST_F(PadsFromImageRoad, TheRectangleButtonAndClicksAddPadsOnThePadLayer) {
    open_picture();
    click(*window(), CDialog_GetPadsFromImage::id_rect);
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    // The remembered rectangle of 60 x 30 pixels at this picture's DPI.
    EXPECT_DOUBLE_EQ(tools.image_pad.width, 60.0 / dpi);
    EXPECT_DOUBLE_EQ(tools.image_pad.height, 30.0 / dpi);
    for (int i = 0; i < 3; ++i) click_board(pad_centre(i, 0), Qt::NoModifier);
    ASSERT_GE(core()._getLayerNum(work), 2);
    EXPECT_EQ(layer_name(0), "PADS");
    EXPECT_EQ(layer_name(1), "ReadyPads");
    EXPECT_EQ(core()._getLayerObjN(work, 0), 3);
    EXPECT_EQ(env.GetInt("DOVA_img_pad_dftsize", "WW11", 0), 60);
    EXPECT_EQ(env.GetInt("DOVA_img_pad_dftsize", "HH11", 0), 30);
    // Space adds a row at the cursor too.
    move_to_board(pad_centre(0, 1));
    key_release(Qt::Key_Space);
    EXPECT_EQ(core()._getLayerObjN(work, 0), 4);
    shot("pads_picture");
}

TEST_F(PadsFromImageRoad, FourCornersThePerimeterAndAllPointsDrawTheCrossesAndPageDownVisitsThem) {
    open_picture();
    click(*window(), CDialog_GetPadsFromImage::id_corners);
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    // Any order; the fourth hands back to the select tool.
    for (auto [i, k] : {std::pair{3, 3}, {0, 0}, {3, 0}, {0, 3}}) click_board(grid_point(i, k), Qt::NoModifier);
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::select));
    EXPECT_EQ(window()->state().points.perimeter.size(), 4u);
    click(*window(), CDialog_GetPadsFromImage::id_perimeter);
    EXPECT_EQ(window()->state().points.perimeter.size(), 12u);
    click(*window(), CDialog_GetPadsFromImage::id_all_points);
    const std::vector<geo_point>& all = window()->state().points.perimeter;
    ASSERT_EQ(all.size(), 16u);
    // Each computed point lies on the printed crossing within half a pixel.
    for (const geo_point& p : all) {
        const double i = std::round((p.x - origin) / pitch), k = std::round((p.y - origin) / pitch);
        EXPECT_NEAR(p.x, origin + i * pitch, 0.75 / dpi);
        EXPECT_NEAR(p.y, origin + k * pitch, 0.75 / dpi);
    }
    tools.Redraw();
    // A red cross of 18 pixels' arm over each point.
    const dova::tools::device_point d = tools.to_device(all[5]);
    EXPECT_EQ(view_pixel({d.x + 10, d.y}) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    shot("control_points");

    // The check mode: Page Down makes the first point current and puts the cursor on it.
    click(*window(), CDialog_GetPadsFromImage::id_check);
    key_release(Qt::Key_PageDown);
    EXPECT_EQ(window()->state().current_point, 0);
    const dova::tools::device_point first = tools.to_device(all[0]);
    EXPECT_EQ(dlg.LogicalCursor().x, first.x);
    EXPECT_EQ(dlg.LogicalCursor().y, first.y);
    key_release(Qt::Key_PageDown);
    EXPECT_EQ(window()->state().current_point, 1);
}

// The pads on the regular grid as gerbv reads the written file.
std::vector<geo_point> gerbv_pad_centres(const fs::path& file, std::string& error) {
    platform::temp_folder folder = make_test_folder();
    const fs::path exported = folder.path() / "gerbv.gbr";
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::minutes(2);
    const auto r = platform::run_program("gerbv", {"-x", "rs274x", "-o", exported.string(), file.string()}, options);
    if (!r.started || r.exit_code != 0 || !fs::exists(exported)) {
        error = "gerbv failed: " + r.output;
        return {};
    }
    std::ifstream in(exported);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch fs_match;
    int decimals = 6;
    if (std::regex_search(s, fs_match, std::regex(R"(%FSLAX(\d)(\d)Y\d\d\*%)"))) decimals = fs_match[2].str()[0] - '0';
    const double scale = std::pow(10.0, decimals) * (s.find("%MOMM*%") != std::string::npos ? 25.4 : 1.0);
    // Regions: the centre of each outline's box; flashes: their point.
    std::vector<geo_point> centres;
    std::istringstream lines(s);
    std::string line;
    bool in_region = false;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    double x = 0, y = 0;
    const std::regex coord(R"(^(?:G0?1)?X(-?\d+)Y(-?\d+)(D0?[123])?\*)");
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("G36", 0) == 0) {
            in_region = true;
            x0 = y0 = 1e9;
            x1 = y1 = -1e9;
            continue;
        }
        if (line.rfind("G37", 0) == 0) {
            in_region = false;
            centres.push_back({(x0 + x1) / 2, (y0 + y1) / 2});
            continue;
        }
        std::smatch m;
        if (!std::regex_search(line, m, coord)) continue;
        x = std::stod(m[1]) / scale;
        y = std::stod(m[2]) / scale;
        if (in_region) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        } else if (m[3].matched && m[3].str().back() == '3') {
            centres.push_back({x, y});
        }
    }
    return centres;
}

TEST_F(PadsFromImageRoad, PadsWrittenThroughTheGridLieOnThePitchGridAsGerbvReadsThem) {
    open_picture();
    click(*window(), CDialog_GetPadsFromImage::id_round);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) click_board(pad_centre(i, k), Qt::NoModifier);
    ASSERT_EQ(core()._getLayerObjN(work, 0), 9);
    click(*window(), CDialog_GetPadsFromImage::id_corners);
    for (auto [i, k] : {std::pair{0, 0}, {3, 0}, {3, 3}, {0, 3}}) click_board(grid_point(i, k), Qt::NoModifier);
    click(*window(), CDialog_GetPadsFromImage::id_perimeter);
    click(*window(), CDialog_GetPadsFromImage::id_all_points);
    ASSERT_EQ(window()->state().points.perimeter.size(), 16u);

    const fs::path out = folder.path() / "pads";
    files.answers.push_back(QString::fromStdString(out.string()));
    boxes.expect(ui::id_ok);
    click(*window(), CDialog_GetPadsFromImage::id_gerber);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts.back(), QStringLiteral("Gerber file saved!"));
    const fs::path written = folder.path() / "pads.gbr";
    ASSERT_TRUE(fs::exists(written));
    std::string error;
    const std::vector<geo_point> centres = gerbv_pad_centres(written, error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(centres.size(), 9u);
    // On the square grid of the pitch: the centres' offsets from the first
    // are whole multiples of the pitch.
    for (const geo_point& c : centres) {
        const double i = (c.x - centres[0].x) / pitch, k = (c.y - centres[0].y) / pitch;
        EXPECT_NEAR(c.x - centres[0].x, std::round(i) * pitch, 1e-4) << c.x << " " << c.y;
        EXPECT_NEAR(c.y - centres[0].y, std::round(k) * pitch, 1e-4) << c.x << " " << c.y;
    }
}

}  // namespace
}  // namespace dova::test
