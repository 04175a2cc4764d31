/*
 * Turns the text table of pictograms into checked data and draws pictures from it.
 * parse_picture_table reads line by line, testing each command as it arrives and the links between
 * pictures once the whole text is read. outputs_of then says which files a picture gives, and
 * render paints one of them through draw_commands. The drawing side looks up colours, letters and
 * numbers without testing them, so it depends on the parser's checks: a new command needs a branch
 * in both check_command and draw_commands.
 */
#include "picture_table.h"

#include <QPainter>
#include <QPainterPath>

#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

namespace pictures {
namespace {

constexpr QRgb default_tile = 0xFFC8E0F8;       // pressed button: light blue
constexpr QRgb default_tile_edge = 0xFF3070C0;  // and its frame
constexpr double letter_advance = 5.0;          // cells from one letter to the next
// The picture being checked has depth 0, so up to eight levels of "use" may lie below it; the
// ninth is refused.
constexpr int max_use_depth = 8;

// Splits on runs of white space, so no word is ever empty and a "text" command cannot contain a
// blank among its letters.
std::vector<std::string> split_words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The whole word must be a number: "12px" is refused because the parse stops before its end.
// from_chars ignores the locale, so the decimal sign is a point on any system.
std::optional<double> number(const std::string& word) {
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

bool all_numbers(const std::vector<std::string>& words, std::size_t from = 0) {
    for (std::size_t i = from; i < words.size(); ++i)
        if (!number(words[i])) return false;
    return true;
}

// Returns an empty string for a good command, else the reason. Colours and letters are looked up
// in the table as read so far, so their lines must stand above the picture that uses them.
std::string check_command(const picture_table& table, const command& c) {
    const auto& w = c.words;
    auto colour_known = [&](const std::string& name) { return name == "none" || table.colours.contains(name); };
    if (c.verb == "pen") {
        if (w.empty() || w.size() > 3 || !colour_known(w[0]) || (w.size() >= 2 && !number(w[1])) ||
            (w.size() == 3 && w[2] != "round"))
            return "pen needs a colour, an optional width and optional round ends";
    } else if (c.verb == "fill") {
        if (w.size() != 1 || !colour_known(w[0])) return "fill needs one colour";
    } else if (c.verb == "line" || c.verb == "polygon") {
        // At least four words and an even count, which means two or more whole points.
        if (w.size() < 4 || w.size() % 2 != 0 || !all_numbers(w)) return c.verb + " needs x y pairs";
    } else if (c.verb == "rect") {
        if (w.size() != 4 || !all_numbers(w)) return "rect needs x y w h";
    } else if (c.verb == "roundrect") {
        if (w.size() != 5 || !all_numbers(w)) return "roundrect needs x y w h r";
    } else if (c.verb == "dots") {
        if (w.size() != 6 || !all_numbers(w)) return "dots needs x y dx dy nx ny";
    } else if (c.verb == "circle") {
        if (w.size() != 3 || !all_numbers(w)) return "circle needs cx cy r";
    } else if (c.verb == "arc" || c.verb == "pie") {
        if (w.size() != 5 || !all_numbers(w)) return c.verb + " needs cx cy r start span";
    } else if (c.verb == "dot") {
        if (w.size() != 2 || !all_numbers(w)) return "dot needs x y";
    } else if (c.verb == "text") {
        // The count is tested first, since the words are then indexed directly.
        if (w.size() != 4 || !all_numbers({w[0], w[1], w[2]})) return "text needs x y scale letters";
        for (char ch : w[3])
            if (!table.letters.contains(ch)) return std::string("no letter ") + ch;
    } else if (c.verb == "use") {
        // Only the count is tested here. The named picture may come further down the table, so
        // check_uses looks it up at the end.
        if (w.size() != 1) return "use needs one picture";
    } else {
        return "unknown command " + c.verb;
    }
    return {};
}

// Reads from the third word on, after "letter" and its character. "letter i 1 2 1 5 | 1 0" gives a
// stroke from (1, 2) to (1, 5) and a one-point stroke at (1, 0).
std::optional<stroke_letter> parse_letter(const std::vector<std::string>& words) {
    stroke_letter letter;
    std::vector<QPointF> stroke;
    // A stroke of one point is a dot.
    auto close_stroke = [&] {
        if (!stroke.empty()) letter.strokes.push_back(stroke);
        stroke.clear();
    };
    for (std::size_t i = 2; i < words.size();) {
        if (words[i] == "|") {
            close_stroke();
            ++i;
            continue;
        }
        // An x with no word after it is refused; an x followed by a bar fails below, as the bar is
        // no number.
        if (i + 1 >= words.size()) return std::nullopt;
        const auto x = number(words[i]);
        const auto y = number(words[i + 1]);
        if (!x || !y) return std::nullopt;
        stroke.emplace_back(*x, *y);
        i += 2;
    }
    // The last stroke has no bar behind it, so it is closed here.
    close_stroke();
    if (letter.strokes.empty()) return std::nullopt;
    return letter;
}

// Every "use" names a picture, and no chain of them runs in a circle.
std::string check_uses(const picture_table& table, const picture& p, int depth) {
    // Tested before descending, which is what ends the recursion when pictures use each other in a
    // circle: such a chain never reaches a bottom and runs into the limit.
    if (depth > max_use_depth) return "use nests too deep at " + p.file_name;
    for (const command& c : p.commands) {
        if (c.verb != "use") continue;
        const auto used = table.pictures.find(c.words[0]);
        if (used == table.pictures.end()) return "line " + std::to_string(c.line) + ": no picture " + c.words[0];
        if (auto error = check_uses(table, used->second, depth + 1); !error.empty()) return error;
    }
    return {};
}

// The pen and brush in force while commands run. A picture starts with a black pen and no fill.
struct draw_state {
    QPen pen{Qt::black};
    QBrush brush{Qt::NoBrush};
};

// Throws for a name not in the table, so callers handle "none" before they come here.
QColor colour_of(const picture_table& table, const std::string& name) {
    return QColor::fromRgb(table.colours.at(name));
}

std::vector<QPointF> points_of(const std::vector<std::string>& words) {
    std::vector<QPointF> points;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) points.emplace_back(*number(words[i]), *number(words[i + 1]));
    return points;
}

// Runs the commands in order, so later shapes cover earlier ones. pen and fill only change the
// state; apply hands it to the painter just before a shape that needs it.
void draw_commands(const picture_table& table, const picture& p, QPainter& painter, draw_state& state) {
    auto apply = [&] {
        painter.setPen(state.pen);
        painter.setBrush(state.brush);
    };
    for (const command& c : p.commands) {
        const auto& w = c.words;
        auto n = [&](std::size_t i) { return *number(w[i]); };
        if (c.verb == "pen") {
            if (w[0] == "none") {
                state.pen = QPen(Qt::NoPen);
            } else {
                // The pen is built anew each time, so an omitted width means 1 and not the width
                // set before.
                state.pen = QPen(colour_of(table, w[0]), w.size() >= 2 ? n(1) : 1.0);
                const bool round = w.size() == 3;
                state.pen.setCapStyle(round ? Qt::RoundCap : Qt::SquareCap);
                state.pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
            }
        } else if (c.verb == "fill") {
            state.brush = w[0] == "none" ? QBrush(Qt::NoBrush) : QBrush(colour_of(table, w[0]));
        } else if (c.verb == "line") {
            apply();
            const auto points = points_of(w);
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        } else if (c.verb == "polygon") {
            apply();
            const auto points = points_of(w);
            painter.drawPolygon(points.data(), static_cast<int>(points.size()));
        } else if (c.verb == "rect") {
            apply();
            painter.drawRect(QRectF(n(0), n(1), n(2), n(3)));
        } else if (c.verb == "roundrect") {
            apply();
            painter.drawRoundedRect(QRectF(n(0), n(1), n(2), n(3)), n(4), n(4));
        } else if (c.verb == "dots") {
            // The counts lose their fractions, and zero or less draws nothing. "dots 2 2 3 3 2 2"
            // fills the cells (2, 2), (5, 2), (2, 5) and (5, 5).
            for (int j = 0; j < static_cast<int>(n(5)); ++j)
                for (int i = 0; i < static_cast<int>(n(4)); ++i)
                    painter.fillRect(QRectF(n(0) + i * n(2), n(1) + j * n(3), 1, 1), state.pen.color());
        } else if (c.verb == "circle") {
            apply();
            painter.drawEllipse(QPointF(n(0), n(1)), n(2), n(2));
        } else if (c.verb == "arc" || c.verb == "pie") {
            apply();
            // Qt wants the square around the circle and angles in sixteenths of a degree, so a
            // start of 90 becomes 1440.
            const QRectF box(n(0) - n(2), n(1) - n(2), 2 * n(2), 2 * n(2));
            const int start = static_cast<int>(std::lround(n(3) * 16));
            const int span = static_cast<int>(std::lround(n(4) * 16));
            if (c.verb == "arc")
                painter.drawArc(box, start, span);
            else
                painter.drawPie(box, start, span);
        } else if (c.verb == "dot") {
            painter.fillRect(QRectF(n(0), n(1), 1, 1), state.pen.color());
        } else if (c.verb == "text") {
            apply();
            const double scale = n(2);
            QPointF origin(n(0), n(1));
            for (char ch : w[3]) {
                for (const auto& stroke : table.letters.at(ch).strokes) {
                    std::vector<QPointF> points;
                    for (const QPointF& q : stroke) points.push_back(origin + q * scale);
                    // A one-point stroke fills one grid cell whatever the scale is.
                    if (points.size() == 1)
                        painter.fillRect(QRectF(points[0], QSizeF(1, 1)), state.pen.color());
                    else
                        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
                }
                // The step grows with the scale: text at x 2 with scale 0.5 puts its second letter
                // at 4.5.
                origin.rx() += letter_advance * scale;
            }
        } else if (c.verb == "use") {
            // The state is passed by reference, so a pen or fill set in the used picture stays in
            // force afterwards. The shapes keep their own coordinates; nothing is shifted.
            draw_commands(table, table.pictures.at(w[0]), painter, state);
        }
    }
}

}  // namespace

// While current is null, lines are colours, letters or picture heads; once it points to a picture,
// they are its commands until "end". The first bad line stops the parse, with its number in error.
std::optional<picture_table> parse_picture_table(std::string_view text, std::string& error) {
    picture_table table;
    picture* current = nullptr;
    int line_number = 0;
    std::istringstream in{std::string(text)};
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(line_number) + ": " + why;
        return std::nullopt;
    };
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto words = split_words(line);
        if (words.empty() || words[0].starts_with('#')) continue;
        const std::string& verb = words[0];
        if (current) {
            if (verb == "end") {
                current = nullptr;
                continue;
            }
            command c{verb, std::vector<std::string>(words.begin() + 1, words.end()), line_number};
            if (auto why = check_command(table, c); !why.empty()) return fail(why);
            current->commands.push_back(std::move(c));
        } else if (verb == "colour") {
            if (words.size() != 5 || !all_numbers(words, 2)) return fail("colour needs a name and r g b");
            // A repeated name replaces the earlier colour. Drawing looks colours up after the
            // whole table is read, so the last value holds for all pictures, even those above it.
            table.colours[words[1]] = qRgb(static_cast<int>(*number(words[2])), static_cast<int>(*number(words[3])),
                                           static_cast<int>(*number(words[4])));
        } else if (verb == "letter") {
            if (words.size() < 4 || words[1].size() != 1) return fail("letter needs a character and strokes");
            auto letter = parse_letter(words);
            if (!letter) return fail("letter strokes are x y pairs split by |");
            table.letters[words[1][0]] = std::move(*letter);
        } else if (verb == "picture") {
            if (words.size() < 3 || words.size() > 4) return fail("picture needs a file name and a kind");
            picture p;
            p.file_name = words[1];
            if (words[2] == "toolbar")
                p.kind = picture_kind::toolbar;
            else if (words[2] == "panel")
                p.kind = picture_kind::panel;
            else if (words[2] == "icon")
                p.kind = picture_kind::icon;
            else if (words[2] == "part")
                p.kind = picture_kind::part;
            else
                return fail("unknown kind " + words[2]);
            if (words.size() == 4) {
                if (words[3] != "pressed") return fail("unknown option " + words[3]);
                p.pressed = true;
            }
            if (table.pictures.contains(p.file_name)) return fail("picture named twice: " + p.file_name);
            // The pointer stays good while the commands are added, because a map does not move its
            // elements.
            current = &table.pictures.emplace(p.file_name, std::move(p)).first->second;
        } else {
            return fail("unknown line " + verb);
        }
    }
    if (current) return fail("picture " + current->file_name + " has no end");
    // Done last so that a picture may use one defined below it. The reason is passed on without
    // fail, which would put the table's last line number in front of it.
    for (const auto& [name, p] : table.pictures)
        if (auto why = check_uses(table, p, 0); !why.empty()) {
            error = why;
            return std::nullopt;
        }
    return table;
}

