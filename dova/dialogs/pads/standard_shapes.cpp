/*
 * Turns the text of a shape file and the bytes of an order file into the table of pad shapes the
 * dialogs list. StandardShapeTable::Load reads the order, then the shapes, and copies the shapes
 * into entries in the user's order, while by_position keeps the file's order. The parsers report
 * no errors: missing data becomes zeros, empty strings or a shorter list. A shape's kind is set
 * from its place in the file, so reordering the rows leaves it unchanged.
 */
#include "dialogs/pads/standard_shapes.h"

#include <algorithm>

#include "fs/fs.h"
#include "services/profile_file.h"
#include "text/text.h"

namespace {

// A value counts up to this many bytes, as the reading buffer holds.
constexpr std::size_t value_bytes = 1019;
constexpr std::size_t order_values = 100;

// The leading decimal integer (blanks and a sign allowed), 0 without
// digits; values beyond int32 saturate.
int32_t leading_int(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int64_t v = 0;
    // Clamping after each digit keeps v within int32, so v * 10 + 9 fits in 64 bits however long
    // the number is. The lowest result is therefore -2147483647.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -v : v);
}

// A missing key and an empty value both come back as an empty string, which is what ends the loops
// in ReadShapeFile.
std::string value(std::string_view text, const std::string& section, const std::string& key) {
    std::string v = dova::services::profile_value(text, section, key).value_or("");
    if (v.size() > value_bytes) v.resize(value_bytes);
    return v;
}

}  // namespace

bool StandardShape::has_label(char letter) const {
    return std::any_of(labels.begin(), labels.end(), [&](const StandardShapeLabel& l) { return l.letter == letter; });
}

std::vector<int32_t> ParseShapeValues(std::string_view text) {
    // leading_int stops at a comma, so each call yields one value: "10,20,,5" gives 10, 20, 0, 5.
    // Empty text still gives a single 0.
    std::vector<int32_t> values{leading_int(text)};
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == ',') values.push_back(leading_int(text.substr(i + 1)));
    return values;
}

std::vector<StandardShape> ReadShapeFile(std::string_view text) {
    std::vector<StandardShape> shapes;
    for (int n = 1;; ++n) {
        const std::string section = "shape" + std::to_string(n);
        if (value(text, section, "name").empty()) break;
        StandardShape s;
        s.kind = static_cast<int32_t>(shapes.size());
        s.flag_text = dova::platform::gbk_to_utf16(value(text, section, "flgstr"));
        s.width = std::max(leading_int(value(text, section, "w")), shape_canvas_min);
        s.height = std::max(leading_int(value(text, section, "h")), shape_canvas_min);
        bool second_group = false;
        for (int e = 1;; ++e) {
            const std::string entry = "l" + std::to_string(e);
            const std::string name = value(text, section, entry + "name");
            if (name.empty()) break;
            const std::string shape = value(text, section, entry + "shape");
            if (name == "flg") {
                // The flg entry only switches groups: lines before it go to the outline, lines
                // after it to the markings, and labels count only after it.
                second_group = true;
            } else if (name.starts_with("line")) {
                (second_group ? s.markings : s.outline).push_back(ParseShapeValues(shape));
            } else if (second_group && name.size() == 1) {
                const std::vector<int32_t> v = ParseShapeValues(shape);
                if (v.size() == 2) s.labels.push_back({name[0], v[0], v[1]});
            }
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

std::vector<int32_t> ReadShapeOrder(std::string_view bytes) {
    // A shorter file reads as if the missing bytes were zeros.
    std::string block(order_values * 4, '\0');
    bytes.copy(block.data(), std::min(bytes.size(), block.size()));
    std::vector<int32_t> order;
    for (std::size_t i = 0; i < order_values; ++i) {
        uint32_t u = 0;
        // Built from the highest byte down: the bytes 05 01 00 00 give 0x0105, which is 261.
        for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(block[i * 4 + b]);
        const auto v = static_cast<int32_t>(u);
        if (v > 0 && std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
    }
    return order;
}

std::vector<int32_t> UserShapeOrder(const std::vector<int32_t>& order, int32_t shape_count) {
    // With order {3, 7, 1} and 5 shapes, 7 is out of range, so 3 and 1 come first and 2 and 4
    // follow. The order must hold no negative values, as ReadShapeOrder ensures, because Load uses
    // the rows as indices.
    std::vector<int32_t> rows;
    for (const int32_t v : order)
        if (v < shape_count) rows.push_back(v);
    for (int32_t p = 1; p < shape_count; ++p)
        if (std::find(rows.begin(), rows.end(), p) == rows.end()) rows.push_back(p);
    return rows;
}

void StandardShapeTable::Load(const std::filesystem::path& shape_file, const std::filesystem::path& order_file) {
    // A load that gave no entries, for example because the shape file could not be read, is tried
    // again on the next call.
    if (!entries.empty()) return;
    const std::vector<int32_t> order =
        ReadShapeOrder(dova::platform::read_file_start(order_file, order_values * 4).value_or(""));
    by_position = ReadShapeFile(dova::platform::read_file(shape_file).value_or(""));
    entries.clear();
    for (const int32_t p : UserShapeOrder(order, static_cast<int32_t>(by_position.size())))
        entries.push_back(by_position[static_cast<std::size_t>(p)]);
}

int32_t FindStandardShapeRow(const StandardShapeTable& table, int32_t kind) {
    // The whole table is searched for the wanted kind before the rectangle is tried, so a
    // rectangle in an earlier row does not win over an exact match.
    for (const int32_t wanted : {kind, standard_shape_rectangle})
        for (std::size_t i = 0; i < table.entries.size(); ++i)
            if (table.entries[i].kind == wanted) return static_cast<int32_t>(i);
    return -1;
}
