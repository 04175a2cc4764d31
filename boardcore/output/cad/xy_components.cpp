// Components from placement data: a package and a part from the pads of
// one selected placement, then the same component at every placement of
// its type whose pads are found around it (exact flash copies first, then
// the pad pattern search); deleting the selected parts; and the selection
// of every part of a selected part's package and side.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "document/work/pcb_work.h"
#include "geometry/pad_recognition.h"
#include "model/gbr_item_flash.h"
#include "model/item_shapes.h"
#include "model/shape_traces.h"
#include "model/trace_signature.h"
#include "output/cad/pad_pattern_search.h"
#include "output/polycalc_operations.h"

namespace dova::boardcore {

namespace {

// The operation codes extract_components_xy() acts on; with another code it returns 0 and changes
// nothing.
constexpr int32_t op_make_components = 22001;
constexpr int32_t op_delete_parts = 22003;
constexpr int32_t op_select_package_side = 22008;

// Layer kinds in top and bottom pairs. The kind of the placement layer settles the side, and the
// side then settles which paste or mask layers supply the pads.
constexpr uint32_t kind_placement_top = 5;
constexpr uint32_t kind_placement_bottom = 6;
constexpr uint32_t kind_paste_top = 14;
constexpr uint32_t kind_paste_bottom = 24;
constexpr uint32_t kind_mask_top = 12;
constexpr uint32_t kind_mask_bottom = 22;
constexpr int32_t side_top = 0;
constexpr int32_t side_bottom = 1;

// The search's tolerances: 0.01 mm for sizes and positions, 0.02 mm for
// the area factor.
constexpr double search_tolerance = 0.01 / 25.4;
// Flashes of an exact copy lie this close to their place per axis [in].
constexpr double copy_position_tolerance = 1e-5;

const char* const package_prefix = "pkg_";

// A layer that is hidden or locked supplies neither placements nor template pads.
bool active(const gbr_layer& l) { return l.visible && l.editable; }

// The match tolerances as they were, put back when the op ends: every
// later pad and part match reads them.
class match_tolerances_kept {
public:
    match_tolerances_kept()
        : size_(shape_match_tolerance()), position_(match_position_tolerance.load()),
          area_(match_area_tolerance.load()) {}
    ~match_tolerances_kept() {
        set_shape_match_tolerance(size_);
        match_position_tolerance = position_;
        match_area_tolerance = area_;
    }
    // A copy would put the values back a second time, at the end of its own life, perhaps over
    // tolerances set since.
    match_tolerances_kept(const match_tolerances_kept&) = delete;
    match_tolerances_kept& operator=(const match_tolerances_kept&) = delete;

private:
    double size_, position_, area_;
};

// Adds to out without clearing it. Selected items of other kinds are passed over, which is what
// makes the cast valid.
void selected_flashes(gbr_layer& l, std::vector<gbr_item_flash*>& out) {
    std::vector<gbr_item*> selected;
    l.collect_selected_items(selected);
    for (gbr_item* item : selected)
        if (item->kind() == item_kind_flash) out.push_back(static_cast<gbr_item_flash*>(item));
}

// The largest distance from p to a corner of the box.
double placement_reach(geo_point p, const geo_rect& box) {
    // The point of a box farthest from p is one of its corners, so a circle of this radius about p
    // holds the box however it is turned about p. For p (0, 0) and a box from (-1, -1) to (3, 4)
    // the result is 5, from the corner (3, 4).
    double r = 0.0;
    for (const geo_point c : {geo_point{box.x1, box.y1}, geo_point{box.x1, box.y2}, geo_point{box.x2, box.y1},
                              geo_point{box.x2, box.y2}})
        r = std::max(r, std::hypot(c.x - p.x, c.y - p.y));
    return r;
}

// Items sorted by the left edge of their cached box, for the window
// queries around each placement.
struct items_by_left {
    // The order rests on the cached boxes, so these must not change while the list is in use.
    std::vector<gbr_item*> items;
    explicit items_by_left(std::vector<gbr_item*> list) : items(std::move(list)) {
        std::stable_sort(items.begin(), items.end(),
                         [](const gbr_item* a, const gbr_item* b) { return a->bounds.x1 < b->bounds.x1; });
    }
    // Items whose box lies inside the box.
    void inside(const geo_rect& box, std::vector<gbr_item*>& out) const {
        // Starts at the first left edge not before the window's and stops once one lies past its
        // right side. With left edges 0, 2 and 5 and a window from 1 to 4, only the item at 2 is
        // looked at. The other three sides are tested one by one, and touching the border counts
        // as inside.
        auto it = std::lower_bound(items.begin(), items.end(), box.x1,
                                   [](const gbr_item* a, double x) { return a->bounds.x1 < x; });
        for (; it != items.end() && (*it)->bounds.x1 <= box.x2; ++it) {
            const geo_rect& b = (*it)->bounds;
            if (b.x2 <= box.x2 && b.y1 >= box.y1 && b.y2 <= box.y2) out.push_back(*it);
        }
    }
};

// Flashes sorted by the x of their position, for the exact copies.
struct flashes_by_x {
    std::vector<gbr_item*> flashes;
    explicit flashes_by_x(std::vector<gbr_item*> list) : flashes(std::move(list)) {
        std::stable_sort(flashes.begin(), flashes.end(),
                         [](const gbr_item* a, const gbr_item* b) { return a->ref_point().x < b->ref_point().x; });
    }
    bool has(const gbr_dcode* aperture, geo_point at) const {
        // Only flashes with x within the tolerance are visited: for x = 1 those from 0.99999 to
        // 1.00001. The loop goes on past a flash with another aperture or y, since several can
        // share one x. Apertures are compared by pointer, so an equal size under another D-code is
        // no match.
        auto it = std::lower_bound(flashes.begin(), flashes.end(), at.x - copy_position_tolerance,
                                   [](const gbr_item* a, double x) { return a->ref_point().x < x; });
        for (; it != flashes.end(); ++it) {
            const geo_point p = (*it)->ref_point();
            if (p.x > at.x + copy_position_tolerance) break;
            if ((*it)->dcode == aperture && std::fabs(p.y - at.y) <= copy_position_tolerance) return true;
        }
        return false;
    }
};

// The items as traces of their shapes, which the search compares.
item_list as_traces(std::span<gbr_item* const> items) {
    Tbase_shapeEx shapes;
    items_to_shapes(items, shapes);
    item_list traces;
    take_shapes_as_traces(shapes, traces);
    return traces;
}

// The pointers are borrowed: the list they come from must outlive their use.
std::vector<gbr_item*> plain(const item_list& items) {
    std::vector<gbr_item*> out;
    out.reserve(items.size());
    for (const item_ptr& i : items) out.push_back(i.get());
    return out;
}

}  // namespace

// A part counts as built from a placement when it carries the placement layer's index in
// extra_int2 and the placement's label as its name. Each such part removes one flash at most: with
// two placements labelled R1 and one part R1, one placement stays in the list.
void pcb_work::drop_built_placements(int32_t key, std::vector<gbr_item_flash*>& list) const {
    for (const pcb_part& part : parts) {
        if (part.extra_int2 != key) continue;
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const gbr_item_flash* f) { return f->label() == part.name; });
        if (it != list.end()) list.erase(it);
    }
}

