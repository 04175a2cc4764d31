/*
 * Builds a small layer by hand for tests, takes snapshots of it and replays recorded edits in
 * reverse. Apertures come first, because a flash names its aperture by number. The raw pointers
 * handed back serve to select items and to compare identity and order; the sub-layer's item list
 * holds the items themselves. Tests pass the one edit step to an operation and then check or undo
 * what it recorded.
 */
#pragma once

// A layer of square and rectangular pads for the pad operations' tests.
#include <cmath>
#include <memory>
#include <vector>

#include "document/history/edit_change.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item.h"
#include "model/gbr_layer.h"

namespace dova::boardcore::test {

inline uint32_t first_colour() { return 0; }

struct pad_layer_fixture {
    gbr_dcode_table table;
    std::shared_ptr<gbr_layer> layer = std::make_shared<gbr_layer>("pads", &table, first_colour);
    edit_step step;

    int32_t rect_aperture(double w, double h) {
        // Counts up from the table's size, so the first aperture of an empty table is number 10.
        const int32_t number = 10 + table.apertures().size();
        table.start(number, "R");
        table.add_rect(1, 0, 0, w, h);
        return table.commit();
    }
    // A flash in the sub-layer (made as needed), selected when asked.
    gbr_item* flash(int32_t number, double x, double y, bool selected, size_t sub = 0) {
        while (layer->sublayers.size() <= sub) layer->add_sublayer(nullptr);
        gbr_sublayer& s = *layer->sublayers[sub];
        s.add_flash(number, polarity_dark, x, y, 0);
        if (selected) s.selected.push_back(s.items.back().get());
        return s.items.back().get();
    }
    gbr_item* polygon(double x1, double y1, double x2, double y2, bool selected, uint8_t polarity = polarity_dark) {
        gbr_sublayer& s = layer->first_sublayer();
        const geo_point p[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        s.add_polygon(polarity, p, 4);
        if (selected) s.selected.push_back(s.items.back().get());
        return s.items.back().get();
    }
    size_t selected_count() const {
        size_t n = 0;
        for (const auto& s : layer->sublayers) n += s->selected.size();
        return n;
    }
    // Compares by address and order, so an item replaced by an equal copy, or moved to another
    // sub-layer, shows as a change.
    std::vector<std::vector<gbr_item*>> items_by_sublayer() const {
        std::vector<std::vector<gbr_item*>> out;
        for (const auto& s : layer->sublayers) {
            out.emplace_back();
            for (const item_ptr& i : s->items) out.back().push_back(i.get());
        }
        return out;
    }
    // Undo by hand: the added items out, the taken ones back.
    void apply_backwards() {
        for (const size_t i : step.undo_order()) {
            const edit_change& c = step.changes[i];
            if (c.op == edit_op_added)
                layer->remove_items(nullptr, c.items);
            else if (c.op == edit_op_taken_out)
                layer->add_items(nullptr, c.items);
        }
    }
};

inline double total_area(const item_list& items) {
    // Clear items subtract: a dark area of 1 with a clear one of 0.04 sums to 0.96. Overlapping
    // dark items count twice.
    double sum = 0.0;
    for (const item_ptr& i : items) sum += std::fabs(i->area()) * (i->polarity == polarity_dark ? 1 : -1);
    return sum;
}

}  // namespace dova::boardcore::test
