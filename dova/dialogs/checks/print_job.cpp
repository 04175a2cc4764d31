#include "dialogs/checks/print_job.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "text/text.h"

using dova::tools::print_frame_point;

namespace {

constexpr uint32_t black = 0x000000;
constexpr uint32_t colour_mask = 0xFFFFFF;
// Dashes of the page frame: 3 pixels long, one every 8 [device pixels].
constexpr int32_t dash_length = 3;
constexpr int32_t dash_period = 8;
// The footer's top lies this far below the bottom margin [device pixels].
constexpr int32_t footer_gap = 5;
// Board texts are drawn at this share of their box's height, no smaller than
// the least height [device pixels].
constexpr double text_height_share = 0.8;
constexpr int32_t text_height_min = 10;
constexpr int32_t text_weight = 400;
// Angles closer to zero leave a text's offset unturned [degrees].
constexpr double angle_zero = 1e-5;
// Device coordinates are held within this, so that a wild board point cannot
// overflow a whole pixel [device pixels].
constexpr double device_limit = 1e9;

// One job's state, read by the callbacks, which boardcore calls without a
// context of their own.
struct print_context {
    ui::print_device* device = nullptr;
    bool rotate = false;
    bool colour_option = true;
    uint32_t colour = black;
    int32_t min_line_px = 1;
    double origin_x = 0, origin_y = 0;  // the board point at the lower left printable corner [inches]
    double scale_x = 0, scale_y = 0;    // [device pixels per board inch]
    double left = 0, top = 0, right = 0, bottom = 0;
    // The pen and brush the current layer's replaced; none outside a layer.
    std::optional<ui::print_pen> saved_pen;
    uint32_t saved_brush = 0;
    // Kept between outlines: large outlines come often.
    std::vector<ui::print_point> points;
};

print_context* current = nullptr;

int32_t whole(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -device_limit, device_limit));
}

struct device_xy {
    double x, y;
};

device_xy to_device(const print_context& c, double x, double y) {
    if (c.rotate) {
        const double turned = -x;
        x = y;
        y = turned;
    }
    return {c.left + (x - c.origin_x) * c.scale_x, c.bottom - (y - c.origin_y) * c.scale_y};
}

void release_layer(print_context& c) {
    if (!c.saved_pen) return;
    c.device->set_pen(*c.saved_pen);
    c.device->set_brush(c.saved_brush);
    c.saved_pen.reset();
}

void select_colour(print_context& c, uint32_t colour) {
    c.colour = colour & colour_mask;
    if (!c.saved_pen) {
        c.saved_pen = c.device->pen();
        c.saved_brush = c.device->brush();
    }
    c.device->set_pen({c.colour, 1});
    c.device->set_brush(c.colour);
    c.device->set_text_colour(c.colour);
}

void PrintSetLayerColor(int32_t colour, int32_t) {
    if (!current) return;
    select_colour(*current, current->colour_option ? static_cast<uint32_t>(colour) : black);
}

void PrintReleaseLayerColor() {
    if (current) release_layer(*current);
}

void PrintRoundFlash(double x, double y, double diameter) {
    if (!current) return;
    const print_context& c = *current;
    const device_xy centre = to_device(c, x, y);
    const double rx = std::max(1.0, diameter / 2 * c.scale_x);
    const double ry = std::max(1.0, diameter / 2 * c.scale_y);
    c.device->ellipse(whole(centre.x - rx), whole(centre.y - ry), whole(centre.x + rx), whole(centre.y + ry));
}

void PrintStroke(double x1, double y1, double x2, double y2, double width) {
    if (!current) return;
    const print_context& c = *current;
    double px = std::max(width * c.scale_x, 1.0);
    if (px < c.min_line_px) px = c.min_line_px;
    const ui::print_pen layer_pen = c.device->pen();
    c.device->set_pen({c.colour, whole(px)});
    const device_xy a = to_device(c, x1, y1);
    const device_xy b = to_device(c, x2, y2);
    c.device->line(whole(a.x), whole(a.y), whole(b.x), whole(b.y));
    c.device->set_pen(layer_pen);
}

void PrintFilledOutline(const geo_point* points, int32_t count) {
    if (!current || !points || count <= 0) return;
    print_context& c = *current;
    if (c.points.capacity() < static_cast<std::size_t>(count)) c.points.reserve(static_cast<std::size_t>(count) + 10);
    c.points.clear();
    for (int32_t i = 0; i < count; ++i) {
        const device_xy d = to_device(c, points[i].x, points[i].y);
        c.points.push_back({whole(d.x), whole(d.y)});
    }
    c.device->polygon(c.points);
}

