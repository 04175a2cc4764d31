// A reader's region pieces merged into the polygons of their resolved
// polarity.
#include <algorithm>
#include <span>

#include "document/bindings/polycalc_binding.h"
#include "geometry/shape_list.h"
#include "model/gbr_item_trace.h"
#include "model/gbr_sublayer.h"
#include "model/item_shapes.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

// Replaces the items appended since open_region with the polygons they merge into. open_region
// notes the item count, and merge_region_items hands the items from there on to resolve_pieces,
// where polycalc resolves their polarity. The pieces are removed only once a result exists, so a
// failed resolution leaves them in the sub-layer as they were.
int32_t no_progress(uint32_t, uint32_t, uint32_t) noexcept { return 0; }

// The pieces' polarity resolved into out; false when polycalc is missing,
// no piece gave an object or the resolution failed.
bool resolve_pieces(std::span<const item_ptr> pieces, Tbase_shapeEx& out) {
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (!pc.create || !pc.destroy || !resolve) return false;
    Tbase_shapeEx shapes;
    items_to_shapes(pieces, shapes);
    calc_list_handle source(pc);
    if (!source.get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    if (calc_list_add_outline(shapes, source.get(), capacity, has_clear) == 0) return false;
    calc_list_handle result(pc);
    if (!result.get()) return false;
    const auto progress = pc.no_progress ? reinterpret_cast<polycalc_api::progress_fn>(pc.no_progress) : no_progress;
    if (resolve(source.get(), result.get(), progress, 0.0) != 1) return false;
    calc_list_read_outline(result.get(), out);
    return true;
}

}  // namespace

void gbr_sublayer::open_region() { region_start = count(); }

void gbr_sublayer::merge_region_items() {
    // A negative start means no region is open, so a merge without open_region does nothing.
    if (region_start < 0) return;
    // Items may have gone since the region was opened: a start of 12 with 9 items left becomes 9,
    // an empty but valid span.
    const auto start = static_cast<size_t>(std::min<int32_t>(region_start, count()));
    // Reset before resolving, so a failed merge closes the region too.
    region_start = -1;
    Tbase_shapeEx merged;
    if (!resolve_pieces(std::span<const item_ptr>(items).subspan(start), merged)) return;
    remove_from(start);
    const std::vector<int32_t>& tags = merged.tags();
    for (int32_t i = 0; i < merged.size(); ++i) {
        // The tag's sign carries the polarity, zero counting as dark; a shape without a tag of its
        // own takes the list's current one.
        const int32_t tag = static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : merged.current_tag();
        auto trace = std::make_shared<gbr_item_trace>(tag >= 0 ? polarity_dark : polarity_clear, nullptr, 0);
        trace->shape = std::move(merged.at(i));
        append_untagged(std::move(trace));
    }
}

}  // namespace dova::boardcore
