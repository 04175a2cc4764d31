#include <algorithm>
#include <cmath>

#include "services/main_settings.h"
#include "tools/tool_manager.h"

// Turning a view point into the board point a tool works with, and board
// points back into screen pixels.
namespace dova::tools {

namespace {

// How near, in pixels, the cursor must come to a stored point to take it.
constexpr double snap_capture_px = 2.8;
// The finest step a point is rounded to [inches]; finer steps (a zero grid,
// a huge resolution) would round nothing and only cost precision.
constexpr double min_round_step = 1e-5;
// A point this near a stored one is that point [inches].
constexpr double known_point_in = 1e-6;

double usable_step(double step) { return step >= min_round_step ? step : min_round_step; }

// Rounds half away from zero to a multiple of step.
double round_to_step(double v, double step) {
    const double half = step / 2;
    return std::trunc((v >= 0 ? v + half : v - half) / step) * step;
}

bool near(geo_point a, geo_point b, double tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance;
}

}  // namespace

int32_t tool_manager::snap_pixels() const { return std::max(settings_.snap_pixs, 1); }
int32_t tool_manager::image_dpi() const { return std::max(settings_.img_dpi, 1); }

double tool_manager::pixel_length() const {
    void* const w = work();
    if (boardcore_._DtoL1) return boardcore_._DtoL1(w);
    const int32_t device[4] = {0, 0, 1, 0};
    geo_point board[2];
    boardcore_._DPtoLPex(w, device, board, 2);
    return std::hypot(board[1].x - board[0].x, board[1].y - board[0].y);
}

// The view's own conversions, without the bottom-side mirror.
namespace {

geo_point device_to_board(const BoardcoreExportTable& bc, void* w, device_point d) {
    const int32_t in[2] = {d.x, d.y};
    geo_point out;
    bc._DPtoLPex(w, in, &out, 1);
    return out;
}

device_point board_to_device(const BoardcoreExportTable& bc, void* w, geo_point b) {
    int32_t out[2] = {0, 0};
    bc._LPtoDPex(w, &b, out, 1);  // takes its input as scratch
    return {out[0], out[1]};
}

}  // namespace

device_point tool_manager::to_device(geo_point board) const {
    device_point d = board_to_device(boardcore_, work(), board);
    if (host_->BottomSideView()) d.x = host_->ViewSize().width - d.x;
    return d;
}

std::vector<device_point> tool_manager::to_device(std::span<const geo_point> board) const {
    std::vector<device_point> out;
    if (board.empty()) return out;
    std::vector<geo_point> scratch(board.begin(), board.end());
    std::vector<int32_t> xy(2 * scratch.size());
    boardcore_._LPtoDPex(work(), scratch.data(), xy.data(), static_cast<int32_t>(scratch.size()));
    const bool mirrored = host_->BottomSideView();
    const int32_t width = host_->ViewSize().width;
    out.reserve(scratch.size());
    for (std::size_t i = 0; i < scratch.size(); ++i)
        out.push_back({mirrored ? width - xy[2 * i] : xy[2 * i], xy[2 * i + 1]});
    return out;
}

geo_point tool_manager::to_board(device_point device) const {
    if (host_->BottomSideView()) device.x = host_->ViewSize().width - device.x;
    return device_to_board(boardcore_, work(), device);
}

bool tool_manager::IsKnownSnapPoint(geo_point p) const {
    if (near(p, last_snap_point, known_point_in)) return true;
    return std::any_of(snap_points.begin(), snap_points.end(), [&](geo_point s) { return near(p, s, known_point_in); });
}

void tool_manager::SnapMousePoint(int32_t x, int32_t y, device_point& device, geo_point& board) const {
    void* const w = work();
    const view_size view = host_->ViewSize();
    const bool mirrored = host_->BottomSideView();
    // Everything below works in the view's own (unmirrored) pixels.
    device = {mirrored ? view.width - x : x, y};

    if (host_->ImageModeShown()) {
        const double step = usable_step(0.5 / image_dpi());
        const geo_point raw = device_to_board(boardcore_, w, device);
        board = {round_to_step(raw.x, step), round_to_step(raw.y, step)};
        device = board_to_device(boardcore_, w, board);
    } else {
        const double tolerance = snap_capture_px * pixel_length();
        board = device_to_board(boardcore_, w, device);
        const auto stored = std::find_if(snap_points.begin(), snap_points.end(),
                                         [&](geo_point p) { return near(board, p, tolerance); });
        if (near(board, last_snap_point, tolerance)) {
            board = last_snap_point;
            device = board_to_device(boardcore_, w, board);
        } else if (stored != snap_points.end()) {
            board = *stored;
            device = board_to_device(boardcore_, w, board);
        } else if (grid_snap) {
            const geo_point candidate{round_to_step(board.x, usable_step(grid_step_x)),
                                      round_to_step(board.y, usable_step(grid_step_y))};
            // A grid point off the view would throw the cursor out of it.
            const device_point d = board_to_device(boardcore_, w, candidate);
            if (d.x > 0 && d.x < view.width && d.y > 0 && d.y < view.height) {
                board = candidate;
                device = d;
            }
        }
        // Unsnapped, the event keeps its own pixel: a round trip through the
        // board point truncates and can land one pixel short.
    }
    if (mirrored) device.x = view.width - device.x;
}

}  // namespace dova::tools
