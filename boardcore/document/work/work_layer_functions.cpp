// Layer processing functions: a new last layer built from one or two
// layers (regions, difference, common area, a grown or scaled copy, the
// cuts between two layers).
#include <cmath>
#include <memory>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/work/pcb_work.h"
#include "document/work/polygon_offset_type.h"
#include "model/shape_traces.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "output/contour_offset.h"

namespace dova::boardcore {

namespace {

enum funs_type : int32_t {
    funs_regions = 101,
    funs_difference = 102,
    funs_common = 103,
    funs_grown = 104,
    funs_scaled = 105,
    funs_cuts = 201,
    funs_stencil_check = 202,
};

// Below this a growth or a scale factor is taken as none [in, or factor].
constexpr double least_change = 1e-6;
// The corner join of type 201's growth: polycalc's join 1.
constexpr int32_t cuts_join_type = 1;
constexpr const char* cuts_layer_name = "cuts";

// The user's corner join is put back on every way out of the growth.
class offset_type_guard {
public:
    explicit offset_type_guard(int32_t join) : saved_(polygon_offset_join_type.load()) {
        give_polygon_offset_type(join);
    }
    ~offset_type_guard() { give_polygon_offset_type(saved_); }
    offset_type_guard(const offset_type_guard&) = delete;
    offset_type_guard& operator=(const offset_type_guard&) = delete;

private:
    int32_t saved_;
};

// The sub-layer of a new last layer of kind 0, named after it; null when
// the layer list is full, and then nothing receives the result.
gbr_sublayer* new_result_sublayer(pcb_work& w, const char* name) {
    gbr_layer* l = w.layer(w.add_layer(name, 0));
    return l ? &l->add_sublayer(name) : nullptr;
}

bool add_calc_result(pcb_work& w, const char* name, polycalc_api::list list) {
    const int32_t index = w.add_layer(name, 0);
    gbr_layer* l = w.layer(index);
    if (!l) return false;
    l->add_sublayer(name);
    l->add_items_from_calc_list(list, true);
    return true;
}

void add_traces_result(pcb_work& w, const char* name, const Tbase_shapeEx& outline) {
    gbr_sublayer* sub = new_result_sublayer(w, name);
    if (!sub) return;
    item_list traces;
    shapes_to_traces(outline, traces);
    sub->add_items(traces);
}

// The layer's outline loaded numbered 1..n; n, or 0 for no layer.
int32_t load_numbered(pcb_work& w, int32_t index, polycalc_api::list list) {
    gbr_layer* l = w.layer(index);
    if (!l) return 0;
    Tbase_shapeEx outline;
    l->get_outline(outline);
    int32_t capacity = 0;
    bool has_clear = false;
    return calc_list_add_outline_numbered(outline, list, 0.0, capacity, has_clear);
}

void flatten(pcb_work& w, int32_t index) {
    if (gbr_layer* l = w.layer(index)) l->flatten_polarity();
}

// Every region's contours tagged by the region's number, from first_tag;
// the grown copies of them when grow is not 0. The next free tag.
int32_t load_regions(gbr_layer& l, polycalc_api::list list, int32_t first_tag, double grow, bool& any) {
    const polycalc_table& pc = polycalc();
    std::vector<outline_region*> regions;
    l.get_regions(regions);
    any = !regions.empty();
    int32_t tag = first_tag;
    for (outline_region* r : regions) {
        Tbase_shapeEx shapes;
        for (int32_t i = 0; i < r->contours.size(); ++i) shapes.add_lent(r->contours.at(i));
        if (grow != 0.0) {
            // Grown as copies of its own: the region keeps its contours.
            shapes.move_as_copies({0.0, 0.0});
            const offset_type_guard join(cuts_join_type);
            shapes.grow_all(grow);
        }
        pc.set_tag(list, tag++);
        for (int32_t i = 0; i < shapes.size(); ++i) add_shape_to_calc(list, shapes.at(i));
    }
    return tag;
}

}  // namespace

int32_t pcb_work::all_funs_type(int32_t type, const int32_t* ints, const double* doubles,
                                const char* const* texts) {
    // The checks answer for themselves: 201 with equal orders is the
    // two-layer clearance check, 202 the stencil opening check.
    if (type == funs_stencil_check && ints && doubles)
        return check_stencil_openings(ints[0], ints[1], doubles[0], doubles[1], doubles[2], ints[2], ints[3],
                                      ints + 4);
    if (type == funs_cuts && ints && doubles && ints[2] == ints[3])
        return check_clearance_two_layers(ints[0], ints[1], doubles[0], ints[2], ints[3]);
    const auto text = [texts]() -> const char* { return texts ? texts[0] : nullptr; };
    const bool named = type == funs_cuts || (texts && texts[0]);
    if (!ints || !named) return 0;
    if ((type == funs_grown || type == funs_scaled || type == funs_cuts) && !doubles) return 0;
    if (type < funs_regions || (type > funs_scaled && type != funs_cuts)) return 0;
    if (bind_polycalc() != 0) return 0;
    const polycalc_table& pc = polycalc();
    const auto overlap = reinterpret_cast<polycalc_api::overlap_fn>(pc.overlap);
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);

