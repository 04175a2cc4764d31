// The CAM file on the shipped template drawn by a reader of its records,
// written here from the format's description, laid over the board: LINEs
// stroked with round ends at their aperture's width, POLYGONs filled, PADS
// as discs of their aperture; a composite's CLEAR layer drawn as
// background over its DARK one.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board_pictures.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// File units per inch: 1 / 12,700,000 inch.
constexpr double cam_per_inch = 12.7e6;

struct cam_record {
    enum kind_t { line, polygon, pad } kind;
    int layer = 0;
    double diameter = 0;  // [in]: the aperture's, for lines and pads
    std::vector<geo_point> points;
};

struct cam_drawing {
    std::vector<std::string> layers;  // by CAM layer number
    std::map<int, int> clear_over;    // a composite's CLEAR layer -> its DARK one
    std::vector<cam_record> records;
    std::string error;
};

// Reads the layer list, the composites, the aperture list (an APERID is
// the 0-based position of its line there), the graphics and the pads.
cam_drawing read_cam(const std::string& text) {
    static const std::regex layer_line(R"((\d+) (\S+) 4  \d+  \d+ 0 0 0 0)");
    static const std::regex composite_line(R"( (\d+) DARK   (\d+) CLEAR  )");
    static const std::regex aperture_line(R"((\d+)  Round d:(-?\d+))");
    cam_drawing out;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    std::vector<double> apertures;
    int layer = -1, aperid = -1;
    const auto aperture = [&](int id) { return id >= 0 && static_cast<size_t>(id) < apertures.size() ? apertures[id] : -1.0; };
    std::smatch m;
    for (size_t i = 0; i < lines.size() && out.error.empty(); ++i) {
        const std::string& l = lines[i];
        std::istringstream words(l);
        std::string word;
        words >> word;
        if (std::regex_match(l, m, layer_line)) {
            const size_t k = std::stoul(m[1]);
            if (out.layers.size() <= k) out.layers.resize(k + 1);
            out.layers[k] = m[2];
        } else if (std::regex_match(l, m, composite_line)) {
            out.clear_over[std::stoi(m[2])] = std::stoi(m[1]);
        } else if (word == "*APERTURES2") {
            size_t n = 0;
            words >> n;
            for (size_t k = 0; k < n; ++k)
                if (i + 1 + k >= lines.size() || !std::regex_match(lines[i + 1 + k], m, aperture_line))
                    out.error = "aperture line " + std::to_string(k);
                else
                    apertures.push_back(std::stod(m[2]) / cam_per_inch);
            i += n;
        } else if (word == "LAYER") {
            words >> layer;
        } else if (word == "APERID") {
            words >> aperid;
        } else if (word == "LINE" || word == "POLYGON") {
            // n, then n point pairs and a closing 0, over as many lines as they take.
            std::istringstream rest(l.substr(word.size()));
            long n = -1;
            rest >> n;
            std::vector<long> numbers;
            for (long v; numbers.size() < static_cast<size_t>(2 * n + 1);) {
                if (rest >> v) {
                    numbers.push_back(v);
                } else if (++i < lines.size()) {
                    rest = std::istringstream(lines[i]);
                } else {
                    break;
                }
            }
            if (n < 2 || numbers.size() != static_cast<size_t>(2 * n + 1) || numbers.back() != 0) {
                out.error = "record " + word + " at line " + std::to_string(i + 1);
                break;
            }
            cam_record r{word == "LINE" ? cam_record::line : cam_record::polygon, layer,
                         word == "LINE" ? aperture(aperid) : 0.0, {}};
            for (long k = 0; k < n; ++k) r.points.push_back({numbers[2 * k] / cam_per_inch, numbers[2 * k + 1] / cam_per_inch});
            if (r.kind == cam_record::line && r.diameter < 0) out.error = "LINE with an unknown APERID";
            out.records.push_back(std::move(r));
        } else if (word == "*PADS1") {
            size_t n = 0;
            words >> n;
            for (size_t k = 0; k < n && out.error.empty(); ++k) {
                long x = 0, y = 0, zero1 = -1, zero2 = -1;
                int pad_layer = -1, id = -1;
                std::istringstream row(i + 1 + k < lines.size() ? lines[i + 1 + k] : "");
                if (!(row >> x >> y >> pad_layer >> id >> zero1 >> zero2) || aperture(id) < 0)
                    out.error = "pad row " + std::to_string(k);
                else
                    out.records.push_back({cam_record::pad, pad_layer, aperture(id), {{x / cam_per_inch, y / cam_per_inch}}});
            }
            i += n;
        }
    }
    return out;
}

// The drawing over the window: white ink on black, CAM layer after CAM
// layer, a CLEAR layer of a composite painting black.
QImage draw_cam(const cam_drawing& cam, const render_window& win) {
    QImage image(win.width_px, win.height_px, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    const auto at = [&](geo_point q) {
        return QPointF((q.x - win.origin_x) * win.dpi, win.height_px - (q.y - win.origin_y) * win.dpi);
    };
    for (int k = 0; k < static_cast<int>(cam.layers.size()); ++k) {
        const QColor ink = cam.clear_over.count(k) ? Qt::black : Qt::white;
        for (const cam_record& r : cam.records) {
            if (r.layer != k) continue;
            if (r.kind == cam_record::pad) {
                const double radius = r.diameter * win.dpi / 2;
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(at(r.points[0]), radius, radius);
                continue;
            }
            QPainterPath path(at(r.points[0]));
            for (size_t i = 1; i < r.points.size(); ++i) path.lineTo(at(r.points[i]));
            if (r.kind == cam_record::polygon) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawPath(path);
            } else {
                p.setPen(QPen(ink, r.diameter * win.dpi, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
        }
    }
    return image;
}

}  // namespace

TEST(CamOutput, RecordsDrawLikeTheBoard) {
    fixture_board board;
    pcb_work& w = *board;
    ASSERT_NE(w.draw_obj, nullptr) << "boardpaint not bound";
    // Each segment of the square pen's bend is a POLYGON of its own.
    add_square_pen_bend(*w.layer(board.copper));
    // Every layer is exported, the hidden one too: the board is drawn whole.
    show_only(w, {0, 1, board.copper, board.hidden});
    const render_window win = window_over(w.compute_extents(), canvas_px);
    const QImage ours = board_picture(w, win);

    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "board.cam";
    ASSERT_EQ(w.write_cam(file.c_str()), 1) << "the shipped template beside the program";
    const cam_drawing cam = read_cam(dova::platform::read_file(file).value_or(""));
    ASSERT_EQ(cam.error, "");
    ASSERT_EQ(cam.layers.size(), 5u);
    EXPECT_EQ(cam.layers[3], "top_ng");
    EXPECT_EQ(cam.clear_over.at(3), 2);
    const QImage theirs = draw_cam(cam, win);
    save_screenshot(theirs, "cam_records.png");

    expect_ink_like_board(ours, mask_of(theirs, qRgb(0, 0, 0)), win);
    const QPoint second = pixel_of(win, fixture_places::square_pen_second);
    EXPECT_EQ(theirs.pixel(second) & 0xffffff, 0xffffffu) << "the second segment of the square pen's track is lost";
}
