// Writes the reader's templates from the stroke font file:
//   glyph_templates_gen strokefont.so out/glyph_templates.cpp
// Every capital and digit of the font is drawn as the character search
// draws a silkscreen shape, with pens from thin to heavy for its height,
// and brought to the reader's grid.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/stroke_glyphs.h"
#include "glyph_grid.h"
#include "stroke_picture.h"

namespace {

using namespace glyphscan;
namespace sf = dova::strokefont;

constexpr char characters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The font's capital height [font units].
constexpr double cap_height = 29.0;
// Pen diameters as shares of the character height: silkscreen text is
// drawn 4 to 25 times as high as its line is wide.
constexpr double pen_shares[] = {0.04, 0.07, 0.1, 0.13, 0.17, 0.21, 0.25};

std::vector<std::vector<uint8_t>> split_records(const std::string& bytes) {
    std::vector<std::vector<uint8_t>> records(1);
    for (const char c : bytes) {
        if (static_cast<uint8_t>(c) == sf::stroke_record_end)
            records.emplace_back();
        else
            records.back().push_back(static_cast<uint8_t>(c));
    }
    return records;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s strokefont.so out.cpp\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::vector<uint8_t>> records = split_records(bytes);
    if (static_cast<int>(records.size()) < sf::stroke_record_count) {
        std::fprintf(stderr, "%s: %zu stroke records, %d wanted\n", argv[1], records.size(), sf::stroke_record_count);
        return 1;
    }
    std::string out =
        "// Made by glyph_templates_gen from the stroke font; do not edit.\n"
        "#include \"recognise.h\"\n\nnamespace glyphscan {\n\nconst glyph_template glyph_templates[] = {\n";
    int count = 0;
    for (const char* c = characters; *c; ++c) {
        const sf::stroke_glyph* g = sf::find_stroke_glyph(static_cast<unsigned char>(*c));
        if (!g) return 1;
        std::vector<stroke_path> strokes;
        for (int s = 0; s < g->count; ++s) {
            const std::vector<uint8_t>& r = records[static_cast<size_t>(g->first + s)];
            stroke_path path;
            for (size_t i = 0; i + 1 < r.size(); i += 2)
                path.push_back({static_cast<double>(r[i]), static_cast<double>(r[i + 1] - sf::stroke_baseline_byte)});
            if (!path.empty()) strokes.push_back(std::move(path));
        }
        for (const double share : pen_shares) {
            const std::optional<glyph_grid> grid = grid_of(draw_strokes(strokes, share * cap_height));
            if (!grid) return 1;
            char head[64];
            std::snprintf(head, sizeof head, "    {'%c', {{", *c);
            out += head;
            for (int i = 0; i < grid_cells; ++i) {
                char v[32];
                std::snprintf(v, sizeof v, "%s%.4ef", i ? "," : "", static_cast<double>(grid->cells[static_cast<size_t>(i)]));
                out += v;
            }
            char tail[64];
            std::snprintf(tail, sizeof tail, "}, %.6ef}},\n", static_cast<double>(grid->aspect));
            out += tail;
            ++count;
        }
    }
    out += "};\nconst int glyph_template_count = " + std::to_string(count) + ";\n\n}  // namespace glyphscan\n";
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o << out;
    return o.good() ? 0 : 1;
}
