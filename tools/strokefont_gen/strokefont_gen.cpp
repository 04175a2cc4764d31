// Writes the stroke font file from a Hershey font in its text form (.jhf):
//   strokefont_gen futural.jhf out/strokefont.so
// Each glyph of the font's table is taken from the Hershey glyph of the same
// character, scaled to the font's units, centred in its advance, and re-cut
// to the table's stroke count: strokes are split at a middle vertex when the
// Hershey glyph has fewer, and the two nearest ends are joined when it has
// more.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stroke_font.h"

using dova::paint::stroke_glyph;

namespace {

struct pt {
    double x, y;
};
using stroke = std::vector<pt>;

// left and right are the glyph's side limits on the same scale as its points, relative to the
// origin, so left is often negative: 'M' gives -5 and 'W' gives 5.
struct hershey_glyph {
    int left = 0, right = 0;
    std::vector<stroke> strokes;
};

// Hershey coordinates are letters offset from 'R'; " R" lifts the pen.
std::vector<hershey_glyph> read_jhf(const std::string& text) {
    std::vector<hershey_glyph> glyphs;
    std::size_t i = 0;
    auto skip_newlines = [&] {
        while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
    };
    while (true) {
        skip_newlines();
        // A record opens with eight columns, five for the glyph's number, which is not used, and
        // three for its count of letter pairs. Fewer than eight characters left means the end of
        // the font.
        if (i + 8 > text.size()) break;
        // The count includes the pair of side limits. A count that is no number makes stoi throw,
        // which main reports like a truncated glyph.
        const int count = std::stoi(text.substr(i + 5, 3));
        i += 8;
        std::string data;
        // A long glyph may run over several lines, so line breaks inside it are dropped and not
        // counted.
        while (static_cast<int>(data.size()) < 2 * count && i < text.size()) {
            if (text[i] != '\n' && text[i] != '\r') data.push_back(text[i]);
            ++i;
        }
        if (static_cast<int>(data.size()) < 2 * count) throw std::runtime_error("truncated glyph");
        hershey_glyph g;
        g.left = data[0] - 'R';
        g.right = data[1] - 'R';
        // No pen lift comes before the first stroke, so it is opened here.
        g.strokes.emplace_back();
        // Pair 0 held the side limits; the drawing starts at pair 1. "MWRFRT" with count 3 is one
        // stroke from (0, -12) to (0, 2), with y growing downwards.
        for (int k = 1; k < count; ++k) {
            const char a = data[2 * k], b = data[2 * k + 1];
            if (a == ' ' && b == 'R') {
                g.strokes.emplace_back();
                continue;
            }
            g.strokes.back().push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
        }
        // Drops what draws no line, such as the empty stroke opened above for a glyph without
        // points like the space.
        std::erase_if(g.strokes, [](const stroke& s) { return s.size() < 2; });
        glyphs.push_back(std::move(g));
        // Skip the rest of the line.
        while (i < text.size() && text[i] != '\n') ++i;
    }
    return glyphs;
}

double gap(const pt& a, const pt& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Brings s to target strokes, changing their order on the way. An empty s cannot be split and
// stays empty, which main finds by comparing the counts.
void recut(std::vector<stroke>& s, std::size_t target) {
    while (s.size() > target) {
        // Join the two strokes whose ends lie nearest, reversing as needed.
        double best = 1e300;
        std::size_t bi = 0, bj = 1;
        bool rev_i = false, rev_j = false;
        for (std::size_t i = 0; i < s.size(); ++i)
            for (std::size_t j = 0; j < s.size(); ++j) {
                if (i == j) continue;
                // ri = 1 stands for stroke i reversed, so that its first point becomes its end; rj
                // = 1 for stroke j reversed, so that its last point becomes its start.
                for (int ri = 0; ri < 2; ++ri)
                    for (int rj = 0; rj < 2; ++rj) {
                        const pt& end = ri ? s[i].front() : s[i].back();
                        const pt& start = rj ? s[j].back() : s[j].front();
                        if (gap(end, start) < best) best = gap(end, start), bi = i, bj = j, rev_i = ri, rev_j = rj;
                    }
            }
        stroke a = s[bi], b = s[bj];
        if (rev_i) std::reverse(a.begin(), a.end());
        if (rev_j) std::reverse(b.begin(), b.end());
        // Ends that coincide would leave the same vertex twice. Ends that lie apart both stay, and
        // the join draws a line across the gap.
        if (gap(a.back(), b.front()) < 1e-9) b.erase(b.begin());
        a.insert(a.end(), b.begin(), b.end());
        // The higher index goes first; erasing the lower one first would shift the other stroke
        // down by one.
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(std::max(bi, bj)));
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(std::min(bi, bj)));
        s.push_back(std::move(a));
    }
    // Each pass adds one stroke. The longest is the one with the most vertices, not the greatest
    // length.
    while (s.size() < target && !s.empty()) {
        // Split the longest stroke at its middle vertex.
        auto longest = std::max_element(s.begin(), s.end(), [](auto& a, auto& b) { return a.size() < b.size(); });
        stroke& l = *longest;
        // A stroke of two vertices has none in the middle, so its midpoint is put in first.
        if (l.size() == 2) l.insert(l.begin() + 1, {(l[0].x + l[1].x) / 2, (l[0].y + l[1].y) / 2});
        // With five vertices mid is 2: the second part takes vertices 2 to 4 and the first keeps 0
        // to 2. Both hold vertex 2, so the drawn line stays unbroken. The second part must be
        // copied before the resize cuts it off.
        const std::size_t mid = l.size() / 2;
        stroke second(l.begin() + static_cast<std::ptrdiff_t>(mid), l.end());
        l.resize(mid + 1);
        s.push_back(std::move(second));
    }
}

