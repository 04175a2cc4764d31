// The part list, the body line, renaming, and parts flagged through-hole
// where their pads touch a layer.
#include <cmath>
#include <deque>
#include <string>

#include "document/bindings/polycalc_binding.h"
#include "document/parts/text_fields.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// The last part list handed out, shared by every document: the records and
// the texts they point to.
struct part_list_store {
    std::vector<part_list_record> records;
    // A deque, so that the text pointers in the records survive later additions.
    std::deque<std::string> texts;
};
part_list_store& part_list() {
    static part_list_store store;
    return store;
}

// One buffer for every document: the points part_body_line returns hold only until its next call.
std::vector<geo_point>& body_line() {
    static std::vector<geo_point> points;
    return points;
}

// Whole degrees, nudged by a tenth away from the cut so that 89.95 shows
// as 90 and -0.05 as 0.
int32_t listed_angle(double angle) {
    // The cast below cuts toward zero, so this is not rounding: 89.95 becomes 90.05 and gives 90,
    // but 45.5 becomes 45.6 and gives 45.
    const double nudged = angle > 0 ? angle + 0.1 : angle - 0.1;
    // Converting a double outside the int32_t range is undefined, so infinities, NaN and
    // magnitudes above 2e9 are listed as 0.
    if (!std::isfinite(nudged) || std::fabs(nudged) > 2e9) return 0;
    return static_cast<int32_t>(nudged);
}

// Uses the same test as build_pins, so pin_count agrees with the number of pin records the part
// gets there.
int32_t numbered_pin_count(const pcb_package& package) {
    int32_t n = 0;
    for (const std::unique_ptr<pcb_pin>& pin : package.pins)
        if (pin->number > unnumbered_pin) ++n;
    return n;
}

// Marks are matched by position only, so the parts must still stand in the order they had when the
// list was filled. Every part is cleared first, which leaves parts beyond the records unmarked.
void copy_back_marks(std::vector<pcb_part>& parts) {
    const std::vector<part_list_record>& records = part_list().records;
    for (pcb_part& p : parts) p.marked = 0;
    for (size_t j = 0; j < records.size() && j < parts.size(); ++j)
        if (records[j].mark == 1) parts[j].marked = 1;
}

}  // namespace

// A count of -1 on entry takes the host's marks back and returns null with count unchanged. Any
// other value fills the shared list anew, sets count, and ends the life of the records and texts
// handed out before.
part_list_record* pcb_work::get_part_list(int32_t& count) {
    if (count == -1) {
        copy_back_marks(parts);
        return nullptr;
    }
    part_list_store& store = part_list();
    store.records.assign(parts.size(), part_list_record{});
    store.texts.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        const pcb_part& p = parts[i];
        part_list_record& r = store.records[i];
        copy_text_field(r.name, sizeof r.name, p.name);
        // A part without a package still gets its record, with the package fields left at their
        // initial values, because record i has to stay part i for the selection below and for the
        // marks coming back.
        if (p.package) {
            copy_text_field(r.package, sizeof r.package, p.package->name);
            r.package_mount_kind = p.package->mount_kind();
            r.pin_count = numbered_pin_count(*p.package);
        }
        r.side = p.side;
        r.mount_kind = p.mount_kind;
        r.x = p.x;
        r.y = p.y;
        r.angle = listed_angle(p.angle);
        r.text2 = store.texts.emplace_back(p.text2).c_str();
        r.text1 = store.texts.emplace_back(p.text1).c_str();
        r.display_angle = p.value;
        r.group = p.extra_int;
    }
    for (const int32_t i : selected_parts)
        if (i >= 0 && static_cast<size_t>(i) < store.records.size()) store.records[static_cast<size_t>(i)].selected = 1;
    count = static_cast<int32_t>(store.records.size());
    return store.records.empty() ? nullptr : store.records.data();
}