void pcb_work::selected_unbuilt_placements(std::vector<gbr_item_flash*>& out, int32_t& side) {
    out.clear();
    // Top layers are tried before bottom ones, and the first layer with a selected placement not
    // yet built supplies the whole result. Placements from different layers are therefore never
    // mixed, and one side holds for them all. If none is found, side keeps the caller's value.
    for (const uint32_t kind : {kind_placement_top, kind_placement_bottom}) {
        for (int32_t i = 0; i < layer_count(); ++i) {
            gbr_layer& l = *layers[static_cast<size_t>(i)];
            if (l.kind != kind || !active(l)) continue;
            std::vector<gbr_item_flash*> found;
            selected_flashes(l, found);
            drop_built_placements(i, found);
            if (found.empty()) continue;
            out = std::move(found);
            side = kind == kind_placement_bottom ? side_bottom : side_top;
            return;
        }
    }
}

bool pcb_work::selected_template_pads(int32_t side, std::vector<gbr_item*>& out, int32_t& pad_layer,
                                      int32_t& from_mask) {
    out.clear();
    from_mask = 0;
    const auto take = [&](uint32_t kind) {
        for (int32_t i = 0; i < layer_count(); ++i) {
            gbr_layer& l = *layers[static_cast<size_t>(i)];
            if (l.kind != kind || !active(l)) continue;
            l.collect_selected_items(out);
            pad_layer = i;
        }
    };
    // Paste comes first; the mask layers are consulted only when no paste pad is selected.
    // from_mask records that choice, and make_package_and_part() later derives the mount kind from
    // it.
    take(side == side_bottom ? kind_paste_bottom : kind_paste_top);
    if (out.empty()) {
        take(side == side_bottom ? kind_mask_bottom : kind_mask_top);
        from_mask = 1;
    }
    return !out.empty();
}

