#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The standard pad shapes offered by the pad editor: their pictures,
// descriptions and parameter letters come from the shape file, their order
// from the user's order file. The geometry a shape makes on the board is
// computed by kind (shape_outlines.h); the kind is the shape's position in
// the shape file.

struct StandardShapeLabel {
    char letter = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct StandardShape {
    int32_t kind = 0;
    std::u16string flag_text;  // the description the pages show
    int32_t width = 0;         // picture canvas [px], at least 30
    int32_t height = 0;
    // Each list is a polyline x0, y0, x1, y1, ... in picture units, or an
    // arc: nine values, -1 then the ellipse box (left, top, right, bottom)
    // and points on the start and end rays.
    std::vector<std::vector<int32_t>> outline;
    std::vector<StandardShapeLabel> labels;
    std::vector<std::vector<int32_t>> markings;

    bool has_label(char letter) const;
};

inline constexpr int32_t shape_canvas_min = 30;  // [px]
inline constexpr int32_t shape_arc_values = 9;

// The integer list of a shape entry: the leading integer, then one more for
// every comma that is not the first character (the integer after it, 0
// when none starts there).
std::vector<int32_t> ParseShapeValues(std::string_view text);

// The shapes of a shape file's text, in file order ("shape1" first, kind
// 0), up to the first section without a "name".
std::vector<StandardShape> ReadShapeFile(std::string_view text);

// The order list of an order file's bytes: the first 100 little-endian
// int32 values, zero and negative values and repeats dropped.
std::vector<int32_t> ReadShapeOrder(std::string_view bytes);

// Positions of the user-ordered list: the ordered positions below the
// shape count, then every other position from 1 on. Position 0 is never listed.
std::vector<int32_t> UserShapeOrder(const std::vector<int32_t>& order, int32_t shape_count);

// The loaded table: entries in the user's order and all entries by position.
struct StandardShapeTable {
    std::vector<StandardShape> entries;
    std::vector<StandardShape> by_position;

    // Reads both files once: a table that holds entries stays as it is.
    // Neither file is ever written.
    void Load(const std::filesystem::path& shape_file, const std::filesystem::path& order_file);
    bool empty() const { return entries.empty(); }
};

// The first row whose kind is kind, else the first rectangle (kind 2);
// -1 when neither is there.
int32_t FindStandardShapeRow(const StandardShapeTable& table, int32_t kind);

inline constexpr int32_t standard_shape_rectangle = 2;
