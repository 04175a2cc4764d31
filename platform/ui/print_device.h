#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/gdi/gdi_device.h"

class QString;
class QWidget;

namespace ui {

// What a printer reports of its page: the printable area and the dots per
// inch of each axis.
struct print_metrics {
    int32_t horz_res = 0;  // printable width [device pixels]
    int32_t vert_res = 0;  // printable height [device pixels]
    int32_t dpi_x = 0;
    int32_t dpi_y = 0;
};

struct print_point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const print_point&, const print_point&) = default;
};

struct print_size {
    int32_t width = 0;
    int32_t height = 0;
};

// A solid pen; widths 0 and 1 both draw one pixel. Colours are 0x00BBGGRR.
struct print_pen {
    uint32_t colour = 0;
    int32_t width = 1;
    friend bool operator==(const print_pen&, const print_pen&) = default;
};

// A printer as a print job draws on it: a document of pages, drawn in device
// pixels with the origin at the printable area's upper left, y down. The
// device keeps the current pen, brush (solid), text colour, background mode
// and font, as a printer's device context does; every figure is drawn with
// the pen and filled with the brush.
class print_device {
public:
    virtual ~print_device() = default;

    virtual print_metrics metrics() const = 0;

    // Each gives false when the printer refuses. A document holds its pages
    // between start_doc and end_doc; abort_doc gives up a started document,
    // so that nothing of it is printed.
    virtual bool start_doc(std::u16string_view name) = 0;
    virtual bool start_page() = 0;
    virtual bool end_page() = 0;
    virtual bool end_doc() = 0;
    virtual void abort_doc() = 0;

    virtual print_pen pen() const = 0;
    virtual void set_pen(const print_pen& pen) = 0;
    virtual uint32_t brush() const = 0;
    virtual void set_brush(uint32_t colour) = 0;
    virtual void set_text_colour(uint32_t colour) = 0;
    // Transparent text leaves the background behind it; opaque fills the
    // text's cell in white first.
    virtual bool set_transparent_text(bool transparent) = 0;  // gives the previous mode
    // Faces as the program names them ("Arial" and the Windows dialog faces
    // are drawn in their Linux stand-ins); escapement turns the text
    // counter-clockwise about its upper left corner.
    virtual void set_font(const M_USR_GDI_LIB::font_desc& font) = 0;
    virtual M_USR_GDI_LIB::font_desc font() const = 0;

    // The ellipse in the box from (l, t) to (r, b).
    virtual void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    // Filled by the even-odd rule.
    virtual void polygon(std::span<const print_point> points) = 0;
    // One line with (x, y) as its upper left corner before the turn.
    virtual void text(int32_t x, int32_t y, std::u16string_view text) = 0;
    // The unturned line's width and height in the current font.
    virtual print_size text_extent(std::u16string_view text) const = 0;
};

// Whether the system names a default printer.
bool has_default_printer();
// The system's default printer. Without one, the print dialog lets the user
// choose (a PDF file is one of its choices); null when it is cancelled.
std::unique_ptr<print_device> open_default_printer(QWidget* parent);
// The print dialog, always; null when it is cancelled.
std::unique_ptr<print_device> choose_printer(QWidget* parent);
// A PDF file of one page size [mm], its margins [mm] all round, at the
// resolution [dots per inch]. An aborted document leaves no file.
std::unique_ptr<print_device> open_pdf_printer(const QString& path, double page_width_mm, double page_height_mm,
                                               double margin_mm, int32_t dpi);

}  // namespace ui
