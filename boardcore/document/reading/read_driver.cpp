// Reading a file into the document: the plug-in read and what the document
// makes of it afterwards.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "document/work/pcb_work.h"
#include "document/reading/reader_host.h"
#include "document/work/settings.h"
#include "document/files/project_file.h"
#include "geometry/list_progress.h"
#include "model/gbr_sublayer.h"

namespace dova::boardcore {

namespace {

// The file types whose read the driver treats on its own.
constexpr int32_t type_gerber = 1;
constexpr int32_t type_placement_centred = 3;  // parts placed at their package centres
constexpr int32_t type_placement_kept = 4;     // parts stay where they are
constexpr int32_t type_odb = 5;
constexpr int32_t type_cad = 6;
constexpr int32_t type_drill = 10;

constexpr uint32_t layer_kind_profile = 40;

// The kind order of a first read: pad layers, then the board's layer kinds
// from the top side down, drills, and plain layers last.
constexpr std::array<uint32_t, 26> first_read_kind_order{580, 581, 1,  2,  3,  4,  5,  6,  40, 50, 15, 14, 13,
                                                         12,  11,  30, 31, 32, 33, 21, 22, 23, 24, 25, 60, 0};

// Kinds that a read of layers without a view of their own shows first.
constexpr std::array<uint32_t, 5> shown_first_kinds{11, 15, 21, 25, 40};

// Angles are kept within (-359.99, 359.99) [deg].
constexpr double angle_turn_limit = 359.99;

// One fmod, never a step of 360 at a time: a turn of 1e20 must not take
// forever. fmod keeps the sign, so only the limits' last hundredth is moved.
double angle_in_range(double a) {
    if (!std::isfinite(a)) return a;
    a = std::fmod(a, 360.0);
    if (a <= -angle_turn_limit) a += 360.0;
    if (a >= angle_turn_limit) a -= 360.0;
    return a;
}

bool is_empty_box(const geo_rect& box) { return box.x1 > box.x2 || box.y1 > box.y2; }

bool holds_no_item(const gbr_layer& l) { return l.item_count() == 0; }

}  // namespace

// Moves each package so that its pins are centred on its origin. With
// parts_follow the parts keep their place on the board; otherwise they are
// put at the old centre. A package without pins stays as it is.
static void centre_packages(pcb_work& work, bool parts_follow) {
    for (const auto& package : work.packages.packages) {
        int32_t pins = 0;
        const geo_rect box = package->get_bounds(pins);
        if (is_empty_box(box)) continue;
        const geo_point c{(box.x1 + box.x2) / 2.0, (box.y1 + box.y2) / 2.0};
        package->move_pins({-c.x, -c.y});
        for (pcb_part& part : work.parts) {
            if (part.package != package.get()) continue;
            if (parts_follow) {
                part.x += c.x;
                part.y += c.y;
            } else {
                part.x = c.x;
                part.y = c.y;
            }
        }
    }
}

// A profile layer with one trace around the board, unless a profile layer
// exists, the list is full or nothing is visible to go around.
static void add_profile_layer(pcb_work& work) {
    std::vector<int32_t> found;
    work.find_layers_of_kind(layer_kind_profile, found);
    if (!found.empty()) return;
    const geo_rect box = work.get_extents();
    const int32_t index = work.add_layer("Profile", static_cast<int32_t>(layer_kind_profile));
    if (index < 0 || is_empty_box(box)) return;
    const std::array<geo_point, 5> corners{
        {{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1}, {box.x1, box.y1}}};
    work.layer(index)->add_sublayer(nullptr).add_polyline(-1, 1, corners.data(), static_cast<int32_t>(corners.size()));
}

static void normalise_and_name_parts(pcb_work& work) {
    for (size_t i = 0; i < work.parts.size(); ++i) {
        pcb_part& part = work.parts[i];
        part.angle = angle_in_range(part.angle);
        part.value = angle_in_range(part.value);
        if (!part.name.empty()) continue;
        std::array<char, 32> name{};
        std::snprintf(name.data(), name.size(), "GE-%03zu", i + 1);
        part.name = name.data();
    }
}

// Each part's pin-to-net list from the nets, in net order; pairs naming a
// part outside the list are passed over, and an odd last entry too.
static void rebuild_pin_nets(pcb_work& work) {
    for (pcb_part& part : work.parts) part.pin_nets.clear();
    const size_t part_count = work.parts.size();
    for (const pcb_net& net : work.nets) {
        for (size_t k = 0; k + 1 < net.pins.size(); k += 2) {
            const int32_t p = net.pins[k];
            if (p < 1 || static_cast<size_t>(p) > part_count) continue;
            std::vector<int32_t>& list = work.parts[static_cast<size_t>(p - 1)].pin_nets;
            list.push_back(net.pins[k + 1]);
            list.push_back(net.number);
        }
    }
}

// Reads without a view of their own (placements, ODB++, IPC-2581) show the
// new layers of the outer and profile kinds, or every new one without such.
static void show_new_layers(pcb_work& work, int32_t first) {
    bool any = false;
    for (int32_t i = first; i < work.layer_count(); ++i) {
        gbr_layer& l = *work.layers[static_cast<size_t>(i)];
        l.visible = 0;
        for (const uint32_t kind : shown_first_kinds) {
            if (l.kind != kind) continue;
            l.visible = 1;
            any = true;
        }
    }
    if (any) return;
    for (int32_t i = first; i < work.layer_count(); ++i) work.layers[static_cast<size_t>(i)]->visible = 1;
}

int32_t pcb_work::read_file(const void* path, host_progress_fn progress, int32_t type, void* option) {
    // An ODB++ read closes steps of its own: the layers shown belong to the
    // step they were read with and must not be closed into the new one (nor
    // moved by its datum, nor receive its step-and-repeat copies).
    std::vector<layer_ptr> shown_step;
    const size_t steps_before = steps.size();
    if (type == type_odb && !steps.empty()) {
        for (pcb_step& step : steps)
            if (!step.layers.empty() && !layers.empty() && step.layers.front() == layers.front()) {
                step.layers = layers;
                break;
            }
        shown_step = std::move(layers);
        layers.clear();
    }
    const int32_t old_count = layer_count();
    const bool was_empty = old_count == 0;
    // A read the host stops is taken back whole: the plug-in may have added
    // layers, tables, packages and parts by then.
    const document_mark before = mark_document(*this);
    const int32_t result = read_with_plugin(*this, path, progress, type, option);
    if (host_asked_to_stop()) {
        roll_back(*this, before);
        if (!shown_step.empty()) layers = std::move(shown_step);
        return 0;
    }
    if (type == type_odb) {
        // The first step this read closed is shown; a read that closed none
        // shows what was shown before.
        if (steps.size() > steps_before && layers.empty()) layers = steps[steps_before].layers;
        if (layers.empty() && !shown_step.empty()) layers = std::move(shown_step);
        sync_current_step();
    }

    int32_t new_count = layer_count();
    // A Gerber or drill read ends with a layer for items still to come.
    if (app_mode.load() == app_mode_main && (type == type_gerber || type == type_drill) && new_count > old_count &&
        holds_no_item(*layers.back())) {
        layers.pop_back();
        --new_count;
    }

    if (type == type_cad) {
        for (int32_t i = old_count; i < new_count; ++i) layers[static_cast<size_t>(i)]->visible = 1;
        for (int32_t i = new_count - 1; i >= std::max(old_count, 2); --i)
            if (holds_no_item(*layers[static_cast<size_t>(i)])) remove_layer(i);
    }
    if (type == type_placement_centred || type == type_placement_kept) {
        centre_packages(*this, type == type_placement_kept);
        if (type == type_placement_centred) add_profile_layer(*this);
    } else {
        for (pcb_part& part : parts) part.value = part.angle;
    }
    normalise_and_name_parts(*this);
    if (was_empty) order_layers_by_kind();
    rebuild_pin_nets(*this);
    note_parts_changed();
    if ((type >= 2 && type <= 5) || type == 7 || type == 8) show_new_layers(*this, old_count);
    return result;
}

int32_t pcb_work::read_file_to_outline_layer(const void* path, host_progress_fn progress, int32_t type, void* option,
                                             int32_t layer_index) {
    std::vector<int32_t> found;
    find_layers_of_kind(layer_kind_outline, found);
    const int32_t outline_index =
        found.empty() ? add_layer(outline_layer_name, static_cast<int32_t>(layer_kind_outline)) : found.front();
    if (outline_index < 0) return 0;
    // The read may reorder nothing, but keep the layer itself, not its place.
    const layer_ptr outline = layers[static_cast<size_t>(outline_index)];

    const int32_t old_count = layer_count();
    const int32_t result = read_with_plugin(*this, path, progress, type, option);
    const int32_t new_count = layer_count();
    std::vector<gbr_item*> items;
    for (int32_t i = old_count; i < new_count; ++i) layers[static_cast<size_t>(i)]->collect_items(items);
    // Only a read that brought items replaces the outline: a frame file
    // that cannot be read must not wipe the board outline.
    if (!items.empty()) outline->clear();
    if (new_count <= old_count || app_mode.load() != app_mode_main) return result;

    if (!items.empty() && static_cast<uint32_t>(layer_index) < static_cast<uint32_t>(old_count)) {
        item_list copies;
        outline->add_item_copies(items, copies);
    }
    layers.resize(static_cast<size_t>(old_count));
    return result;
}

void pcb_work::order_layers_by_kind() {
    std::vector<layer_ptr> ordered;
    ordered.reserve(layers.size());
    std::vector<bool> taken(layers.size(), false);
    const auto take = [&](auto&& wanted) {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (taken[i] || !wanted(*layers[i])) continue;
            taken[i] = true;
            ordered.push_back(layers[i]);
        }
    };
    for (const uint32_t kind : first_read_kind_order) take([kind](const gbr_layer& l) { return l.kind == kind; });
    // Kinds outside the order must not be lost: they follow.
    take([](const gbr_layer&) { return true; });
    layers = std::move(ordered);

    const bool any_visible = std::any_of(layers.begin(), layers.end(), [](const layer_ptr& l) { return l->visible; });
    if (!any_visible && !layers.empty()) layers.front()->visible = 1;
}

int32_t pcb_work::make_error_layer() {
    if (layers.empty() || layer_count() >= max_layers) return 0;
    const gbr_layer& last = *layers.back();
    item_list unresolved;
    last.collect_undefined_aperture_items(unresolved);
    if (unresolved.empty()) return 0;
    const std::string name = "ERROR " + last.name;
    layer_ptr error = make_layer(name.c_str(), last.dcode_table, static_cast<int32_t>(layer_kind_plain));
    error->first_sublayer().add_items(unresolved);
    layers.push_back(std::move(error));
    return 1;
}

}  // namespace dova::boardcore
