/*
 * Turns a step header into datum, origin and step-repeat values, and those into the flat records
 * the host takes. Parsing goes line by line: each line sets at most one value, either on the entry
 * itself or on a repeat that is gathered until its closing line. The records borrow their strings,
 * so the entry has to stay alive and unchanged while the host uses them.
 */
#include "odb_step.h"

#include <array>
#include <string_view>

#include "odb_number.h"
#include "odb_units.h"

namespace dova::odb {
namespace {

enum class header_key { x_datum, y_datum, x_origin, y_origin, name, dx, dy, nx, ny, angle, x, y, mirror };

// Searched in this order, the first found in a line counting: "DX=" and
// "NX=" come before "X=", which they contain. " NAME=" needs its blank, so
// that keys ending in NAME= do not count.
constexpr std::array<std::pair<std::string_view, header_key>, 13> header_keys{{
    {"X_DATUM=", header_key::x_datum},
    {"Y_DATUM=", header_key::y_datum},
    {"X_ORIGIN=", header_key::x_origin},
    {"Y_ORIGIN=", header_key::y_origin},
    {" NAME=", header_key::name},
    {"DX=", header_key::dx},
    {"DY=", header_key::dy},
    {"NX=", header_key::nx},
    {"NY=", header_key::ny},
    {"ANGLE=", header_key::angle},
    {"X=", header_key::x},
    {"Y=", header_key::y},
    {"MIRROR=", header_key::mirror},
}};

// "UNITS=..." at the start of the line (after blanks): the value, else nothing.
bool units_value(std::string_view line, std::string_view& value) {
    // Only blanks are skipped here; a line indented by a tab is not taken as a units line.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos || line.substr(start, 6) != "UNITS=") return false;
    value = line.substr(start + 6);
    return true;
}

}  // namespace

void parse_step_header(const std::filesystem::path& path, odb_step_entry& entry) {
    odb_line_reader lines(path);
    parse_step_header(lines, entry);
}

void parse_step_header(odb_line_reader& lines, odb_step_entry& entry) {
    // Applies to the lines after a UNITS= line; values read before the first one are taken as
    // inches.
    double factor = 1.0;
    // The repeat being gathered. A key written twice before its MIRROR= line keeps the later
    // value.
    odb_step_repeat current;
    std::string_view line;
    while (lines.next(line)) {
        std::string_view units;
        if (units_value(line, units)) {
            factor = units_factor(units, factor);
            continue;
        }
        for (const auto& [key, which] : header_keys) {
            // The key may stand anywhere in the line, and its value is all that follows it.
            const std::size_t at = line.find(key);
            if (at == std::string_view::npos) continue;
            const std::string_view rest = line.substr(at + key.size());
            switch (which) {
            case header_key::x_datum: entry.x_datum = leading_double(rest) * factor; break;
            case header_key::y_datum: entry.y_datum = leading_double(rest) * factor; break;
            case header_key::x_origin: entry.x_origin = leading_double(rest) * factor; break;
            case header_key::y_origin: entry.y_origin = leading_double(rest) * factor; break;
            case header_key::name: current.name = std::string(rest) + '\n'; break;
            case header_key::dx:
                // The whole number is cut from the text before scaling, the pitch is scaled: with
                // a factor of 0.5, "DX=2.75" gives dx 2 and pitch_x 1.375.
                current.dx = leading_int(rest);
                current.pitch_x = leading_double(rest) * factor;
                break;
            case header_key::dy:
                current.dy = leading_int(rest);
                current.pitch_y = leading_double(rest) * factor;
                break;
            case header_key::nx: current.nx = leading_int(rest); break;
            case header_key::ny: current.ny = leading_int(rest); break;
            case header_key::angle: current.angle = std::string(rest); break;
            case header_key::x: current.x = leading_double(rest) * factor; break;
            case header_key::y: current.y = leading_double(rest) * factor; break;
            case header_key::mirror:
                current.mirror = std::string(rest);
                entry.step_repeats.push_back(std::move(current));
                // Starts the next repeat from defaults, so a key left out of its block doesn't
                // inherit the previous block's value.
                current = {};
                break;
            }
            // The breaks above leave only the switch; this one ends the key search, so that "DX="
            // isn't matched again as "X=".
            break;
        }
    }
}

reader_step_record make_step_record(const std::string& step_name, const odb_step_entry& entry) {
    return {step_name.c_str(), entry.x_datum, entry.y_datum, entry.x_origin, entry.y_origin};
}

reader_repeat_record make_repeat_record(const odb_step_entry& parent, const odb_step_repeat& repeat) {
    reader_repeat_record r;
    // Both names are borrowed. If repeat is an element of parent.step_repeats, growing that vector
    // can leave child_name dangling.
    r.parent_name = parent.name.c_str();
    r.child_name = repeat.name.c_str();
    r.x = repeat.x;
    r.y = repeat.y;
    r.dx = repeat.dx;
    r.dy = repeat.dy;
    r.nx = repeat.nx;
    r.ny = repeat.ny;
    // The angle goes out twice: "22.5" gives 22 here and 22.5 in turn.
    r.angle = leading_int(repeat.angle);
    // Upper-case "YES" anywhere in the text counts; other text, or none, means not mirrored.
    r.mirror = repeat.mirror.find("YES") != std::string::npos ? 1 : 0;
    r.pitch_x = repeat.pitch_x;
    r.pitch_y = repeat.pitch_y;
    r.turn = leading_double(repeat.angle);
    return r;
}

}  // namespace dova::odb
