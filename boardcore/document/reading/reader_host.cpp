// The order of one plug-in read, and the DXF/DWG plug-in kept after it.
#include "document/reading/reader_host.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "common/progress_stop.h"
#include "document/work/pcb_work.h"
#include "document/reading/reader_host_table.h"
#include "document/reading/reader_plugin.h"
#include "document/work/settings.h"
#include "geometry/list_progress.h"

namespace dova::boardcore {

namespace {

// The DXF/DWG plug-in between its read and the end of the import; it keeps
// its own _AB_add and _AB_end, apart from any later read's entries.
std::unique_ptr<reader_plugin_module>& kept_cad_plugin() {
    static std::unique_ptr<reader_plugin_module> kept;
    return kept;
}

bool gerber_or_drill(int32_t type) { return type == reader_type_gerber || type == reader_type_drill; }

// The three fields of a Gerber or drill option record the host reads
// itself: layer kind, colour and draw flag, one int32 each from offset.
void take_layer_settings(const void* options, size_t offset) {
    if (!options) return;
    int32_t v[3];
    std::memcpy(v, static_cast<const unsigned char*>(options) + offset, sizeof v);
    read_layer_kind = v[0];
    read_layer_colour = v[1];
    read_layer_visible = v[2];
}

// Hands the callbacks over in the form the plug-in takes.
void register_callbacks(const reader_plugin_module& plugin, const reader_callbacks& c) {
    const reader_plugin_entries& e = plugin.entries;
    if (plugin.type == reader_type_gerber) {
        e.AC_ex2(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon,
                 c.aperture_track, c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text,
                 c.progress, c.add_arc_region, c.add_arc_trace, c.next_layer);
    } else if (plugin.type == reader_type_cad) {
        e.AC_cad(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon,
                 c.aperture_track, c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text,
                 c.add_polyline, c.add_arc_region, c.add_arc_trace);
    } else {
        e.AC(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
             c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, nullptr, c.progress,
             c.add_package, c.package_element, c.add_part, c.add_part_texts);
    }
}

int32_t call_read(const reader_plugin_module& plugin, const void* path, pcb_work& work, void* options) {
    const reader_plugin_entries& e = plugin.entries;
    const char* folder = reader_host_folder.c_str();
    if (e.AB_wide) return e.AB_wide(static_cast<const char16_t*>(path), &work, options, folder);
    return e.AB_narrow(static_cast<const char*>(path), &work, options, folder);
}

}  // namespace

namespace {

// What the plug-ins get in place of the host's progress: the host's answer
// passes back, and a stop is remembered for the driver to take the read back.
int32_t relay_read_progress(int32_t percent) {
    return report_host_progress(percent) ? boardcore_progress_go_on : boardcore_progress_stop;
}

}  // namespace

int32_t read_with_plugin(pcb_work& work, const void* path, host_progress_fn progress, int32_t type,
                         void* options) {
    if (progress) {
        begin_host_progress(progress);
        progress = relay_read_progress;
    }
    std::unique_ptr<reader_plugin_module> plugin = load_reader_plugin(type);
    if (!plugin) {
        dcode_keep_numbers = 0;
        return 0;  // the reader state and the step chooser stay as they are
    }
    // ODB++ apertures keep the plug-in's numbers, repeats included, in a
    // fresh table. A later read of another step starts its numbers again
    // from 10: in a table that holds the first read's, a repeat would find
    // the older aperture, so colliding numbers move (the plug-in takes the
    // number it is given back).
    dcode_keep_numbers = type == reader_type_odb && work.shared_dcode_table.apertures().size() == 0 ? 1 : 0;
    if (type == reader_type_odb) host_step_chooser = reinterpret_cast<host_choose_step_fn>(options);
    if (gerber_or_drill(type)) {
        reader_state = reader_gerber;
        take_layer_settings(options, type == reader_type_gerber ? offsetof(GerberReadOptions, layer_kind)
                                                                 : offsetof(DrillReadOptions, layer_kind));
    } else {
        reader_state = reader_plugin;
    }

    int32_t result = 0;
    if (plugin->entries.RBK_NW1) {
        // The table lives until _AB returns; the plug-in copies what it needs.
        reader_host_table table = make_reader_host_table(progress);
        plugin->entries.RBK_NW1(table.data());
        result = call_read(*plugin, path, work, options);
    } else {
        register_callbacks(*plugin, host_callbacks(progress));
        result = call_read(*plugin, path, work, options);
    }

    if (type == reader_type_cad) kept_cad_plugin() = std::move(plugin);
    plugin.reset();  // unloads every other plug-in
    current_item_tag = 0;
    dcode_keep_numbers = 0;
    if (reader_state == reader_gerber) reader_state = reader_idle;
    return result;
}

bool cad_plugin_kept() { return kept_cad_plugin() != nullptr; }

int32_t cad_read_again(pcb_work& work, double scale) {
    // A scale that is not finite would put NaN into every item read.
    if (!std::isfinite(scale)) return 0;
    const std::unique_ptr<reader_plugin_module>& kept = kept_cad_plugin();
    return kept ? kept->entries.AB_add(&work, scale) : 0;
}

int32_t cad_read_end() {
    std::unique_ptr<reader_plugin_module> kept = std::move(kept_cad_plugin());
    return kept ? kept->entries.AB_end() : 0;
}

}  // namespace dova::boardcore