// Finds the layer holding the chosen flash by pointer, then gathers the other flashes there with
// the same label2, leaving out those already built. Returns the layer's index, which becomes the
// key stored in the parts, or -1 if no active placement layer holds the flash.
int32_t pcb_work::placements_of_same_type(const gbr_item_flash& chosen, std::vector<gbr_item_flash*>& out) {
    out.clear();
    for (const uint32_t kind : {kind_placement_top, kind_placement_bottom}) {
        for (int32_t i = 0; i < layer_count(); ++i) {
            gbr_layer& l = *layers[static_cast<size_t>(i)];
            if (l.kind != kind || !active(l)) continue;
            std::vector<gbr_item*> flashes;
            l.collect_flashes(flashes);
            if (std::find(flashes.begin(), flashes.end(), &chosen) == flashes.end()) continue;
            for (gbr_item* f : flashes) {
                auto* placement = static_cast<gbr_item_flash*>(f);
                if (placement != &chosen && placement->label2() == chosen.label2()) out.push_back(placement);
            }
            drop_built_placements(i, out);
            return i;
        }
    }
    return -1;
}

// Builds a package from the pads and appends one part that uses it. The shapes are changed on the
// way: they are moved to the package's own coordinates. Returns the new part's index, or -1 for no
// shapes, in which case nothing is added.
int32_t pcb_work::make_package_and_part(Tbase_shapeEx& shapes, const std::string& name, const std::string& type,
                                        int32_t side, int32_t key, int32_t from_mask) {
    if (shapes.size() == 0) return -1;
    std::vector<geo_point> corners;
    geo_point centre{};
    double length = 0.0, width = 0.0, angle = 0.0;
    shapes.get_min_area_rect(corners, centre, length, width, angle);
    // The package is drawn around the centre of the pads' smallest rectangle, and the part below
    // takes that centre as its position. With the centre at (1, 0.5), a pad at (1.2, 0.5) moves to
    // (0.2, 0).
    shapes.move_by({-centre.x, -centre.y});

    pcb_package& package = packages.add_package((package_prefix + type).c_str());
    const std::vector<int32_t> tags = shapes.tags();
    int32_t number = 0;
    int32_t previous = 0;
    for (int32_t k = 0; k < shapes.size(); ++k) {
        const int32_t tag = static_cast<size_t>(k) < tags.size() ? std::abs(tags[static_cast<size_t>(k)]) : 0;
        // Neighbouring shapes with the same absolute tag form one pin, and a change of tag opens
        // the next. Tags 3, -3, 5 give pins 1, 1, 2; a later 3 would open pin 3. The test for 0
        // lets the first shape open pin 1 even when its tag is 0.
        if (number == 0 || tag != previous) ++number;
        previous = tag;
        const item_ptr trace = take_shape_as_trace(shapes, k);
        package.pin_sublayer(number, "").add_items(std::span<const item_ptr>(&trace, 1));
    }
    // Pads taken from a solder-mask layer have no paste: a through-hole
    // component, which is how the placement grouping reads the flag.
    package.stored_mount_kind = from_mask ? mount_through_hole : mount_surface;
    if (corners.size() >= 4) package.body = corners;

    parts.emplace_back(name.c_str(), centre.x, centre.y, 0.0, &package, side);
    pcb_part& part = parts.back();
    part.value = angle;
    part.extra_int = 0;
    // Together with the name this marks the placement as built, so that drop_built_placements()
    // leaves it out of a later run.
    part.extra_int2 = key;
    note_parts_changed();
    return static_cast<int32_t>(parts.size()) - 1;
}

