// After a character search: its results as text items, named results
// learned as glyphs, and a selection added as a glyph.
#include <algorithm>
#include <cstring>
#include <string>

#include "document/work/settings.h"
#include "model/char_search.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"

namespace dova::boardcore {

namespace {

// Spacing and fourth value of the result texts [in].
constexpr double result_text_spacing = 0.001;
constexpr int32_t text_style_centred = 1;

// The name the host wrote into a result: its text, which it may have
// filled to the last byte without a terminator.
std::string hit_text(const char_hit& hit) { return {hit.text, strnlen(hit.text, sizeof(hit.text))}; }

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A part number read backwards: a digit first and a capital letter last
// ("2B" stands for B2).
bool reads_backwards(const std::string& text) {
    return text.size() > 1 && text.front() >= '0' && text.front() <= '9' && text.back() >= 'A' && text.back() <= 'Z';
}

void add_result_text(gbr_sublayer& target, const geo_rect& b, geo_point offset, const std::string& text) {
    text_record r;
    r.height = b.y2 - b.y1;
    r.char_width = b.x2 - b.x1;
    r.gap = result_text_spacing;
    r.size4 = result_text_spacing;
    r.x = (b.x1 + b.x2) / 2.0 + offset.x;
    r.y = (b.y1 + b.y2) / 2.0 + offset.y;
    r.text = text.c_str();
    r.style = text_style_centred;
    target.add_text(r);
}

template <class T>
bool valid_index(int32_t i, const std::vector<T>& list) {
    return i >= 0 && static_cast<size_t>(i) < list.size();
}

}  // namespace

void gbr_layer::show_glyph_library(std::vector<glyph_entry>& glyphs) {
    char_search_state& st = char_search();
    clear();
    add_sublayer(nullptr);
    gbr_sublayer& target = *sublayers.front();

    // A glyph hit the host renamed renames its glyph.
    for (size_t p = static_cast<size_t>(std::max(st.boundary, 0)); p < st.results.size(); ++p) {
        const std::string text = hit_text(st.results[p]);
        if (!text.empty() && valid_index(st.results[p].index, glyphs))
            glyphs[static_cast<size_t>(st.results[p].index)].name = text;
    }

    for (const glyph_match& m : glyph_match_list()) {
        if (m.translations.empty() || !valid_index(m.glyph_index, glyphs)) continue;
        const glyph_entry& glyph = glyphs[static_cast<size_t>(m.glyph_index)];
        if (glyph.name.empty()) continue;
        geo_rect b;
        glyph.outline.get_bounds(b);
        for (const geo_point offset : m.translations) add_result_text(target, b, offset, glyph.name);
    }

    current_item_tag = -1;
    for (const char_candidate& c : st.candidates) {
        if (!valid_index(c.result, st.results)) continue;
        const char_hit& hit = st.results[static_cast<size_t>(c.result)];
        std::string text = hit_text(hit);
        if (text.empty() && hit.first != 0) text.assign(1, hit.first);
        if (text.empty()) continue;
        if (reads_backwards(text)) std::reverse(text.begin(), text.end());
        add_result_text(target, c.bounds, {0.0, 0.0}, text);
    }
    current_item_tag = 0;
}

bool gbr_layer::add_selection_as_glyph(std::vector<glyph_entry>& glyphs, const char* text) {
    Tbase_shapeEx selected;
    get_selected_outline(selected);
    if (selected.size() == 0) return false;
    glyph_entry glyph;
    // The glyph outlives the items: it owns copies of their shapes.
    append_shape_copies(selected, glyph.outline);
    glyph.name = text ? text : "";
    glyphs.push_back(std::move(glyph));
    return true;
}

void gbr_layer::learn_glyphs(std::vector<glyph_entry>& glyphs) {
    char_search_state& st = char_search();
    const size_t boundary = std::min(static_cast<size_t>(std::max(st.boundary, 0)), st.results.size());
    for (size_t p = boundary; p < st.results.size(); ++p)
        if (valid_index(st.results[p].index, glyphs)) ++glyphs[static_cast<size_t>(st.results[p].index)].use_count;

    for (size_t p = 0; p < boundary; ++p) {
        char_hit& hit = st.results[p];
        if (!is_ascii_alnum(hit.text[0]) || !valid_index(hit.index, st.candidates)) continue;
        const int32_t region = st.candidates[static_cast<size_t>(hit.index)].index;
        if (!valid_index(region, regions)) continue;
        glyph_entry glyph;
        append_shape_copies(regions[static_cast<size_t>(region)]->contours, glyph.outline);
        glyph.name = hit_text(hit);
        glyphs.push_back(std::move(glyph));
        hit.first = 0;
        std::memset(hit.text, 0, sizeof(hit.text));
    }
    st.candidates.clear();
}

}  // namespace dova::boardcore
