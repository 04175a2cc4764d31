// Search similar on a real board's picture: the top paste layer of the core
// fixture rendered by gerbv at 600 DPI over a window fixed at the board
// origin (a picture pixel is a board pixel), imported by 60049, its pad
// colour marked by one Ctrl-click, a rectangle pad drawn over one flash and
// searched over the built boardcore.so. The places expected come from the
// Gerber file's own aperture table and flashes.
#include "pads_from_image_road.h"

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "process/process.h"

namespace dova::test {
namespace {

constexpr int board_dpi = 600;
constexpr double board_pixel = 1.0 / board_dpi;
// The template pad: aperture D14 of the file, as the user draws it.
constexpr double template_w = 0.0472, template_h = 0.0276;
constexpr geo_point template_flash{0.2940, 0.6007};

struct flash {
    geo_point at;
    double w, h;
};

// The flashes of a rectangle-aperture Gerber file in inches (format 2.4).
std::vector<flash> read_flashes(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::map<int, std::pair<double, double>> apertures;
    const std::regex ad(R"(%ADD(\d+)R,([0-9.]+)X([0-9.]+)\*%)");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), ad); it != std::sregex_iterator(); ++it)
        apertures[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3])};
    std::vector<flash> out;
    int current = 0;
    const std::regex token(R"(^D(\d+)\*$|^X(\d+)Y(\d+)D03\*$)");
    std::istringstream lines(s);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, token)) continue;
        if (m[1].matched) current = std::stoi(m[1]);
        else out.push_back({{std::stoi(m[2]) / 1e4, std::stoi(m[3]) / 1e4}, apertures[current].first,
                            apertures[current].second});
    }
    return out;
}

// Within the template's third-round bands: area 39 %, sides 30 %.
bool within_round_three(const flash& f) {
    const double tl = std::max(template_w, template_h), ts = std::min(template_w, template_h);
    const double l = std::max(f.w, f.h), s = std::min(f.w, f.h);
    const auto in = [](double t, double v, double band) { return t * (1 - band) < v && v < t * (1 + band); };
    return in(tl * ts, l * s, 0.39) && in(tl, l, 0.3) && in(ts, s, 0.3);
}

bool touches(const flash& a, const flash& b) {
    return std::abs(a.at.x - b.at.x) <= (a.w + b.w) / 2 + board_pixel &&
           std::abs(a.at.y - b.at.y) <= (a.h + b.h) / 2 + board_pixel;
}

class BoardPictureSearch : public PadsFromImageRoad {
protected:
    fs::path gerber = fs::path(DOVA_SOURCE_DIR) / "tests/fixtures/gerber/boards/core/core.GTP";

    // 1 x 1.5 inches from the origin, no border: pixel (c, r) is board
    // point (c, 900 - r) / 600.
    bool render(const fs::path& png, std::string& error) {
        platform::process_options options;
        options.capture_output = true;
        options.time_limit = std::chrono::minutes(2);
        const auto r = platform::run_program("gerbv",
                                             {"-x", "png", "-D", "600", "-B", "0", "-O", "0x0", "-W", "1x1.5", "-b",
                                              "#FFFFFF", "-f", "#B84828", "-o", png.string(), gerber.string()},
                                             options);
        error = r.output;
        return r.started && r.exit_code == 0 && fs::exists(png);
    }
    int32_t first_layer_objects() { return core()._getLayerObjN(work, 0); }
    void search_from_template() {
        std::array<int32_t, 7> counts{};
        int32_t code = 0;
        const double around[] = {template_flash.x - 0.03, template_flash.y - 0.02, template_flash.x + 0.03,
                                 template_flash.y + 0.02};
        core()._EDIT_sellectObjectRect(0, work, 0, around, int32_t((1u << 16) | (1u << 17) | (1u << 18)),
                                       counts.data(), &code);
        click(*window(), CDialog_GetPadsFromImage::id_search);
    }
};

TEST_F(BoardPictureSearch, EveryFlashOfTheTemplatesBandsIsFoundOnceWithItsTurn) {
    const fs::path png = folder.path() / "core_gtp.png";
    std::string error;
    ASSERT_TRUE(render(png, error)) << error;
    settings.img_dpi = board_dpi;
    files.answers.push_back(QString::fromStdString(png.string()));
    commands.DoCommand(picture_command);
    QCoreApplication::processEvents();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(window()->state().picture.image);
    ASSERT_EQ(window()->state().picture.image->width, 600);
    core()._moveLPtoMiddle(work, 0.0, 0.0, 1.0, 1.5);
    tools.RedrawBoard();
    click_board(template_flash, Qt::ControlModifier);

    click(*window(), CDialog_GetPadsFromImage::id_rect);
    tools.image_pad.width = template_w;
    tools.image_pad.height = template_h;
    tools.image_pad.angle = 0.0;
    window()->LeftButtonUp({}, template_flash, false, false);
    tools.SelectDefaultTool();
    ASSERT_EQ(first_layer_objects(), 1);
    search_from_template();

    // What the file says is to be found.
    const std::vector<flash> flashes = read_flashes(gerber);
    ASSERT_EQ(flashes.size(), 90u);
    std::vector<flash> expected;
    for (const flash& f : flashes) {
        if (!within_round_three(f)) continue;
        if (std::abs(f.at.x - template_flash.x) < 1e-6 && std::abs(f.at.y - template_flash.y) < 1e-6) continue;
        bool alone = true;
        for (const flash& g : flashes) alone = alone && (&g == &f || !touches(f, g));
        if (alone) expected.push_back(f);
    }
    ASSERT_GT(expected.size(), 20u);

    const similar_search& s = window()->last_search();
    EXPECT_EQ(s.template_regions, 1);
    ASSERT_EQ(s.found(), int(expected.size()));
    for (const flash& f : expected) {
        int hits = 0;
        for (std::size_t i = 3; i < s.places.size(); i += 3) {
            if (std::abs(s.places[i] - f.at.x) > board_pixel || std::abs(s.places[i + 1] - f.at.y) > board_pixel)
                continue;
            ++hits;
            const double a = s.places[i + 2];
            const bool turned = (f.w > f.h) != (template_w > template_h);
            const double off = std::abs(std::remainder(a, 180.0));
            EXPECT_NEAR(off, turned ? 90.0 : 0.0, 0.5) << f.at.x << ", " << f.at.y << ": " << a;
        }
        EXPECT_EQ(hits, 1) << "the flash at " << f.at.x << ", " << f.at.y;
    }
    EXPECT_EQ(first_layer_objects(), 1 + int(expected.size()));
    shot("search_similar");

    // Again: every place is covered, nothing is copied twice.
    search_from_template();
    EXPECT_EQ(window()->last_search().found(), 0);
    EXPECT_EQ(first_layer_objects(), 1 + int(expected.size()));
}

}  // namespace
}  // namespace dova::test
