// Board Gerber output: boardcore gathers the wanted items as polycalc
// objects, polarity in the sign of each tag, one named segment per layer
// for a file of several layers; polycalc's writer formats the file.
#include "output/writers/gerber_writer.h"

#include <limits>
#include <vector>

#include "document/bindings/polycalc_binding.h"
#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "model/item_shapes.h"
#include "output/calc_list_handle.h"
#include "output/calc_shape_adders.h"

namespace dova::boardcore {

namespace {

// Every layer's selection in one file.
constexpr int32_t all_visible_layers = -1;
// Mode of a one-layer file that takes the selected items only.
constexpr int32_t selected_items_mode = 1;
// The share of the export's progress that gathering the items stands for;
// polycalc's writer, which takes no callback, has the rest.
constexpr int32_t gathered_percent = 90;

int32_t shifted_tag(int32_t tag, int32_t shift) {
    const int64_t t = tag >= 0 ? int64_t{tag} + shift : int64_t{tag} - shift;
    if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (t < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

}  // namespace

std::string gerber_layer_name_from_path(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

bool add_outline_for_gerber(polycalc_api::list list, const Tbase_shapeEx& outline, int32_t shift, int32_t from,
                            int32_t to) {
    const polycalc_table& pc = polycalc();
    const std::vector<int32_t>& tags = outline.tags();
    const auto n = static_cast<size_t>(outline.size());
    for (int32_t i = 0; i < outline.size(); ++i) {
        if (!report_host_pass(static_cast<size_t>(i), n, from, to)) return false;
        const int32_t tag = static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : 0;
        pc.set_tag(list, shifted_tag(tag, shift));
        add_shape_to_calc_keep_arcs(list, outline.at(i));
    }
    return true;
}

int32_t write_calc_list_gerber(polycalc_api::list list, const gerber_out_params* params, int32_t oblong,
                               gerber_coord_formatter formatter) {
    const auto write = reinterpret_cast<polycalc_api::write_gerber_fn>(polycalc().write_gerber);
    if (!write || !params) return 0;
    const char* path = params->path_copy ? params->path_copy : params->path;
    const std::string name = gerber_layer_name_from_path(path ? path : "");
    return write(list, params, name.c_str(), formatter, oblong);
}

int32_t pcb_work::write_gerber(int32_t index, const gerber_out_params* params, int32_t oblong,
                               gerber_coord_formatter formatter, int32_t mode) {
    if (index != all_visible_layers && !layer(index)) return 0;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.give_name || !pc.write_gerber || !params) return 0;
    const calc_list_handle list(pc);
    if (!list.get()) return 0;
    // The host sees the items gathered layer by layer and may stop the
    // write until it is handed to polycalc's writer, which replaces the file
    // whole: a stop before that leaves an earlier file as it was.
    if (index == all_visible_layers) {
        int32_t total = 0;  // shapes of the layers before, so that no two layers share a tag
        const size_t n = layers.size();
        for (size_t k = 0; k < n; ++k) {
            const auto from = static_cast<int32_t>(gathered_percent * k / n);
            const auto to = static_cast<int32_t>(gathered_percent * (k + 1) / n);
            if (!report_host_progress_growing(from)) return 0;
            gbr_layer& l = *layers[k];
            if (!l.visible) continue;
            std::vector<gbr_item*> items;
            l.collect_selected_items(items);
            if (items.empty()) continue;
            pc.give_name(list.get(), l.name.c_str());
            Tbase_shapeEx outline;
            items_to_shapes(items, outline);
            total = shifted_tag(total, outline.size());
            if (!add_outline_for_gerber(list.get(), outline, total, from, to)) return 0;
        }
    } else {
        if (!report_host_progress_growing(0)) return 0;
        Tbase_shapeEx outline;
        gbr_layer& l = *layer(index);
        if (mode == selected_items_mode)
            l.get_selected_outline(outline);
        else
            l.get_outline(outline);
        if (!add_outline_for_gerber(list.get(), outline, 0, 0, gathered_percent)) return 0;
    }
    if (!report_host_progress_growing(gathered_percent)) return 0;
    const int32_t written = write_calc_list_gerber(list.get(), params, oblong, formatter);
    // The file is whole by now: a stop answered here is too late to matter.
    if (written) report_host_progress_growing(100);
    return written;
}

}  // namespace dova::boardcore
