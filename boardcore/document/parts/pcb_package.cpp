/*
 * Builds and queries footprints: pins with their pads and drills, the body outline, and the table
 * that owns the packages. Pads are added through pin_sublayer, which makes the pin on first use,
 * so set_pin_hole has an effect only after that. Numbers need not be unique in the pin list, and
 * pins numbered 0 or lower count in get_bounds but not in the mount kind or the numbered box. The
 * aperture table is borrowed and handed down from table to package to pads.
 */
#include "document/parts/pcb_package.h"

#include <cmath>
#include <string_view>
#include <unordered_set>

#include "document/work/settings.h"
#include "geometry/plane.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {
// Holes up to this [in] are no hole when set.
constexpr double hole_set_above = 1e-5;
// A pin drills the board when its hole is above this [in].
constexpr double hole_counts_above = 1e-4;
// The box of the numbered pins when they have none.
constexpr geo_rect zero_box{0.0, 0.0, 0.0, 0.0};
constexpr int32_t body_min_points = 3;

// Written as a negation so that a box with a NaN side counts as empty too.
bool is_empty_box(const geo_rect& r) { return !(r.x1 <= r.x2 && r.y1 <= r.y2); }
}  // namespace

// The tag is read once here; a later change of current_item_tag does not reach the pin.
pcb_pin::pcb_pin(int32_t number, const char* name, gbr_dcode_table* table)
    : number(number),
      tag(current_item_tag.load()),
      name(name ? name : ""),
      pads(std::make_unique<gbr_sublayer>(nullptr, table)) {}

pcb_pin::~pcb_pin() = default;

pcb_package::pcb_package(const char* name, gbr_dcode_table* table) : dcode_table(table), name(name ? name : "") {}

pcb_package::~pcb_package() = default;

// The reference points into the pin's own heap object, so adding more pins does not invalidate it;
// removing the pin does.
gbr_sublayer& pcb_package::pin_sublayer(int32_t number, const char* pin_name) {
    for (const std::unique_ptr<pcb_pin>& pin : pins) {
        if (pin->number != number) continue;
        if (pin_name) pin->name = pin_name;
        return *pin->pads;
    }
    pins.push_back(std::make_unique<pcb_pin>(number, pin_name, dcode_table));
    return *pins.back()->pads;
}

void pcb_package::set_pin_hole(int32_t pin_number, geo_point pos, double hole) {
    // The negated comparison also turns away a NaN hole.
    if (!(hole > hole_set_above)) return;
    bool found = false;
    // No early exit: each pin bearing the number gets the same drill.
    for (const std::unique_ptr<pcb_pin>& pin : pins) {
        if (pin->number != pin_number) continue;
        pin->pos = pos;
        pin->hole = hole;
        found = true;
    }
    // Replaces whatever kind was stored, so mount_kind no longer looks at the holes.
    if (found) stored_mount_kind = mount_through_hole;
}

int32_t pcb_package::mount_kind() const {
    // An out-of-range value such as mount_unset (-1) falls through to the holes. A hole of 5e-5
    // can be set but is too small to count here.
    if (stored_mount_kind >= mount_surface && stored_mount_kind <= mount_mixed) return stored_mount_kind;
    for (const std::unique_ptr<pcb_pin>& pin : pins)
        if (pin->number > unnumbered_pin && std::fabs(pin->hole) > hole_counts_above) return mount_through_hole;
    return mount_surface;
}

geo_rect pcb_package::get_bounds(int32_t& pin_count) const {
    geo_rect box = geo_rect_empty;
    for (const std::unique_ptr<pcb_pin>& pin : pins) unite_box(box, pin->pads->get_bounds());
    pin_count = static_cast<int32_t>(pins.size());
    return box;
}

geo_rect pcb_package::numbered_pin_bounds() const {
    geo_rect box = geo_rect_empty;
    for (const std::unique_ptr<pcb_pin>& pin : pins)
        if (pin->number > unnumbered_pin) unite_box(box, pin->pads->get_bounds());
    // Callers get plain numbers instead of the inverted empty box, so corners and sizes can be
    // computed from it.
    return is_empty_box(box) ? zero_box : box;
}

void pcb_package::move_pins(geo_point offset) {
    for (const std::unique_ptr<pcb_pin>& pin : pins) {
        pin->pads->move(offset);
        // The stored box describes the old position, so it is emptied after the move.
        pin->pads->bounds = geo_rect_empty;
        pin->pos = {pin->pos.x + offset.x, pin->pos.y + offset.y};
    }
}

std::vector<geo_point> pcb_package::body_outline(double angle, int32_t mirror) const {
    std::vector<geo_point> points;
    if (body.size() >= body_min_points) {
        points = body;
    } else {
        const geo_rect r = numbered_pin_bounds();
        // Starts and ends at the same corner, which closes the outline.
        points = {{r.x1, r.y1}, {r.x1, r.y2}, {r.x2, r.y2}, {r.x2, r.y1}, {r.x1, r.y1}};
    }
    // Mirrored before turning; the other order would turn a mirrored part the wrong way.
    if (mirror == 1)
        for (geo_point& p : points) p.x = -p.x;
    rotate_points(points.data(), static_cast<int32_t>(points.size()), angle);
    return points;
}

void pcb_package::set_dcode_table(gbr_dcode_table* table) {
    dcode_table = table;
    for (const std::unique_ptr<pcb_pin>& pin : pins) {
        // The pads must have the new table before resolve_apertures, which binds their items to
        // it.
        pin->pads->dcode_table = table;
        pin->pads->resolve_apertures();
    }
}

pcb_package& package_table::add_package(const char* name) {
    const std::string given = name ? name : "";
    // The temporary from free_name lives until the end of the statement, long enough for the
    // package to copy it.
    packages.push_back(std::make_unique<pcb_package>(given.empty() ? free_name().c_str() : given.c_str(),
                                                     dcode_table));
    return *packages.back();
}

std::string package_table::free_name() const {
    std::unordered_set<std::string_view> names;
    // The views point into the packages' own names, which do not change during the search.
    for (const std::unique_ptr<pcb_package>& p : packages) names.insert(p->name);
    // Among n + 1 candidates one is always free.
    for (size_t n = 1;; ++n) {
        std::string candidate = "pkg_" + std::to_string(n);
        if (!names.contains(candidate)) return candidate;
    }
}

pcb_package* package_table::at(int32_t index) const {
    // The sign is tested first, as a negative index would become a huge value in the cast.
    if (index < 0 || static_cast<size_t>(index) >= packages.size()) return nullptr;
    return packages[static_cast<size_t>(index)].get();
}

void package_table::set_dcode_table(gbr_dcode_table* table) {
    dcode_table = table;
    // Packages added later take the table from dcode_table, those already there need it passed on.
    for (const std::unique_ptr<pcb_package>& p : packages) p->set_dcode_table(table);
}

void package_table::clear() { packages.clear(); }

}  // namespace dova::boardcore
