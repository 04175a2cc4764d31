#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of text as the drawing layer's path holds it, and the seam the
// outline code reaches the installed fonts through. No Qt here: the outline
// code is tested with paths written by hand.
namespace M_USR_GDI_LIB {

// Point types; the close bit is or'ed into a figure's last point.
inline constexpr uint8_t path_close_figure = 1;
inline constexpr uint8_t path_line_to = 2;
inline constexpr uint8_t path_bezier_to = 4;  // a cubic: three points of this type
inline constexpr uint8_t path_move_to = 6;

struct path_point {
    int32_t x = 0;
    int32_t y = 0;
};

// Points in path pixels. The first figure is the text's cell rectangle:
// (0, 0), (advance, 0), (advance, height), (0, height); after it, larger y
// is higher on the glyph (the glyph figures are mirrored about the cell's
// middle, the cell is not).
struct TextPath {
    std::vector<uint8_t> types;
    std::vector<path_point> points;

    uint32_t count() const { return static_cast<uint32_t>(points.size()); }
    void Free() {
        types.clear();
        points.clear();
    }
};

class text_path_maker {
public:
    virtual ~text_path_maker() = default;
    // Frees the path, then fills it with the text drawn in the face; whether
    // it has points. Safe to call from several threads at once.
    virtual bool Build(TextPath& path, std::u16string_view text, std::u16string_view face) const = 0;
    // The family names of the installed faces.
    virtual std::vector<std::u16string> FaceNames() const = 0;
};

}  // namespace M_USR_GDI_LIB
