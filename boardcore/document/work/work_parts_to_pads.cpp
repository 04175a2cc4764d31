// Parts back to pads: chosen parts leave the part list and their pads come
// back as plain items of a pads layer, where the part placed them, so that
// the part can be corrected and made again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/work/work_part_making_p.h"
#include "model/gbr_dcode_list.h"
#include "model/gbr_dcode_table.h"
#include "model/sublayer_edit_p.h"

namespace dova::boardcore {

namespace {

// How the clones of one part join the target layer.
enum class added { plainly, selected, as_in_pins };

// Mirror direction that negates x, as a part's mirror flag does.
constexpr int32_t mirror_x_negated = 1;
// Angles at or below this are no turn [deg].
constexpr double unturned_deg = 1e-5;

class taking_back {
public:
    explicit taking_back(pcb_work& w) : w_(w), removed_(w.parts.size(), 0) {}

    // One part's pads onto the first sub-layer of the target.
    void take(size_t index, gbr_layer& target, bool draw, added how) {
        if (index >= w_.parts.size() || removed_[index]) return;
        removed_[index] = 1;
        pcb_part& part = w_.parts[index];
        if (w_.draw_obj) part.draw(w_.draw_obj, 0);
        if (!part.package) return;
        item_list plain, selected;
        for (const auto& pin : part.package->pins) {
            if (pin->number <= unnumbered_pin || !pin->pads) continue;
            const gbr_sublayer& pads = *pin->pads;
            for (const item_ptr& item : pads.items) {
                item_ptr clone = clone_for_table(*item, target.dcode_table);
                if (!clone) continue;
                const bool was_selected =
                    std::find(pads.selected.begin(), pads.selected.end(), item.get()) != pads.selected.end();
                (how == added::selected || (how == added::as_in_pins && was_selected) ? selected : plain)
                    .push_back(std::move(clone));
            }
        }
        for (item_list* group : {&plain, &selected}) {
            place(part, target, *group);
            if (draw && w_.draw_obj)
                for (const item_ptr& item : *group) item->draw(w_.draw_obj, target.colour, target.colour2);
        }
        gbr_sublayer& to = target.first_sublayer();
        to.add_items(plain);
        to.add_items_selected(selected);
    }

    // The parts left, in their order; the selected part indices follow
    // their parts, those of parts taken are dropped.
    void keep_rest() {
        std::vector<int32_t> new_index(w_.parts.size(), -1);
        std::vector<pcb_part> kept;
        for (size_t i = 0; i < w_.parts.size(); ++i) {
            if (removed_[i]) continue;
            new_index[i] = static_cast<int32_t>(kept.size());
            kept.emplace_back("", 0.0, 0.0, 0.0, nullptr, 0).assign(w_.parts[i]);
        }
        w_.parts = std::move(kept);
        std::vector<int32_t> selected;
        for (const int32_t i : w_.selected_parts)
            if (i >= 0 && static_cast<size_t>(i) < new_index.size() && new_index[static_cast<size_t>(i)] >= 0)
                selected.push_back(new_index[static_cast<size_t>(i)]);
        w_.selected_parts = std::move(selected);
        w_.note_parts_changed();
    }

    bool removed(size_t i) const { return removed_[i] != 0; }

private:
    // Package coordinates to the board: mirrored, turned, moved, as the part
    // draws them.
    static void place(const pcb_part& part, gbr_layer& target, const item_list& items) {
        if (items.empty()) return;
        if (part.mirror == 1 && target.dcode_table) target.dcode_table->mirror_items({0, 0}, mirror_x_negated, items);
        for (const item_ptr& item : items) {
            if (std::fabs(part.angle) > unturned_deg) item->rotate(part.angle);
            item->move({part.x, part.y});
        }
    }

