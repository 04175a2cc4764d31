// Compares the board the program showed with gerbv's picture of the same
// files. Reads the view report the program wrote under DOVA_VIEW_REPORT (its
// line with the grab gives the board window, the background and the layers),
// renders each visible file alone with gerbv at that window, and checks the
// grab: its ink is gerbv's union but for at most 2 % of the compared pixels
// (edges left out), where one file alone has ink at least 95 % of the grab's
// pixels show that layer's colour, and the ink spans at least 90 % of the
// view's width or height, centred within 5 %. With --type-colours each
// layer's colour must also be the colour of the layer-type row its file name
// (a drill file: "DRL") names. Saves gerbv's union and the difference
// beside the grab. Exit 0 when every check holds.
//
// Usage: board_compare [--type-colours] <report> <picture prefix> <files...>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "image_compare.h"

namespace fs = std::filesystem;
using dova::test::ink_mask;

namespace {

constexpr double max_differing_share = 0.02;  // of the compared pixels
constexpr double min_own_colour_share = 0.95;
constexpr double min_span_share = 0.90;  // of the view's width or height
constexpr double max_centre_offset = 0.05;
constexpr int32_t drill_layer_kind = 50;

struct shown_layer {
    QString name;
    int kind = 0;
    QRgb colour = 0;
    bool visible = false;
};

struct grab_line {
    QString picture;
    QSize visible;
    dova::test::render_window window;
    QRgb background = 0;
    std::vector<shown_layer> layers;
};

bool read_grab_line(const char* report, grab_line& out) {
    QFile f(QString::fromLocal8Bit(report));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return std::fprintf(stderr, "no report %s\n", report), false;
    for (const QByteArray& text : f.readAll().split('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(text).object();
        if (!line.contains(QStringLiteral("grab"))) continue;
        out.picture = line[QStringLiteral("grab")].toString();
        const QJsonArray v = line[QStringLiteral("visible")].toArray();
        out.visible = QSize(v[0].toInt(), v[1].toInt());
        const QJsonObject w = line[QStringLiteral("window")].toObject();
        out.window = {w[QStringLiteral("ppi")].toDouble(), w[QStringLiteral("x")].toDouble(),
                      w[QStringLiteral("y")].toDouble(), out.visible.width(), out.visible.height()};
        out.background = QColor(line[QStringLiteral("background")].toString()).rgb();
        for (const QJsonValue l : line[QStringLiteral("layers")].toArray()) {
            const QJsonObject o = l.toObject();
            out.layers.push_back({o[QStringLiteral("name")].toString(), o[QStringLiteral("kind")].toInt(),
                                  QColor(o[QStringLiteral("colour")].toString()).rgb(),
                                  o[QStringLiteral("visible")].toBool()});
        }
        if (out.window.dpi > 0 && !out.visible.isEmpty()) return true;
        return std::fprintf(stderr, "the grab's report line has no board window\n"), false;
    }
    return std::fprintf(stderr, "no paint of the report grabbed the view\n"), false;
}

// The layer a file was read into: boardcore names a layer after its file.
const shown_layer* layer_of(const grab_line& g, const fs::path& file) {
    const QString name = QString::fromStdString(file.filename().string());
    for (const shown_layer& l : g.layers)
        if (l.name == name || l.name.endsWith(QLatin1Char('/') + name)) return &l;
    for (const shown_layer& l : g.layers)
        if (l.name == QString::fromStdString(file.stem().string())) return &l;
    return nullptr;
}

// The colour of the built-in type row the file's name names; none when no
// row names it.
std::optional<QRgb> type_row_colour(const fs::path& file, const shown_layer& layer) {
    layer_type_table table;
    for (int n = 1; n <= layer_type_row_count; ++n) table.rows.push_back(builtin_layer_type(n));
    int32_t bgr = 0;
    if (RecognizeLayerType(table, layer.kind == drill_layer_kind ? std::string("DRL") : file.filename().string(), &bgr,
                           nullptr) == 0)
        return std::nullopt;
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QImage mask_picture(const ink_mask& m) {
    QImage out(m.width, m.height, QImage::Format_RGB32);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) out.setPixel(x, y, m.at(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return out;
}

// Grey where both have ink, red where only the grab has, blue where only gerbv.
QImage difference_picture(const ink_mask& grab, const ink_mask& gerbv) {
    QImage out(grab.width, grab.height, QImage::Format_RGB32);
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            const bool a = grab.at(x, y), b = gerbv.at(x, y);
            out.setPixel(x, y, a && b ? qRgb(160, 160, 160) : a ? qRgb(230, 0, 0) : b ? qRgb(0, 0, 230) : qRgb(255, 255, 255));
        }
    return out;
}

struct check_count {
    int failed = 0;
    void expect(bool ok, const std::string& what) {
        std::printf("%s %s\n", ok ? "ok:  " : "FAIL:", what.c_str());
        if (!ok) ++failed;
    }
};

std::string percent(double share) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f %%", 100.0 * share);
    return s;
}

}  // namespace

// Needs no display: it reads pictures only.
int main(int argc, char** argv) {
    int a = 1;
    const bool type_colours = argc > 1 && std::string(argv[1]) == "--type-colours";
    if (type_colours) ++a;
    if (argc - a < 3) {
        std::fprintf(stderr, "usage: board_compare [--type-colours] <report> <picture prefix> <files...>\n");
        return 2;
    }
    grab_line g;
    if (!read_grab_line(argv[a], g)) return 1;
    const std::string prefix = argv[a + 1];
    const std::vector<fs::path> files(argv + a + 2, argv + argc);
    const QImage grab(g.picture);
    if (grab.size() != g.visible)
        return std::fprintf(stderr, "grab %s is not %dx%d\n", qPrintable(g.picture), g.visible.width(), g.visible.height()), 1;
    grab.save(QString::fromStdString(prefix + "_grab.png"));
    std::printf("window %.6f,%.6f in at %.3f ppi, view %dx%d\n", g.window.origin_x, g.window.origin_y, g.window.dpi,
                g.visible.width(), g.visible.height());

    check_count check;
    std::vector<ink_mask> masks;
    std::vector<const shown_layer*> layers;
    const fs::path folder = fs::path(prefix).parent_path();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const shown_layer* layer = layer_of(g, files[i]);
        check.expect(layer != nullptr, "a layer holds " + files[i].filename().string());
        if (layer == nullptr || !layer->visible) continue;
        if (const std::optional<QRgb> want = type_colours ? type_row_colour(files[i], *layer) : std::nullopt)
            check.expect((layer->colour & 0xFFFFFF) == (*want & 0xFFFFFF),
                         files[i].filename().string() + " has its type row's colour " +
                             QColor(*want).name().toStdString() + " (shown " + QColor(layer->colour).name().toStdString() + ")");
        const fs::path png = folder / ("gerbv_" + std::to_string(i) + ".png");
        std::string error;
        if (!dova::test::render_with_gerbv(files[i], g.window, png, &error))
            return std::fprintf(stderr, "%s\n", error.c_str()), 1;
        masks.push_back(dova::test::mask_of(QImage(QString::fromStdString(png.string())), qRgb(255, 255, 255)));
        layers.push_back(layer);
        fs::remove(png);
    }
    if (masks.empty()) return std::fprintf(stderr, "no visible file to compare\n"), 1;

