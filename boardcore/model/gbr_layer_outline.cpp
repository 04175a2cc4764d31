// A layer's items as plain outlines, the input of its polygon work.
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item.h"
#include "model/gbr_layer.h"
#include "model/item_shapes.h"

namespace dova::boardcore {

// The marks sit on the apertures of the table, not on the layer, so they outlast a conversion.
// Each outline getter zeroes them first, so that it starts without marks from an earlier run.
void gbr_layer::reset_convert_marks() {
    if (!dcode_table) return;
    const gbr_dcode_list& list = dcode_table->apertures();
    for (int32_t i = 0; i < list.size(); ++i) list.at(i)->convert_mark = 0;
}

void gbr_layer::get_outline(Tbase_shapeEx& out) {
    reset_convert_marks();
    // Most layers hold one sub-layer: its list is the wanted list as it is.
    if (sublayers.size() == 1) {
        items_to_shapes(std::span<const item_ptr>(sublayers.front()->items), out);
        return;
    }
    // The list borrows raw pointers while the sub-layers keep ownership, so no item may be removed
    // before the conversion returns.
    std::vector<gbr_item*> wanted;
    wanted.reserve(static_cast<size_t>(item_count()));
    collect_items(wanted);
    items_to_shapes(std::span<gbr_item* const>(wanted), out);
}

void gbr_layer::get_selected_outline(Tbase_shapeEx& out) {
    reset_convert_marks();
    std::vector<gbr_item*> wanted;
    // An empty selection needs no special case here: the conversion is simply handed an empty
    // span.
    collect_selected_items(wanted);
    items_to_shapes(std::span<gbr_item* const>(wanted), out);
}

void gbr_layer::get_unselected_outline(Tbase_shapeEx& out) {
    reset_convert_marks();
    std::vector<gbr_item*> wanted;
    collect_unselected_items(wanted);
    items_to_shapes(std::span<gbr_item* const>(wanted), out);
}

void gbr_layer::get_flash_outline(Tbase_shapeEx& out) {
    reset_convert_marks();
    std::vector<gbr_item*> wanted;
    collect_flashes(wanted);
    items_to_shapes(std::span<gbr_item* const>(wanted), out);
}

// Gathers the same items as get_outline, and leaves the choice by size to large_items_to_shapes.
void gbr_layer::get_large_items_outline(Tbase_shapeEx& out, double size) {
    reset_convert_marks();
    std::vector<gbr_item*> wanted;
    wanted.reserve(static_cast<size_t>(item_count()));
    collect_items(wanted);
    large_items_to_shapes(std::span<gbr_item* const>(wanted), out, size);
}

}  // namespace dova::boardcore
