#pragma once

#include <string>
#include <vector>

#include "ui/print_device.h"

namespace ui {

// A printer that keeps what is asked of it, for tests: each call becomes an
// operation with the state it was drawn in. Text extents are fixed: every
// unit is half the font height wide, and a line is the font height high
// (10 pixels for the default font).
class recording_print_device final : public print_device {
public:
    enum class op_kind { start_doc, start_page, end_page, end_doc, abort_doc, ellipse, line, polygon, text };
    struct op {
        op_kind kind{};
        std::vector<print_point> points;  // ellipse: the box's corners; line: its ends; text: its corner
        print_pen pen;
        uint32_t brush = 0;
        uint32_t text_colour = 0;
        bool transparent = false;
        M_USR_GDI_LIB::font_desc font;
        std::u16string text;  // the document name of start_doc too
    };

    // 8 × 10.5 inches printable at 600 dots per inch unless told otherwise.
    explicit recording_print_device(print_metrics m = {4800, 6300, 600, 600}) : metrics_(m) {}

    // Scripted failures: the document refuses to start, or the page of this
    // number (from 1) does.
    bool fail_start_doc = false;
    int fail_page = 0;

    std::vector<op> ops;
    std::vector<const op*> of_kind(op_kind kind) const;

    print_metrics metrics() const override { return metrics_; }
    bool start_doc(std::u16string_view name) override;
    bool start_page() override;
    bool end_page() override;
    bool end_doc() override;
    void abort_doc() override;
    print_pen pen() const override { return pen_; }
    void set_pen(const print_pen& pen) override { pen_ = pen; }
    uint32_t brush() const override { return brush_; }
    void set_brush(uint32_t colour) override { brush_ = colour; }
    void set_text_colour(uint32_t colour) override { text_colour_ = colour; }
    bool set_transparent_text(bool transparent) override;
    void set_font(const M_USR_GDI_LIB::font_desc& font) override { font_ = font; }
    M_USR_GDI_LIB::font_desc font() const override { return font_; }
    void ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void polygon(std::span<const print_point> points) override;
    void text(int32_t x, int32_t y, std::u16string_view text) override;
    print_size text_extent(std::u16string_view text) const override;

private:
    op& add(op_kind kind, std::vector<print_point> points);

    print_metrics metrics_;
    int pages_ = 0;
    print_pen pen_{};
    uint32_t brush_ = 0xFFFFFF;
    uint32_t text_colour_ = 0;
    bool transparent_ = false;
    M_USR_GDI_LIB::font_desc font_{};
};

}  // namespace ui