void PrintBoardText(double x1, double y1, double x2, double y2, const char* text, double angle) {
    if (!current || !text) return;
    const print_context& c = *current;
    const bool was_transparent = c.device->set_transparent_text(true);
    // The printer's own font comes back afterwards, so that the footer does
    // not take the size of the board's last text.
    const M_USR_GDI_LIB::font_desc printer_font = c.device->font();
    const device_xy a = to_device(c, x1, y1);
    const device_xy b = to_device(c, x2, y2);
    // The rotated page turns the board a quarter clockwise: the box's height
    // then runs across the page and its texts turn with it.
    const double box_height = c.rotate ? std::fabs(a.x - b.x) : std::fabs(a.y - b.y);
    if (c.rotate) angle -= 90.0;
    M_USR_GDI_LIB::font_desc font;
    font.face = u"Arial";
    font.height = std::max(text_height_min, whole(whole(box_height) * text_height_share));
    font.weight = text_weight;
    font.escapement = static_cast<int32_t>(std::lround(angle * 10));
    c.device->set_font(font);
    const std::u16string line = dova::platform::gbk_to_utf16(text);
    const ui::print_size extent = c.device->text_extent(line);
    double dx = -(extent.width / 2);
    double dy = -(extent.height / 2);
    if (std::fabs(angle) > angle_zero) {
        const double r = angle * std::numbers::pi / 180.0;
        const double turned_x = std::cos(r) * dx + std::sin(r) * dy;
        dy = -std::sin(r) * dx + std::cos(r) * dy;
        dx = turned_x;
    }
    c.device->text(whole((a.x + b.x) / 2 + dx), whole((a.y + b.y) / 2 + dy), line);
    c.device->set_transparent_text(was_transparent);
    c.device->set_font(printer_font);
}

// The dashed frame of a page of several, along the printable rectangle.
void dash_edge(ui::print_device& d, int32_t from, int32_t to, int32_t at, bool across) {
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    for (int32_t s = low; s + dash_length + 1 < high; s += dash_period) {
        if (across)
            d.line(s, at, s + dash_length, at);
        else
            d.line(at, s, at, s + dash_length);
    }
}

void dashed_frame(ui::print_device& d, const print_context& c) {
    const int32_t l = whole(c.left), t = whole(c.top), r = whole(c.right), b = whole(c.bottom);
    d.set_pen({black, 1});
    dash_edge(d, l, r, t, true);
    dash_edge(d, t, b, l, false);
    dash_edge(d, l, r, b, true);
    dash_edge(d, t, b, r, false);
}

// Ends the job's state whatever way the job ends.
struct job_scope {
    print_context context;
    explicit job_scope(ui::print_device& device) {
        context.device = &device;
        current = &context;
    }
    ~job_scope() {
        release_layer(context);
        current = nullptr;
    }
};

}  // namespace

const print_callbacks& PrintCallbacks() {
    static const print_callbacks callbacks{PrintSetLayerColor, PrintRoundFlash,        PrintStroke,
                                           PrintFilledOutline, PrintReleaseLayerColor, PrintBoardText};
    return callbacks;
}

std::u16string PrintFooter(int32_t page, const print_job_request& request) {
    const std::string number = std::to_string(page);
    std::u16string footer(number.begin(), number.end());
    footer += u"  ";
    if (request.scale_in_footer && !request.scale.empty()) footer += u" ( 1:" + request.scale + u" )";
    return footer + request.note;
}

print_job_result PrintPages(ui::print_device& device, std::span<const print_frame_point> frames,
                            const print_job_request& r, const board_drawing_fn& draw_board) {
    constexpr std::size_t page_points = 8;
    if (frames.size() < page_points || !BoardHasExtent(r.board) || current != nullptr) return print_job_result::nothing;
    const ui::print_metrics m = device.metrics();
    const print_paper paper = PaperOf(m);
    if (!paper.valid()) return print_job_result::nothing;
    const double board_w = r.board.x2 - r.board.x1;
    const double board_h = r.board.y2 - r.board.y1;
    double w = 1.0;  // paper inches per board inch
    if (r.mode == page_fitted) {
        const print_paper area = PageArea(paper, r.margin, false);
        w = r.rotate ? std::min(area.width / board_h, area.height / board_w)
                     : std::min(area.width / board_w, area.height / board_h);
    } else if (r.mode == page_custom) {
        const double s = PrintNumber(r.scale);
        if (!(s >= print_scale_min)) return print_job_result::nothing;
        w = 1.0 / s;
    }
    const double mx = std::trunc(m.dpi_x * r.margin);
    const double my = std::trunc(m.dpi_y * r.margin);

    job_scope job(device);
    print_context& c = job.context;
    c.rotate = r.rotate;
    c.colour_option = r.colour;
    c.min_line_px = std::max(1, r.min_line_px);
    c.scale_x = m.dpi_x * w;
    c.scale_y = m.dpi_y * w;
    c.left = mx;
    c.top = my;
    c.right = m.horz_res - mx;
    c.bottom = m.vert_res - my;

    if (!device.start_doc(r.document)) return print_job_result::doc_refused;
    int32_t pages = 0;
    for (const print_frame_point& f : frames) pages += f.pen > 0 ? 1 : 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const print_frame_point& f = frames[i];
        if (f.pen <= 0) continue;
        c.origin_x = f.x;
        c.origin_y = f.y;
        if (r.rotate) {
            // The page's lower right corner, turned, is the turned page's
            // lower left; a page cut short keeps its own corner.
            const print_frame_point& corner = i + page_points - 1 < frames.size() ? frames[i + page_points - 1] : f;
            c.origin_x = corner.y;
            c.origin_y = -corner.x;
        }
        if (!device.start_page()) {
            device.abort_doc();
            return print_job_result::page_refused;
        }
        if (pages > 1) dashed_frame(device, c);
        if (draw_board) draw_board(PrintCallbacks());
        release_layer(c);
        // The footer is black in both colour modes.
        select_colour(c, black);
        device.text(whole(mx), whole(m.vert_res - my + footer_gap), PrintFooter(f.pen, r));
        release_layer(c);
        device.end_page();
    }
    device.end_doc();
    return print_job_result::printed;
}