    pcb_work& w_;
    std::vector<uint8_t> removed_;
};

// The selected parts become those with a selected item in a pin.
void select_parts_from_pins(pcb_work& w) {
    w.selected_parts.clear();
    for (size_t i = 0; i < w.parts.size(); ++i) {
        const pcb_package* package = w.parts[i].package;
        if (!package) continue;
        const bool any = std::any_of(package->pins.begin(), package->pins.end(),
                                     [](const auto& pin) { return pin->pads && !pin->pads->selected.empty(); });
        if (any) w.selected_parts.push_back(static_cast<int32_t>(i));
    }
}

bool valid_part(const pcb_work& w, int32_t i) { return i >= 0 && static_cast<size_t>(i) < w.parts.size(); }

}  // namespace

void pcb_work::parts_to_pads_on_side(int32_t index, int32_t side, bool by_package) {
    gbr_layer* target = layer(index);
    if (!target) return;
    taking_back t(*this);
    if (!by_package) {
        for (const int32_t i : selected_parts)
            if (valid_part(*this, i) && parts[static_cast<size_t>(i)].side == side)
                t.take(static_cast<size_t>(i), *target, true, added::plainly);
    } else {
        std::vector<const pcb_package*> chosen;
        for (const int32_t i : selected_parts)
            if (valid_part(*this, i) && parts[static_cast<size_t>(i)].side == side)
                chosen.push_back(parts[static_cast<size_t>(i)].package);
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].side == side && std::find(chosen.begin(), chosen.end(), parts[i].package) != chosen.end())
                t.take(i, *target, true, added::plainly);
    }
    t.keep_rest();
}

void pcb_work::parts_to_pads_marked(int32_t index, int32_t side) {
    select_parts_from_pins(*this);
    gbr_layer* target = layer(index);
    if (!target) return;
    taking_back t(*this);
    for (const int32_t i : selected_parts)
        if (valid_part(*this, i) && parts[static_cast<size_t>(i)].side == side)
            t.take(static_cast<size_t>(i), *target, true, added::selected);
    t.keep_rest();
}

void pcb_work::parts_to_pads_on_layer(int32_t index) {
    select_parts_from_pins(*this);
    gbr_layer* target = layer(index);
    if (!target) return;
    taking_back t(*this);
    for (const int32_t i : selected_parts)
        if (valid_part(*this, i) && parts[static_cast<size_t>(i)].side == 0)
            t.take(static_cast<size_t>(i), *target, true, added::as_in_pins);
    t.keep_rest();
}

void pcb_work::parts_to_pads_listed(const int32_t* list) {
    selected_parts.clear();
    if (list)
        for (const int32_t* v = list; *v >= 0; ++v)
            if (valid_part(*this, *v)) select_part(*v);
    gbr_layer* target = layer(0);
    if (target) {
        taking_back t(*this);
        for (const int32_t i : selected_parts) t.take(static_cast<size_t>(i), *target, false, added::plainly);
        t.keep_rest();
    }
    selected_parts.clear();
}

void pcb_work::remake_part_group(int32_t number) {
    gbr_layer* target = layer(0);
    if (!target || number < 1 || static_cast<size_t>(number) > parts.size()) return;
    clear_selection();
    target->deselect_and_redraw(draw_obj);
    const size_t at = static_cast<size_t>(number - 1);
    const int32_t group = parts[at].extra_int;
    taking_back t(*this);
    // Group 0 gathers parts read from files and parts made from recognised
    // pads, which belong to no common step: only the chosen part comes back.
    bool first = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (group == 0 ? i != at : parts[i].extra_int != group) continue;
        t.take(i, *target, true, first ? added::selected : added::plainly);
        first = false;
    }
    std::vector<pcb_part> before, after;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (t.removed(i)) continue;
        (i < at ? before : after).emplace_back("", 0.0, 0.0, 0.0, nullptr, 0).assign(parts[i]);
    }
    // The remade group takes a number no kept part bears.
    const int32_t serial = std::max(next_part_group(before), next_part_group(after));
    parts = std::move(before);
    selected_parts.clear();
    make_part_from_selection_as(*this, 0, true, serial);
    for (pcb_part& p : after) parts.emplace_back("", 0.0, 0.0, 0.0, nullptr, 0).assign(p);
    note_parts_changed();
    clear_selection();
}

}  // namespace dova::boardcore