// A pressed "open.bmp" gives "open.bmp" and "open_on.bmp", both in the same format; a part gives
// an empty list.
std::vector<output> outputs_of(const picture& p) {
    if (p.kind == picture_kind::part) return {};
    const char* format = p.kind == picture_kind::icon ? "PNG" : "BMP";
    std::vector<output> outs{{p.file_name, format, false}};
    if (p.pressed) {
        const auto dot = p.file_name.rfind('.');
        outs.push_back({p.file_name.substr(0, dot) + "_on" + p.file_name.substr(dot), format, true});
    }
    return outs;
}

QImage render(const picture_table& table, const picture& p, bool pressed) {
    const bool icon = p.kind == picture_kind::icon;
    const int size = icon ? icon_pixels : grid_cells;
    QImage image(size, size, icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(icon ? QColor(Qt::transparent)
                    : QColor::fromRgb(p.kind == picture_kind::panel ? panel_background : toolbar_background));
    QPainter painter(&image);
    if (icon) {
        // Smooth edges on the large icon; grid cells become 2.4 pixels,
        // and coordinates name cell centres as on the small pictures.
        painter.setRenderHint(QPainter::Antialiasing);
        // The shift follows the scaling and so counts in grid cells: half a cell is 1.2 pixels of
        // the icon.
        painter.scale(static_cast<double>(icon_pixels) / grid_cells, static_cast<double>(icon_pixels) / grid_cells);
        painter.translate(0.5, 0.5);
    }
    // Painted before the commands, so the tile lies beneath the shapes. The table may set its two
    // colours by name, else the defaults above apply.
    if (pressed) {
        const auto tile = table.colours.find("pressed_tile");
        const auto edge = table.colours.find("pressed_edge");
        painter.setPen(QColor::fromRgb(edge != table.colours.end() ? edge->second : default_tile_edge));
        painter.setBrush(QColor::fromRgb(tile != table.colours.end() ? tile->second : default_tile));
        // With a one-pixel outline this covers pixels 1 to 18 both ways, leaving a margin of one
        // pixel on each side.
        painter.drawRect(QRectF(1, 1, grid_cells - 3, grid_cells - 3));
    }
    draw_state state;
    draw_commands(table, p, painter, state);
    // The painter has to let go of the image before it is handed out.
    painter.end();
    return image;
}

}  // namespace pictures