// Builds the remaining placements of the type in two stages, noting in built what the first has
// done. A placement whose pads neither stage finds gets no part and stays available for a later
// run.
void pcb_work::place_at_same_type_placements(int32_t pad_layer, std::span<gbr_item* const> template_pads,
                                             const gbr_item_flash& chosen, int32_t made, int32_t key,
                                             std::span<gbr_item_flash* const> same_type, double reach,
                                             int32_t side, int32_t from_mask) {
    gbr_layer* l = layer(pad_layer);
    if (!l || made < 0) return;
    const geo_point origin = chosen.ref_point();
    std::vector<bool> built(same_type.size(), false);

    // Exact flash copies: the part copied, moved by the placements' offset.
    const bool all_flashes = std::all_of(template_pads.begin(), template_pads.end(),
                                         [](const gbr_item* i) { return i->kind() == item_kind_flash; });
    // A single template pad that is not a flash sends every placement to the search, because this
    // stage compares apertures and flash positions.
    if (all_flashes) {
        std::vector<gbr_item*> list;
        l->collect_flashes(list);
        const flashes_by_x flashes(std::move(list));
        for (size_t q = 0; q < same_type.size(); ++q) {
            const geo_point at = same_type[q]->ref_point();
            // With the chosen placement at (1, 1) and this one at (3, 1), d is (2, 0), and a
            // template pad at (1.1, 1) must have its copy at (3.1, 1). Only a shift is tried here,
            // so a turned component is left to the search.
            const geo_point d{at.x - origin.x, at.y - origin.y};
            const bool copy = std::all_of(template_pads.begin(), template_pads.end(), [&](const gbr_item* pad) {
                const geo_point p = pad->ref_point();
                return flashes.has(pad->dcode, {p.x + d.x, p.y + d.y});
            });
            if (!copy) continue;
            built[q] = true;
            pcb_part& part = parts.emplace_back("", 0.0, 0.0, 0.0, nullptr, 0);
            // The source part is looked up by index after the append, because growing the list may
            // move its elements and a reference taken earlier would dangle.
            part.assign(parts[static_cast<size_t>(made)]);
            // The label has to replace the copied name, since built placements are recognised by
            // it.
            part.name = same_type[q]->label();
            part.x += d.x;
            part.y += d.y;
            note_parts_changed();
        }
    }
    // True for an empty list as well. Leaving here spares the search's preparations when nothing
    // is left to find.
    if (std::all_of(built.begin(), built.end(), [](bool b) { return b; })) return;

    // The others through the pad pattern search around each placement.
    bind_polycalc_operations();
    // This changes process-wide values; the caller's match_tolerances_kept puts the earlier ones
    // back.
    set_pattern_tolerances(search_tolerance);
    const item_list template_traces = as_traces(template_pads);
    std::vector<gbr_item*> items;
    // Unlike the first stage, the search takes items of any kind, so a pad that is flashed in one
    // place and drawn in another can still match.
    l->collect_items(items);
    const items_by_left around(std::move(items));
    for (size_t q = 0; q < same_type.size(); ++q) {
        if (built[q]) continue;
        const geo_point at = same_type[q]->ref_point();
        std::vector<gbr_item*> found;
        // The window is a square reaching as far each way as the template's farthest corner lies
        // from its own placement, which leaves room for a turned component. With reach 0.1 and a
        // placement at (2, 3) it runs from 1.9 to 2.1 and from 2.9 to 3.1. An item crossing the
        // border is left out.
        around.inside({at.x - reach, at.y - reach, at.x + reach, at.y + reach}, found);
        if (found.empty()) continue;
        // Owns the traces that the search and its matched_items point to, so it has to live until
        // the shapes have been taken from them below.
        const item_list candidates = as_traces(found);
        pad_pattern_matcher search;
        search.template_items = plain(template_traces);
        search.candidate_items = plain(candidates);
        search.run();
        // None means the pads are not there; two or more leave open which belong to this
        // placement. In both cases it gets no part. With exactly one, matched_items holds the pads
        // of that component alone.
        if (search.placement_count() != 1) continue;
        Tbase_shapeEx shapes;
        items_to_shapes(std::span<gbr_item* const>(search.matched_items), shapes);
        // The search's rotation is not used: position and angle come anew from the smallest
        // rectangle around the matched pads.
        make_package_and_part(shapes, same_type[q]->label(), same_type[q]->label2(), side, key, from_mask);
    }
}

