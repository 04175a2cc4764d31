#pragma once

#include <QImage>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text table of the program's pictograms. Lines (blank ones and those
// starting with '#' are skipped):
//
//   colour <name> <r> <g> <b>
//   letter <c> <x y ...> [| <x y ...>]...   strokes on x 0 to 3, y 0 to 5 (down)
//   picture <file name> <toolbar|panel|icon|part> [pressed]
//     pen <colour|none> [width [round]]  line colour, width and ends of
//                                  what follows (square ends unless round)
//     fill <colour|none>           inside colour of closed shapes
//     line <x y> <x y> ...         a polyline
//     polygon <x y> <x y> ...      a closed, filled polyline
//     rect <x> <y> <w> <h>         its outline covers w + 1 × h + 1 pixels
//     roundrect <x> <y> <w> <h> <r>      corners rounded with radius r
//     circle <cx> <cy> <r>
//     arc <cx> <cy> <r> <start> <span>   degrees, counter-clockwise
//     pie <cx> <cy> <r> <start> <span>   a filled sector
//     dot <x> <y>                  one grid cell in the pen colour
//     dots <x> <y> <dx> <dy> <nx> <ny>   nx × ny dots dx, dy apart
//     text <x> <y> <scale> <letters>   letters (4 × 6 cells at scale 1, 5
//                                  cells apart) from x, y at their top left
//     use <picture file name>      draws that picture's shapes here
//   end
//
// Coordinates are on a 20 × 20 grid; grid cell (x, y) is pixel (x, y) of a
// toolbar picture. "pressed" also writes "<name>_on.<ext>": the same shapes
// on the pressed-button tile. A "part" is written nowhere: other pictures
// use it.
namespace pictures {

enum class picture_kind { toolbar, panel, icon, part };

struct command {
    std::string verb;
    std::vector<std::string> words;  // after the verb
    int line = 0;
};

struct picture {
    std::string file_name;
    picture_kind kind = picture_kind::toolbar;
    bool pressed = false;
    std::vector<command> commands;
};

struct stroke_letter {
    std::vector<std::vector<QPointF>> strokes;
};

struct picture_table {
    std::map<std::string, QRgb> colours;
    std::map<char, stroke_letter> letters;
    std::map<std::string, picture> pictures;  // by file name
};

std::optional<picture_table> parse_picture_table(std::string_view text, std::string& error);

struct output {
    std::string file_name;
    const char* format;  // "BMP" or "PNG"
    bool pressed;
};
// The files one picture gives.
std::vector<output> outputs_of(const picture& p);

inline constexpr int grid_cells = 20;
inline constexpr int icon_pixels = 48;
// The background of toolbar pictures (transparent on the toolbar) and of
// panel pictures (replaced by the window colour when loaded).
inline constexpr QRgb toolbar_background = 0xFFFFFFFF;
inline constexpr QRgb panel_background = 0xFFF0F0F0;

// Draws a picture; the table was checked by parse_picture_table.
QImage render(const picture_table& table, const picture& p, bool pressed);

}  // namespace pictures
