#pragma once

// What the edit tests share: the board's project-file bytes, and the check
// that every cache a layer keeps (sub-layer boxes, merged outline, separated
// regions) equals what a fresh computation from its items gives.

#include <string>

#include "document/work/pcb_work.h"
#include "document/files/project_file.h"
#include "model/record_stream.h"

namespace dova::test {

using namespace dova::boardcore;

// The bytes Save writes for the board (empty when the writer failed).
inline std::string project_bytes(pcb_work& w) {
    std::string bytes;
    if (!write_project_image(w, bytes)) return {};
    return bytes;
}

inline std::string outline_bytes(const Tbase_shapeEx& outline) {
    std::string bytes;
    record_writer out(bytes);
    for (int32_t i = 0; i < outline.size(); ++i) out.shape(outline.at(i));
    for (const int32_t tag : outline.tags()) out.put(tag);
    out.finish();
    return bytes;
}

inline std::string regions_bytes(const gbr_layer& l) {
    std::string bytes;
    for (const auto& r : l.regions) bytes += outline_bytes(r->contours) + "|" + outline_bytes(r->union_outline) + "||";
    return bytes;
}

inline std::string box_text(const geo_rect& b) {
    return "(" + std::to_string(b.x1) + ", " + std::to_string(b.y1) + ", " + std::to_string(b.x2) + ", " +
           std::to_string(b.y2) + ")";
}

inline bool same_box(const geo_rect& a, const geo_rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// The test-only switch: every cache of every layer is dropped and computed
// afresh from the items, and compared with what was kept. Empty when all
// agree, else which cache of which layer differs. Caches that are empty
// (not built, or dropped by an edit) count as agreeing: they are built when
// next asked for.
inline std::string stale_cache(pcb_work& w) {
    for (const layer_ptr& l : w.layers) {
        for (size_t s = 0; s < l->sublayers.size(); ++s) {
            gbr_sublayer& sub = *l->sublayers[s];
            geo_rect fresh = geo_rect_empty;
            for (const item_ptr& item : sub.items) {
                const geo_rect before = item->bounds;
                item->update_bounds();
                if (!same_box(before, item->bounds)) return "an item's box in " + l->name;
                // The sub-layer's box is made of what the items answer
                // (a trace's path without its pen).
                unite_box(fresh, item->get_bounds());
            }
            const geo_rect kept = sub.get_bounds();
            if (!same_box(kept, fresh))
                return "the box of sub-layer " + std::to_string(s) + " of " + l->name + ": " + box_text(kept) +
                       " kept, " + box_text(fresh) + " from the items";
        }
        if (l->merged_outline.size() > 0) {
            const std::string kept = outline_bytes(l->merged_outline);
            const std::string kept_regions = regions_bytes(*l);
            const bool had_regions = !l->regions.empty();
            if (!l->build_merged_outline()) return "no fresh merged outline of " + l->name;
            if (outline_bytes(l->merged_outline) != kept) return "the merged outline of " + l->name;
            if (had_regions) {
                if (!l->build_separated_regions()) return "no fresh regions of " + l->name;
                if (regions_bytes(*l) != kept_regions) return "the regions of " + l->name;
            }
        }
    }
    return {};
}

}  // namespace dova::test