    const int w = g.visible.width(), h = g.visible.height();
    ink_mask together{w, h, std::vector<bool>(std::size_t(w) * h, false)};
    for (const ink_mask& m : masks)
        for (std::size_t p = 0; p < together.ink.size(); ++p) together.ink[p] = together.ink[p] || m.ink[p];
    const ink_mask shown = dova::test::mask_of(grab, g.background);
    mask_picture(together).save(QString::fromStdString(prefix + "_gerbv.png"));
    difference_picture(shown, together).save(QString::fromStdString(prefix + "_difference.png"));

    const dova::test::image_difference d = dova::test::compare_masks(shown, together);
    const double differing = d.compared ? double(d.differing) / double(d.compared) : 1.0;
    check.expect(d.compared > 0 && differing <= max_differing_share,
                 "ink differs from gerbv's in " + percent(differing) + " of " + std::to_string(d.compared) +
                     " compared pixels (" + percent(d.share()) + " of the inked ones)");

    // Each file where it alone has ink shows its layer's colour; edges are
    // left out here too (every pixel of the 3 x 3 neighbourhood is the
    // file's ink and no other file's).
    const QImage rgb = grab.convertToFormat(QImage::Format_RGB32);
    const auto alone_around = [&](std::size_t i, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::size_t p = std::size_t(y + dy) * w + (x + dx);
                for (std::size_t k = 0; k < masks.size(); ++k)
                    if (masks[k].ink[p] != (k == i)) return false;
            }
        return true;
    };
    for (std::size_t i = 0; i < masks.size(); ++i) {
        long alone = 0, own = 0;
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                if (!alone_around(i, x, y)) continue;
                ++alone;
                if ((rgb.pixel(x, y) & 0xFFFFFF) == (layers[i]->colour & 0xFFFFFF)) ++own;
            }
        if (alone == 0) continue;
        const double share = double(own) / double(alone);
        check.expect(share >= min_own_colour_share, layers[i]->name.toStdString() + " shows its colour " +
                                                        QColor(layers[i]->colour).name().toStdString() + " on " +
                                                        percent(share) + " of its " + std::to_string(alone) + " own pixels");
    }

    // The board fills the view and sits in its middle.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (shown.at(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                                bottom = std::max(bottom, y);
    check.expect(right >= 0, "the view shows ink");
    if (right >= 0) {
        const double span_x = double(right - left + 1) / w, span_y = double(bottom - top + 1) / h;
        const double off_x = std::abs((left + right + 1) / 2.0 - w / 2.0) / w;
        const double off_y = std::abs((top + bottom + 1) / 2.0 - h / 2.0) / h;
        check.expect(span_x >= min_span_share || span_y >= min_span_share,
                     "ink spans " + percent(span_x) + " of the width, " + percent(span_y) + " of the height");
        check.expect(off_x <= max_centre_offset && off_y <= max_centre_offset,
                     "ink centred within " + percent(off_x) + " across, " + percent(off_y) + " down");
    }
    return check.failed == 0 ? 0 : 1;
}
