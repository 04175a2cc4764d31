/*
 * Draws a text record as round-pen traces. odb_draw_text decodes the orientation, fills in the
 * variables, fetches the font, then scales each stroke into its character cell, turns it, mirrors
 * it and moves it to the text's position. Fonts are kept in the module state, failed look-ups
 * included. The job, layer and step names must be in that state before a text is drawn, and the
 * caller's stroke budget runs on from one text to the next.
 */
#include "odb_feature_text.h"

#include <array>
#include <filesystem>

#include "odb_aperture.h"
#include "odb_feature_record.h"
#include "odb_find.h"
#include "odb_number.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

// A font name is one plain file name of the fonts folder.
bool is_plain_file_name(std::string_view name) {
    // The explicit length 3 keeps the null byte in the searched set; a plain literal would end
    // before it. Two dots in a row are refused anywhere, so "a..b" fails too.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// Font units of a stroke to inches of the text, in the text's frame: the
// character cell k along x, the glyph centred in its cell.
struct text_frame {
    double sx = 0, sy = 0;  // [inch per font unit]
    double cell = 0;        // cell width [inch]
    double half_height = 0;
    geo_point local(std::size_t k, double x, double y) const {
        // The text's position is the lower left corner of its first cell: with cells 0.1 wide, the
        // glyph of character 2 is centred at 0.2 + 0.05 = 0.25.
        return {static_cast<double>(k) * cell + cell * 0.5 + x * sx, half_height + y * sy};
    }
};

}  // namespace

const odb_font* odb_load_font(odb_module_state& state, std::string_view name) {
    for (const odb_font& font : state.odb_fonts)
        if (font.name == name) return font.found ? &font : nullptr;
    if (state.odb_fonts.size() >= odb_max_fonts) return nullptr;
    // The entry is added before the checks, so a refused or missing name also takes one of the
    // odb_max_fonts places and is not searched for again.
    odb_font& font = state.odb_fonts.emplace_back();
    font.name = name;
    if (!is_plain_file_name(name)) {
        odb_trace_skipped("font name refused:", name);
        return nullptr;
    }
    if (state.odb_job_folder.empty()) return nullptr;
    const std::filesystem::path job = state.odb_job_folder;
    const auto path = odb_find_job_path(job, job, {"fonts", name});
    if (!path) return nullptr;
    odb_line_reader lines(*path);
    if (!lines.is_open()) return nullptr;
    font = odb_read_font(lines);
    // The assignment above replaced the whole entry, name included; without this the next look-up
    // would not find it.
    font.name = name;
    return &font;
}

std::optional<std::string> odb_text_with_variables(const odb_module_state& state, std::string_view text) {
    const std::array<std::pair<std::string_view, const std::string*>, 3> variables{{
        {"$$JOB", &state.odb_job_name},
        {"$$LAYER", &state.odb_layer_name},
        {"$$STEP", &state.odb_step_name},
    }};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '$') {
            for (const auto& [token, value] : variables) {
                if (!starts_with_letters(text.substr(i), token)) continue;
                out += *value;
                // Skips the token in the source while the value goes only to out: "$$JOB-1" with
                // job "A7" gives "A7-1". A '$' that starts no token is copied as it is.
                i += token.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
        // Tested at every step, so out passes the limit by no more than one inserted piece before
        // the text is given up.
        if (out.size() > odb_max_text_bytes) return std::nullopt;
    }
    return out;
}