// Carries out one of three operations on the current selection. The result is 0 on every path, so
// it does not tell whether anything was made, deleted or selected.
int32_t pcb_work::extract_components_xy(int32_t op, placement_chooser chooser) {
    if (op == op_delete_parts) {
        if (selected_parts.empty()) return 0;
        // Parts are marked first and removed later, because removing them one at a time would
        // shift the positions that the rest of the selection refers to. Numbers outside the list
        // are passed over.
        std::vector<bool> gone(parts.size(), false);
        for (const int32_t i : selected_parts) {
            if (i < 0 || static_cast<size_t>(i) >= parts.size()) continue;
            gone[static_cast<size_t>(i)] = true;
            if (draw_obj) parts[static_cast<size_t>(i)].draw(draw_obj, erase_colour);
        }
        // The selection holds positions, which would point at other parts after the removal.
        selected_parts.clear();
        std::vector<pcb_part> kept;
        kept.reserve(parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
            if (!gone[i]) kept.push_back(std::move(parts[i]));
        if (kept.size() != parts.size()) {
            parts = std::move(kept);
            note_parts_changed();
            modified = 1;
        }
        return 0;
    }
    if (op == op_select_package_side) {
        // Keeps the parts selected at the start, so that one without a package stays selected
        // although it matches no kind.
        std::vector<bool> marked(parts.size(), false);
        std::vector<std::pair<std::string, int32_t>> kinds;
        for (const int32_t i : selected_parts) {
            if (i < 0 || static_cast<size_t>(i) >= parts.size()) continue;
            marked[static_cast<size_t>(i)] = true;
            const pcb_part& p = parts[static_cast<size_t>(i)];
            // A part without package has no kind to share.
            if (!p.package) continue;
            if (std::none_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == p.package->name; }))
                kinds.emplace_back(p.package->name, p.side);
        }
        // The selection is rebuilt by going through the parts in order, so it ends up ascending
        // and without repeats.
        selected_parts.clear();
        for (size_t i = 0; i < parts.size(); ++i) {
            const pcb_part& p = parts[i];
            const bool same = p.package && std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) {
                return k.first == p.package->name && k.second == p.side;
            });
            if (marked[i] || same) selected_parts.push_back(static_cast<int32_t>(i));
        }
        return 0;
    }
    if (op != op_make_components) return 0;

    std::vector<gbr_item_flash*> placements;
    int32_t side = side_top;
    selected_unbuilt_placements(placements, side);
    if (placements.empty()) return 0;
    std::vector<gbr_item*> pads;
    int32_t pad_layer = -1, from_mask = 0;
    if (!selected_template_pads(side, pads, pad_layer, from_mask)) return 0;
    geo_rect box = geo_rect_empty;
    for (const gbr_item* pad : pads) unite_box(box, pad->bounds);

    const gbr_item_flash* chosen = placements.front();
    if (placements.size() > 1) {
        // Without a chooser there is no telling which placement is meant.
        if (!chooser) return 0;
        std::vector<const char*> names;
        names.reserve(placements.size());
        for (const gbr_item_flash* p : placements) names.push_back(p->label().c_str());
        // The answer is a position in the list of names, which runs parallel to placements. A
        // negative number or one past the end stops the operation before any package or part has
        // been made.
        const int32_t k = chooser(names.data(), static_cast<uint64_t>(names.size()));
        if (k < 0) return 0;
        if (static_cast<size_t>(k) >= placements.size()) return 0;
        chosen = placements[static_cast<size_t>(k)];
    }
    // Measured from the chosen placement to the box around its pads, then reused as the window
    // size at the other placements, on the assumption that the pads lie equally far from each.
    const double reach = placement_reach(chosen->ref_point(), box);
    std::vector<gbr_item_flash*> same_type;
    const int32_t key = placements_of_same_type(*chosen, same_type);

    // Has to stand before the search changes the tolerances; being a local, it restores them on
    // each return from here on.
    const match_tolerances_kept tolerances;
    Tbase_shapeEx shapes;
    items_to_shapes(std::span<gbr_item* const>(pads), shapes);
    const int32_t made = make_package_and_part(shapes, chosen->label(), chosen->label2(), side, key, from_mask);
    if (made < 0) return 0;
    // Set as soon as the first part exists, so the document counts as changed even if no other
    // placement can be built.
    modified = 1;
    if (!same_type.empty())
        place_at_same_type_placements(pad_layer, pads, *chosen, made, key, same_type, reach, side, from_mask);
    return 0;
}

}  // namespace dova::boardcore
