// Character finding on a document layer through the character layer
// ("get_X/Y", kind 8), glyph learning, and the snap to the nearest
// characteristic point of the visible layers.
#include <vector>

#include "document/parts/naming_state.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/char_search.h"

namespace dova::boardcore {

int32_t char_finding_layer = -1;

namespace {

// A snap nearer than this to the radius counts as inside it [in].
constexpr double snap_radius_margin = 1e-6;
// The distance a search starts from: farther than any board.
constexpr double snap_far = 1e10;

gbr_layer* first_character_layer(const pcb_work& w) {
    for (const layer_ptr& l : w.layers)
        if (l->kind == layer_kind_characters) return l.get();
    return nullptr;
}

// The character layer made visible, with the progress reports silenced
// for the glyph work; made first when asked and missing. Null when there is
// none (or none could be added).
gbr_layer* prepare_character_layer(pcb_work& w, bool add_missing) {
    gbr_layer* chars = first_character_layer(w);
    if (!chars && add_missing) {
        w.add_layer(character_layer_name, static_cast<int32_t>(layer_kind_characters));
        chars = first_character_layer(w);
    }
    if (!chars) return nullptr;
    chars->visible = 1;
    progress_callback = no_host_progress;
    return chars;
}

}  // namespace

const char_hit* pcb_work::find_characters(int32_t index, double size, int32_t& count) {
    count = 0;
    read_glyphs();
    gbr_layer* source = layer(index);
    if (!source) return nullptr;
    char_finding_layer = index;
    gbr_layer* chars = prepare_character_layer(*this, true);
    if (!chars) return nullptr;
    Tbase_shapeEx outline;
    source->get_outline(outline);
    // A single shape holds no characters to tell apart.
    if (outline.size() < 2) return nullptr;
    chars->merged_outline = std::move(outline);
    return chars->find_characters(size, count, glyphs);
}

void pcb_work::show_glyph_library(int32_t index) {
    if (!layer(index)) return;
    char_finding_layer = index;
    if (gbr_layer* chars = prepare_character_layer(*this, true)) chars->show_glyph_library(glyphs);
}

void pcb_work::add_glyph_from_selection(int32_t index, const char* text) {
    gbr_layer* source = layer(index);
    if (!source) return;
    char_finding_layer = index;
    if (!prepare_character_layer(*this, false)) return;
    if (source->add_selection_as_glyph(glyphs, text)) write_glyphs();
}

void pcb_work::learn_glyphs(int32_t index) {
    if (!layer(index)) return;
    char_finding_layer = index;
    gbr_layer* chars = prepare_character_layer(*this, false);
    if (!chars) return;
    chars->learn_glyphs(glyphs);
    chars->group_characters_into_words();
    write_glyphs();
}

bool pcb_work::find_near_centre(geo_point p, double radius, geo_point& out) {
    out = p;
    double best = snap_far;
    bool found = false;
    // A layer answers the radius itself when it has no point nearer; only
    // a nearer answer is a find.
    const auto pass = [&](double (gbr_layer::*search)(geo_point, double, geo_point&) const) {
        for (const layer_ptr& l : layers) {
            if (!l->visible) continue;
            geo_point candidate = p;
            const double d = ((*l).*search)(p, radius, candidate);
            if (d < radius && d < best) {
                best = d;
                out = candidate;
                found = true;
            }
        }
    };
    pass(&gbr_layer::find_snap_point);
    if (best < radius - snap_radius_margin) return true;
    pass(&gbr_layer::find_snap_point2);
    return found;
}

}  // namespace dova::boardcore