void odb_draw_text(odb_module_state& state, void* sub, const odb_line_words& words, double unit_factor,
                   std::size_t& strokes_left) {
    if (!sub || !state.host.add_trace || strokes_left == 0) return;
    // Only dark texts are drawn.
    if (words.word(5).find('P') == odb_word::npos) return;
    // Orientations 0 to 7 are quarter turns, 4 to 7 mirrored; 8 and 9 give
    // their angle in the next field (9 mirrored), which moves every later
    // field one place on.
    int32_t code = leading_int(words.word(6));
    const bool explicit_angle = code == 8 || code == 9;
    // With an explicit angle in field 7 the text itself moves from field 10 to field 11.
    const std::size_t shift = explicit_angle ? 1 : 0;
    bool mirrored = false;
    double angle = 0;
    if (explicit_angle) {
        mirrored = code == 9;
        angle = odb_normal_angle(odb_angle_value(words.word(7)));
    } else {
        mirrored = code > 3;
        if (mirrored) code -= 4;
        // Code 6 is mirrored and leaves 6 - 4 = 2 quarter turns, 180 degrees; a code outside the
        // known range gets no turn.
        angle = code >= 0 && code < 4 ? code * 90.0 : 0.0;
    }
    const odb_turn turn(angle);

    const odb_word raw = words.word(10 + shift);
    std::optional<std::string> text;
    // An oversized raw text is not expanded at all; it leaves text empty and shares the report
    // below.
    if (raw.size() <= odb_max_text_bytes) text = odb_text_with_variables(state, raw);
    if (!text) {
        odb_trace_skipped("text record too long, skipped:", raw);
        return;
    }
    // Quotes come off after the variables are filled in: 'AB' becomes AB, and a lone quote becomes
    // an empty text.
    if (!text->empty() && text->front() == '\'') *text = text->size() < 2 ? std::string() : text->substr(1, text->size() - 2);

    // Looked up only now, so a text dropped above uses up no font place.
    const odb_font* font = odb_load_font(state, words.word(4));
    if (!font) return;
    const double f = unit_factor;
    const geo_point at{leading_double(words.word(2)) * f, leading_double(words.word(3)) * f};
    text_frame frame;
    frame.sx = 2 * leading_double(words.word(7 + shift)) * f;
    frame.sy = 2 * leading_double(words.word(8 + shift)) * f;
    frame.cell = font->xsize * frame.sx;
    frame.half_height = font->ysize * frame.sy * 0.5;

    odb_aperture_writer out(state);
    int32_t pen = -1;
    double pen_diameter = 0;
    // Needed because a first stroke of width 0 would equal the initial pen_diameter and be drawn
    // with pen -1.
    bool first_stroke = true;
    for (std::size_t k = 0; k < text->size(); ++k) {
        const odb_glyph* glyph = font->glyph(static_cast<unsigned char>((*text)[k]));
        if (!glyph) continue;  // its cell stays empty
        for (const odb_stroke& s : glyph->strokes) {
            // The whole text turns about its position and mirrors across
            // the vertical through it, so its characters follow each other.
            std::array<geo_point, 2> points{turn.apply(frame.local(k, s.x1, s.y1)), turn.apply(frame.local(k, s.x2, s.y2))};
            for (geo_point& p : points) {
                // Mirroring comes before the move, so it is about the text's own position: a point
                // 0.1 to the right of x = 2 lands at 1.9.
                if (mirrored) p.x = -p.x;
                p.x += at.x;
                p.y += at.y;
            }
            const double diameter = 2 * (frame.sx * s.width);
            // Tested before the budget and the pen, so a stroke passed over costs neither.
            if (!odb_lengths_fit({points[0].x, points[0].y, points[1].x, points[1].y, diameter})) continue;
            if (strokes_left == 0) {
                // Later texts of the layer return at the top once the budget is 0, so this is
                // reported at most once.
                odb_trace_skipped("texts beyond the stroke limit passed over in layer", state.odb_layer_name);
                return;
            }
            --strokes_left;
            // Only neighbouring strokes share a pen: diameters 1, 1, 2, 1 ask for three.
            if (first_stroke || diameter != pen_diameter) {
                pen = out.round_pen(diameter);
                pen_diameter = diameter;
                first_stroke = false;
            }
            state.host.add_trace(sub, -1, pen, 1, points.data(), 2);
        }
    }
}

}  // namespace dova::odb
