#include "shell/window/floating_panels.h"

namespace {

constexpr int left_inset = 40;   // [pixels] from the main window's left edge
constexpr int bottom_gap = 30;   // [pixels] above the edge or panel below
constexpr int stacked_gap = 60;  // [pixels] the line-width panel's distance from the used height

}  // namespace

floating_panel_places FloatingPanelPlaces(const QRect& main_frame, const floating_panel_sizes& sizes) {
    floating_panel_places out;
    const int left = main_frame.x();
    const int bottom = main_frame.y() + main_frame.height();  // the first row below the frame
    int used = 0;
    if (sizes.goto_xy) {
        out.goto_xy = QPoint(left + left_inset, bottom - sizes.goto_xy->height() - bottom_gap);
        used = sizes.goto_xy->height();
    }
    if (sizes.line_width) {
        out.line_width = QPoint(left + left_inset, bottom - used - sizes.line_width->height() - stacked_gap);
        used += sizes.line_width->height();
    }
    if (sizes.add_text) out.add_text = QPoint(left, bottom - used - sizes.add_text->height() - bottom_gap);
    return out;
}

void PlaceFloatingPanels(const QWidget& main_window, const floating_panels& panels) {
    const auto shown = [](const QPointer<QWidget>& w) -> std::optional<QSize> {
        if (w.isNull() || !w->isVisible()) return std::nullopt;
        return w->frameGeometry().size();
    };
    const floating_panel_places places =
        FloatingPanelPlaces(main_window.frameGeometry(), {shown(panels.goto_xy), shown(panels.line_width), shown(panels.add_text)});
    // move() places the frame's corner, which is what the places are.
    if (places.goto_xy) panels.goto_xy->move(*places.goto_xy);
    if (places.line_width) panels.line_width->move(*places.line_width);
    if (places.add_text) panels.add_text->move(*places.add_text);
}
