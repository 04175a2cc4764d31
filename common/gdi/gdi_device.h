#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A drawing device as the device-context wrapper sees it: objects (pens,
// brushes, fonts, bitmaps) are created by the device, selected into it one
// per kind, and deleted. Handles are shared, so the device, the wrapper and
// the caller may all hold the same object; an object lives as long as the
// last of them holds it.
namespace M_USR_GDI_LIB {

enum class gdi_kind { pen, brush, font, bitmap, other };

class gdi_object {
public:
    virtual ~gdi_object() = default;
    virtual gdi_kind kind() const = 0;
};
using gdi_handle = std::shared_ptr<gdi_object>;

// Colours are 0x00BBGGRR.
struct pen_desc {
    int32_t style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    int32_t width = 0;  // [device pixels]; 0 and 1 draw one pixel wide
    uint32_t colour = 0;
};

struct brush_desc {
    uint32_t style = 0;  // 0 solid, 1 hollow, 2 hatched
    uint32_t colour = 0;
    uint32_t hatch = 0;
};

// An extended pen: style bits (line style, end cap, join, geometric), its
// width and the brush it strokes with; user dash lengths when the style asks.
struct ext_pen_desc {
    uint32_t style = 0;
    uint32_t width = 0;
    brush_desc brush{};
    std::vector<uint32_t> dashes;
};

// The fourteen values of a font request. height < 0 asks for that character
// height in pixels, > 0 for that cell height; escapement in tenths of a
// degree, counter-clockwise.
struct font_desc {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;
    std::u16string face;
};

class gdi_device {
public:
    virtual ~gdi_device() = default;

    // Each gives null when the object cannot be made.
    virtual gdi_handle create_pen(const pen_desc& pen) = 0;
    virtual gdi_handle create_ext_pen(const ext_pen_desc& pen) = 0;
    virtual gdi_handle create_brush(const brush_desc& brush) = 0;
    virtual gdi_handle create_font(const font_desc& font) = 0;
    // The stock object of the index, or null for an index the device lacks.
    virtual gdi_handle stock_object(int index) = 0;
    // Selects the object and gives the one of the same kind it replaced;
    // null when it refuses the object (one made by another device). A
    // device holds an object of each kind from the start.
    virtual gdi_handle select(const gdi_handle& object) = 0;
    // Releases an object its creator is done with; it is selected nowhere.
    virtual void delete_object(const gdi_handle& object) = 0;
};

}  // namespace M_USR_GDI_LIB