    switch (type) {
    case funs_regions: {
        gbr_layer* l = layer(ints[0]);
        if (!l) return 0;
        Tbase_shapeEx outline;
        l->collect_region_outlines(outline);
        calc_list_handle list(pc);
        if (!list.get()) return 0;
        int32_t capacity = 0;
        bool has_clear = false;
        calc_list_add_outline(outline, list.get(), capacity, has_clear);
        add_calc_result(*this, text(), list.get());
        l->reset_outline_caches();
        return 0;
    }
    case funs_difference: {
        flatten(*this, ints[0]);
        flatten(*this, ints[1]);
        calc_list_handle both(pc);
        calc_list_handle resolved(pc);
        if (!both.get() || !resolved.get() || !resolve) return 0;
        const int32_t n = load_numbered(*this, ints[0], both.get());
        if (gbr_layer* b = layer(ints[1])) {
            Tbase_shapeEx outline;
            b->get_outline(outline);
            // Negative tags make B's shapes clear: they cut A away.
            Tbase_shapeEx clear;
            for (int32_t i = 0; i < outline.size(); ++i) {
                clear.set_current_tag(-(n + i + 1));
                clear.add_lent(outline.at(i));
            }
            int32_t capacity = 0;
            bool has_clear = false;
            calc_list_add_outline_normalized(clear, both.get(), capacity, has_clear);
        }
        if (resolve(both.get(), resolved.get(), nullptr, 0.0) != 1) return 0;
        add_calc_result(*this, text(), resolved.get());
        return 0;
    }
    case funs_common: {
        flatten(*this, ints[0]);
        flatten(*this, ints[1]);
        calc_list_handle a(pc), b(pc), common(pc);
        if (!a.get() || !b.get() || !common.get() || !overlap) return 0;
        load_numbered(*this, ints[0], a.get());
        load_numbered(*this, ints[1], b.get());
        if (overlap(a.get(), b.get(), common.get(), nullptr) != 1) return 0;
        add_calc_result(*this, text(), common.get());
        return 0;
    }
    case funs_grown:
    case funs_scaled: {
        gbr_layer* l = layer(ints[0]);
        if (!l) return 0;
        if (type == funs_grown && !(std::fabs(doubles[0]) > least_change)) return 0;
        if (type == funs_scaled && !(std::fabs(doubles[0]) > least_change)) return 0;
        Tbase_shapeEx outline;
        l->get_outline(outline);
        if (type == funs_grown)
            outline.shrink_all(-doubles[0]);
        else
            outline.scale_xy(doubles[0], doubles[1]);
        add_traces_result(*this, text(), outline);
        return 0;
    }
    default:
        break;
    }

    // The cuts: where D grown by twice the distance overlaps F.
    const int32_t v = ints[2], u = ints[3];
    gbr_layer* f = layer(v < u ? ints[1] : ints[0]);
    gbr_layer* d = layer(v < u ? ints[0] : ints[1]);
    if (!f || !d || !overlap) return 0;
    f->forget_regions();
    d->forget_regions();
    calc_list_handle q(pc), r(pc), y(pc);
    if (!q.get() || !r.get() || !y.get()) return 0;
    bool any = false;
    const int32_t next = load_regions(*f, q.get(), 1, 0.0, any);
    if (!any) return 0;
    load_regions(*d, r.get(), next, 2.0 * doubles[0], any);
    if (!any) return 0;
    f->forget_regions();
    d->forget_regions();
    if (overlap(q.get(), r.get(), y.get(), nullptr) != 1) return 0;
    add_calc_result(*this, cuts_layer_name, y.get());
    return 0;
}

}  // namespace dova::boardcore
