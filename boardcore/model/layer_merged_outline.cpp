// A layer's items as one outline with the clear items cut away, and the
// caches built from it.
#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"

namespace dova::boardcore {

namespace {

int32_t id_at(const Tbase_shapeEx& outline, int32_t i) {
    const std::vector<int32_t>& ids = outline.tags();
    return static_cast<size_t>(i) < ids.size() ? ids[static_cast<size_t>(i)] : outline.current_tag();
}

// The outline's polarity resolved into out, as polycalc's dark pieces.
bool resolve_polarity_into(const polycalc_table& pc, polycalc_api::list source, Tbase_shapeEx& out) {
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    if (!resolve) return false;
    calc_list_handle result(pc);
    if (!result.get()) return false;
    if (resolve(source, result.get(), forward_progress_to_host, 0.0) != 1) return false;
    calc_list_read_outline(result.get(), out);
    return true;
}

}  // namespace

void append_shape_copies(const Tbase_shapeEx& from, Tbase_shapeEx& to) {
    for (int32_t i = 0; i < from.size(); ++i) {
        to.set_current_tag(id_at(from, i));
        to.add_shape(from.at(i).clone());
    }
}

void renumber_ids(Tbase_shapeEx& outline) {
    // Already numbered (as a region is after its first union): nothing to
    // rebuild.
    const std::vector<int32_t>& ids = outline.tags();
    bool numbered_already = ids.size() == static_cast<size_t>(outline.size());
    for (size_t i = 0; numbered_already && i < ids.size(); ++i) numbered_already = ids[i] == static_cast<int32_t>(i + 1);
    if (numbered_already) return;
    // In place: the shapes keep their order and owners, so a list built
    // anew would only cost its arrays (a region's first union renumbers
    // every region of the layer). The current tag is left as such a list
    // would leave it, at the last id.
    outline.number_tags_by_index(1);
    outline.set_current_tag(outline.size());
}

Tbase_shapeEx& scratch_outline() {
    static Tbase_shapeEx scratch;
    return scratch;
}

bool gbr_layer::build_merged_outline() {
    merged_outline.clear();
    regions.clear();
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy) return false;

    Tbase_shapeEx items;
    get_outline(items);
    if (items.size() == 0) return true;
    calc_list_handle source(pc);
    if (!source.get()) return false;
    int32_t capacity = 0;
    bool has_clear = false;
    // Drops duplicates and shapes without an object, so what is kept below
    // is exactly what polycalc saw.
    calc_list_add_outline_normalized(items, source.get(), capacity, has_clear);

    Tbase_shapeEx merged;
    if (has_clear) {
        if (!resolve_polarity_into(pc, source.get(), merged)) return false;
    } else {
        // The cache owns its shapes: lent entries become copies.
        for (int32_t i = 0; i < items.size(); ++i) {
            if (items.is_lent(i))
                merged.add_shape(items.at(i).clone());
            else
                merged.add_shape(std::move(items.at(i)));
        }
    }
    renumber_ids(merged);
    merged_outline = std::move(merged);
    return true;
}

bool gbr_layer::get_merged_outline(Tbase_shapeEx& out) {
    if (!build_merged_outline()) return false;
    append_shape_copies(merged_outline, out);
    return true;
}

std::vector<std::unique_ptr<outline_region>> gbr_layer::forget_regions() {
    std::vector<std::unique_ptr<outline_region>> taken;
    taken.swap(regions);
    return taken;
}

Tbase_shapeEx& gbr_layer::reset_outline_caches() {
    merged_outline.clear();
    regions.clear();
    Tbase_shapeEx& scratch = scratch_outline();
    scratch = Tbase_shapeEx();
    return scratch;
}

}  // namespace dova::boardcore