// Hershey units to font units: the cap height of 21 becomes about 29.
constexpr double font_scale = 1.4;
// The Hershey y on which the capitals stand; main maps it to stroke_baseline_byte.
constexpr double hershey_baseline = 9;

// Limits to 0 to 254, so a coordinate never becomes 255: -3 gives 0 and 300 gives 254.
uint8_t to_byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 254L)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: strokefont_gen font.jhf out/strokefont.so\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "strokefont_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<hershey_glyph> hershey;
    try {
        hershey = read_jhf(text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "strokefont_gen: %s: %s\n", argv[1], e.what());
        return 1;
    }
    // Glyphs are found by position, character code minus that of the space, so 'A' is number 33
    // and the last, '~', number 94.
    if (hershey.size() < 95) {
        std::fprintf(stderr, "strokefont_gen: %s holds %zu glyphs, not the 95 printable characters\n", argv[1],
                     hershey.size());
        return 1;
    }
    std::vector<uint8_t> out;
    int records = 0;
    for (const stroke_glyph& g : dova::paint::stroke_glyph_table()) {
        const hershey_glyph& h = hershey[static_cast<std::size_t>(g.ch - ' ')];
        std::vector<stroke> strokes = h.strokes;
        recut(strokes, g.count);
        if (strokes.size() != g.count) {
            std::fprintf(stderr, "strokefont_gen: glyph '%c' cannot be cut into %d strokes\n", g.ch, g.count);
            return 1;
        }
        // The middle between the side limits lands on half the advance. With limits -5 and 5 and
        // an advance of 20, x = 3 becomes 10 + 3 * 1.4 = 14.2, stored as 14.
        const double centre = (h.left + h.right) / 2.0;
        for (const stroke& s : strokes) {
            for (const pt& p : s) {
                out.push_back(to_byte(g.advance / 2.0 + (p.x - centre) * font_scale));
                // The subtraction turns y over, as Hershey y grows downwards: a capital's top at
                // -12 comes 21 * 1.4 = 29.4 above the baseline byte.
                out.push_back(to_byte(dova::paint::stroke_baseline_byte + (hershey_baseline - p.y) * font_scale));
            }
            // Each stroke is one record closed by this byte; the total is checked against the
            // count the font's header declares before anything is written.
            out.push_back(dova::paint::stroke_record_end);
            ++records;
        }
    }
    if (records != dova::paint::stroke_record_count) {
        std::fprintf(stderr, "strokefont_gen: %d records instead of %d\n", records, dova::paint::stroke_record_count);
        return 1;
    }
    const std::filesystem::path target = argv[2];
    // The temporary file lies in the target's own folder, so the rename stays on one file system
    // and an existing font is replaced only by a finished one.
    const std::filesystem::path temp = target.string() + ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        // Written bytes may still sit in the stream's buffer, so the flush is what brings a write
        // error to light. The enclosing block closes the file before the rename.
        if (!file.flush()) {
            std::fprintf(stderr, "strokefont_gen: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "strokefont_gen: cannot write %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
