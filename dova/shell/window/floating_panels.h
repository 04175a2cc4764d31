#pragma once

#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

// The lower-left panels that follow the main window when it moves: each
// keeps its size and sits 30 pixels above the main window's bottom edge,
// stacked upwards. Rectangles are frames, in screen pixels.

// The frame sizes of the panels that exist and are shown.
struct floating_panel_sizes {
    std::optional<QSize> goto_xy;
    std::optional<QSize> line_width;
    std::optional<QSize> add_text;
};

// The frame's top left corner of each of them.
struct floating_panel_places {
    std::optional<QPoint> goto_xy;
    std::optional<QPoint> line_width;
    std::optional<QPoint> add_text;
};

floating_panel_places FloatingPanelPlaces(const QRect& main_frame, const floating_panel_sizes& sizes);

// The panels as their makers register them with the main window; a panel
// not made yet, or gone, is null.
struct floating_panels {
    QPointer<QWidget> goto_xy;     // the go-to-XY panel
    QPointer<QWidget> line_width;  // the line-width and angle panel
    QPointer<QWidget> add_text;    // the add-text options
};

// Moves the shown panels to their places beside the main window's frame.
void PlaceFloatingPanels(const QWidget& main_window, const floating_panels& panels);
