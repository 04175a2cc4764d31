#include "odb_state.h"

namespace dova::odb {
namespace {

// The host table holds function entries as untyped pointers.
template <typename Fn>
void take(void* const* table, int slot, Fn& out) {
    out = reinterpret_cast<Fn>(table[slot]);
}

constexpr int32_t progress_step = 5;
constexpr int32_t progress_full = 100;

}  // namespace

odb_host_callbacks odb_callbacks_from_table(void* const* table) {
    odb_host_callbacks c;
    if (!table) return c;
    take(table, slot_open_layer, c.open_layer);
    take(table, slot_begin_aperture, c.begin_aperture);
    take(table, slot_aperture_circle, c.aperture_circle);
    take(table, slot_aperture_rect, c.aperture_rect);
    take(table, slot_aperture_polygon, c.aperture_polygon);
    take(table, slot_aperture_track, c.aperture_track);
    take(table, slot_end_aperture, c.end_aperture);
    take(table, slot_add_flash, c.add_flash);
    take(table, slot_add_trace, c.add_trace);
    take(table, slot_add_region, c.add_region);
    take(table, slot_add_arc, c.add_arc);
    take(table, slot_add_text, c.add_text);
    take(table, slot_progress, c.progress);
    take(table, slot_add_package, c.add_package);
    take(table, slot_package_element, c.package_element);
    take(table, slot_add_part, c.add_part);
    take(table, slot_add_part_texts, c.add_part_texts);
    take(table, slot_set_unit_scale, c.set_unit_scale);
    take(table, slot_add_flash_ex, c.add_flash_ex);
    take(table, slot_add_part_ex, c.add_part_ex);
    take(table, slot_add_test_points, c.add_test_points);
    take(table, slot_close_step, c.close_step);
    take(table, slot_repeat_step, c.repeat_step);
    take(table, slot_add_arc_region, c.add_arc_region);
    take(table, slot_add_arc_trace, c.add_arc_trace);
    take(table, slot_choose_step, c.choose_step);
    return c;
}

odb_module_state& odb_module() {
    static odb_module_state state;
    return state;
}

void advance_progress(odb_module_state& state) {
    state.odb_progress += progress_step;
    if (state.odb_progress > progress_full) state.odb_progress = progress_step;
    if (state.host.progress) state.host.progress(state.odb_progress);
}

std::vector<std::string> unpack_arguments(const odb_reader& reader, const std::string& source,
                                          const std::string& output_folder) {
    std::vector<std::string> args{"x", "-o" + output_folder};
    if (reader.unpack_quiet) args.push_back("-bd");
    args.insert(args.end(), {"-y", "--", source});
    return args;
}

}  // namespace dova::odb
