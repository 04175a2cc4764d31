// Writes the standard shape file the program ships: sections shape1 (kind
// 0, never offered) to shape17, each shape's outline drawn from the same
// geometry the pad editor makes on the board, a frame, a width and height
// mark, and the letters of the parameters the kind reads.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/pads/shape_outlines.h"
#include "fs/fs.h"
#include "tools/edit_shapes.h"

namespace {

// Picture units: the shape's box spans x 30 .. 170 and y 52 .. 132 (y down),
// inside the part of the canvas a shape list shows.
constexpr double units_per_inch = 100.0;
constexpr double centre_x = 100.0;
constexpr double centre_y = 92.0;
constexpr double shape_w = 1.4;  // [inches]
constexpr double shape_h = 0.8;
constexpr int canvas_w = 200;
constexpr int canvas_h = 170;

struct kind_row {
    const char* name;
    const char* description;
    double p, q;      // [inches]
    const char* reads;  // parameter letters besides w and h
    double h = shape_h;  // [inches]; a dumbbell shows its discs only when lower
};

// Index = kind.
const kind_row kinds[] = {
    {"none", "No shape", 0, 0, ""},
    {"round", "Round: diameter the smaller of w and h", 0, 0, ""},
    {"rectangle", "Rectangle w by h", 0, 0, ""},
    {"oblong", "Oblong: round ends on the short sides", 0, 0, ""},
    {"chamfer", "Chamfered rectangle: corner cut x", 0.2, 0, "x"},
    {"rounded", "Rounded rectangle: corner radius x", 0.2, 0, "x"},
    {"taper", "Tapered end: length x, end width y", 0.4, 0.3, "xy"},
    {"rightround", "Right corners rounded: radius x", 0.3, 0, "x"},
    {"point", "Pointed end: point length x", 0.4, 0, "x"},
    {"vcut", "V-cut end: cut depth x", 0.3, 0, "x"},
    {"notch", "Square notch: depth x, width y", 0.4, 0.3, "xy"},
    {"slot", "Round-ended slot: depth x, width y", 0.6, 0.3, "xy"},
    {"vnotch", "V-notch: depth x, width y", 0.4, 0.4, "xy"},
    {"slotcut", "Round-ended slot, cut corners a, b", 0.6, 0.3, "xyab"},
    {"squareslot", "Square slot, cut corners a, b", 0.5, 0.3, "xyab"},
    {"tab", "Tab: length x, width y", 0.5, 0.3, "xy"},
    {"dumbbell", "Dumbbell: disc diameter x", 0.6, 0, "x", 0.4},
};

int ux(double x) { return static_cast<int>(std::lround(centre_x + x * units_per_inch)); }
int uy(double y) { return static_cast<int>(std::lround(centre_y - y * units_per_inch)); }

std::string list_text(const std::vector<int>& v) {
    std::string t;
    for (std::size_t i = 0; i < v.size(); ++i) t += (i ? "," : "") + std::to_string(v[i]);
    return t;
}

// The outline as picture lists: a round as one nine-value ellipse arc,
// everything else as a closed polyline of its outline points.
std::vector<std::vector<int>> outline_lists(int kind) {
    TmpEditObjSet owner;
    TmpEditEntry shape{};
    standard_shape_cuts cuts{{0.15, true}, {0.1, true}};
    if (MakeStandardShapeOutlineOfKind(kind, cuts, owner, shape, {0, 0}, shape_w, kinds[kind].h, 0, kinds[kind].p,
                                       kinds[kind].q) == 0)
        return {};
    if (shape.kind == host_kind_round) {
        const double r = shape.size / 2;
        return {{-1, ux(-r), uy(r), ux(r), uy(-r), ux(r), uy(0), ux(r), uy(0)}};
    }
    std::vector<geo_point> points;
    dova::tools::ShapeOutlinePoints(shape, points);
    std::vector<int> line;
    for (const geo_point& p : points) line.insert(line.end(), {ux(p.x), uy(p.y)});
    if (!points.empty()) line.insert(line.end(), {ux(points[0].x), uy(points[0].y)});
    return {line};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shape_file OUTPUT\n");
        return 2;
    }
    std::string text;
    const int left = ux(-shape_w / 2), right = ux(shape_w / 2), top = uy(shape_h / 2), bottom = uy(-shape_h / 2);
    for (int kind = 0; kind < static_cast<int>(std::size(kinds)); ++kind) {
        const kind_row& k = kinds[kind];
        text += "[shape" + std::to_string(kind + 1) + "]\r\n";
        text += std::string("name=") + k.name + "\r\nflgstr=" + k.description + "\r\n";
        text += "w=" + std::to_string(canvas_w) + "\r\nh=" + std::to_string(canvas_h) + "\r\n";
        int n = 1;
        auto entry = [&](const std::string& name, const std::string& value) {
            text += "l" + std::to_string(n) + "name=" + name + "\r\nl" + std::to_string(n) + "shape=" + value + "\r\n";
            ++n;
        };
        int line = 1;
        for (const std::vector<int>& l : outline_lists(kind)) entry("line" + std::to_string(line++), list_text(l));
        entry("flg", "");
        if (kind > 0) {
            // Width mark under the shape, height mark right of it.
            entry("line" + std::to_string(line++), list_text({left, bottom + 12, right, bottom + 12}));
            entry("line" + std::to_string(line++), list_text({right + 12, top, right + 12, bottom}));
            entry("w", list_text({static_cast<int>(centre_x) - 4, bottom + 14}));
            entry("h", list_text({right + 16, static_cast<int>(centre_y) - 6}));
            for (const char* c = k.reads; *c; ++c) {
                // x and y mark the right end, a and b the upper right corner.
                const int lx = *c == 'x' ? right - 20 : *c == 'y' ? right + 2 : *c == 'a' ? right - 40 : right + 2;
                const int ly = *c == 'x' ? top - 18 : *c == 'y' ? top + 8 : *c == 'a' ? top - 18 : top - 18;
                entry(std::string(1, *c), list_text({lx, ly}));
            }
        }
    }
    return dova::platform::save_file_atomically(argv[1], text) ? 0 : 1;
}