// The index is 0-based, unlike the number set_part_name takes. A bad index, a missing package or
// fewer than two points gives null and a count of 0.
const geo_point* pcb_work::part_body_line(int32_t index, int32_t& count) {
    std::vector<geo_point>& points = body_line();
    points.clear();
    count = 0;
    if (index < 0 || static_cast<size_t>(index) >= parts.size()) return nullptr;
    const pcb_part& p = parts[static_cast<size_t>(index)];
    if (!p.package) return nullptr;
    points = p.package->body_outline(p.angle, p.mirror);
    // Turning and mirroring are already done by body_outline, so only the part's position is
    // added.
    for (geo_point& q : points) q = {q.x + p.x, q.y + p.y};
    if (points.size() < 2) return nullptr;
    count = static_cast<int32_t>(points.size());
    return points.data();
}

void pcb_work::set_part_name(int32_t number, const char* name) {
    if (!name || number < 1 || static_cast<size_t>(number) > parts.size()) return;
    // The cached pin lists keep copies of part names and are reused while parts_revision stands
    // still, so a rename has to be followed by the note below.
    parts[static_cast<size_t>(number - 1)].name = name;
    note_parts_changed();
}

// Only ever raises parts to through-hole: one that does not touch the layer keeps the mount kind
// it had.
void pcb_work::flag_parts_on_layer(int32_t layer_index, std::span<const int32_t> part_indices) {
    gbr_layer* target = layer(layer_index);
    if (!target || part_indices.empty()) return;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto touching = reinterpret_cast<polycalc_api::contact_flags_fn>(pc.contact_flags);
    // The entry points are checked before use, so a library lacking one of them leaves all parts
    // unchanged.
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.rewind || !pc.read_mark || !touching) return;
    calc_list_handle layer_list(pc), part_list(pc);
    if (!layer_list.get() || !part_list.get()) return;
    Tbase_shapeEx layer_shapes;
    target->get_outline(layer_shapes);
    pc.set_tag(layer_list.get(), 1);
    for (int32_t i = 0; i < layer_shapes.size(); ++i) add_shape_to_calc(layer_list.get(), layer_shapes.at(i));

    // Each listed part's shapes under its 1-based place in the list; the
    // flags come back shape by shape in the order added, so each part
    // knows how many of them are its own.
    std::vector<int32_t> shape_counts(part_indices.size(), 0);
    // A bad index or a part without a package adds no shapes and keeps a count of 0, yet still
    // uses up its place. For the list {4, 99, 7} with 10 parts, the tags used are 1 and 3.
    for (size_t k = 0; k < part_indices.size(); ++k) {
        const int32_t i = part_indices[k];
        if (i < 0 || static_cast<size_t>(i) >= parts.size() || !parts[static_cast<size_t>(i)].package) continue;
        Tbase_shapeEx outline;
        parts[static_cast<size_t>(i)].get_outline(outline);
        pc.set_tag(part_list.get(), static_cast<int32_t>(k + 1));
        for (int32_t s = 0; s < outline.size(); ++s)
            shape_counts[k] += add_shape_to_calc(part_list.get(), outline.at(s));
    }
    touching(layer_list.get(), part_list.get(), ignore_progress);
    // Reading starts again at the first shape, as the marks are taken in the order the shapes were
    // added.
    pc.rewind(part_list.get());
    for (size_t k = 0; k < part_indices.size(); ++k) {
        bool touches = false;
        // read_mark stands left of the || so that it runs for every shape, even after a touch is
        // found. With counts of 2 and 3, the first part must consume marks 1 and 2 for the second
        // to start at mark 3; swapping the operands would skip calls and shift the marks of later
        // parts.
        for (int32_t s = 0; s < shape_counts[k]; ++s) touches = pc.read_mark(part_list.get(), nullptr) == 1 || touches;
        // No range check is needed here: touches can be true only with a count above 0, which
        // means the index passed the check in the loop above.
        if (touches) parts[static_cast<size_t>(part_indices[k])].mount_kind = mount_through_hole;
    }
}

}  // namespace dova::boardcore
