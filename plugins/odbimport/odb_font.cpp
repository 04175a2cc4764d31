/*
 * Reads a stroke font line by line and answers lookups by character. Strokes gather in one pending
 * glyph that joins the font at its ECHAR; a glyph still open at the end of the file is not added.
 * Lookups use only the index table, so index_glyphs must run again after glyphs changes.
 */
#include "odb_font.h"

#include "odb_feature_record.h"
#include "odb_number.h"
#include "odb_tokenizer.h"

namespace dova::odb {

const odb_glyph* odb_font::glyph(unsigned char c) const {
    const int32_t at = first_glyph_[c];
    return at == 0 ? nullptr : &glyphs[static_cast<std::size_t>(at - 1)];
}

void odb_font::index_glyphs() {
    first_glyph_.fill(0);
    // Going backwards lets the first glyph of a character write last and win: for A, B, A the
    // entry of A is set to 3, then to 1.
    for (std::size_t k = glyphs.size(); k-- > 0;) first_glyph_[glyphs[k].character] = static_cast<int32_t>(k + 1);
}

odb_font odb_read_font(odb_line_reader& lines) {
    odb_font font;
    font.found = true;
    odb_line_words words;
    odb_glyph glyph;
    bool in_glyph = false;
    std::string_view line;
    while (lines.next(line)) {
        // Words are numbered from 1 with the keyword included, so a LINE has its width in word 8.
        const std::size_t n = split_first_line_words(words, line) - 1;
        const odb_word first = words.word(1);
        if (n == 2 && first.starts_with("XSIZE")) {
            font.xsize = leading_double(words.word(2));
        } else if (n == 2 && first.starts_with("YSIZE")) {
            font.ysize = leading_double(words.word(2));
        } else if (n == 2 && first.starts_with("OFFSET")) {
            font.offset = leading_double(words.word(2));
        } else if (n == 2 && first.starts_with("CHAR")) {
            // Only the first byte of the word names the character. A CHAR before the previous
            // ECHAR discards the strokes gathered so far.
            glyph = {static_cast<unsigned char>(words.word(2).front()), {}};
            in_glyph = true;
        } else if (n == 8 && first.starts_with("LINE") && in_glyph) {
            if (glyph.strokes.size() >= odb_max_glyph_strokes) {
                odb_trace_skipped("font glyph of too many strokes dropped");
                // The 65th stroke drops the whole glyph: its remaining LINE and ECHAR lines are
                // ignored until the next CHAR.
                in_glyph = false;
                continue;
            }
            glyph.strokes.push_back({leading_double(words.word(2)), leading_double(words.word(3)),
                                     leading_double(words.word(4)), leading_double(words.word(5)),
                                     words.word(6).starts_with('P'), words.word(7).starts_with('R'),
                                     leading_double(words.word(8))});
        } else if ((n == 1 || n == 2) && first.starts_with("ECHAR") && in_glyph) {
            // Each glyph is appended once, so a file cannot make one
            // stroke list be copied over and over.
            font.glyphs.push_back(std::move(glyph));
            glyph = {};
            in_glyph = false;
        }
    }
    font.index_glyphs();
    return font;
}

}  // namespace dova::odb
