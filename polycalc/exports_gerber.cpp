// Flat entries of the Gerber writer: argument checks, then the core.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "list/calc_list.h"
#include "common/dova_export.h"
#include "common/polycalc_api.h"
#include "common/gerber_out.h"
#include "fs/fs.h"
#include "gerber_writer/gerber_writer.h"

using polycalc::calc_list;

namespace {

calc_list* as_list(void* handle) { return static_cast<calc_list*>(handle); }

// Only a null name falls back to the path; an empty one is kept. The path must not be null when
// the name is, which both callers check first.
std::string layer_name_or_path(const char* layer_name, const char* path) {
    return layer_name ? std::string(layer_name) : polycalc::layer_name_of_path(path);
}

}  // namespace

DOVA_EXPORT int32_t _ac_code_Ebr(void* list, const gerber_out_params* params, const char* layer_name,
                                 gerber_coord_formatter formatter, int32_t oblong_lines) noexcept {
    if (!params) return 0;
    // Stored before the list and path are checked, so even a call that then returns 0 sets the
    // switch. _ac_testgbr and _ac_code_EbSub have no parameter for this option and load the switch
    // instead, so an earlier call here changes what they write.
    polycalc::gerber_rect_regions_switch().store(params->rect_regions != 0);
    if (!list || !params->path_copy) return 0;
    try {
        polycalc::gerber_options o;
        o.metric = params->metric != 0;
        o.int_digits = params->int_digits;
        o.dec_digits = params->dec_digits;
        o.oblong_lines = oblong_lines != 0;
        o.rect_regions = params->rect_regions != 0;
        if (formatter) o.formatter = formatter;
        const auto status = polycalc::write_gerber_file(*as_list(list), params->path_copy,
                                                        layer_name_or_path(layer_name, params->path_copy), o);
        // Every status but written comes back as 0, as do bad arguments and exceptions.
        return status == polycalc::gerber_status::written ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

DOVA_EXPORT void _ac_testgbr(void* list, const char* path, const char* layer_name) noexcept {
    if (!list || !path) return;
    try {
        polycalc::gerber_options o;
        o.int_digits = 2;
        o.dec_digits = 6;
        o.oblong_lines = true;
        o.rect_regions = polycalc::gerber_rect_regions_switch().load();
        polycalc::write_gerber_file(*as_list(list), path, layer_name_or_path(layer_name, path), o);
    } catch (...) {
    }
}

DOVA_EXPORT void _ac_code_EbSub(void* list, const char* path, const char* const* layer_names,
                                gerber_coord_formatter formatter) noexcept {
    if (!list || !path || !layer_names) return;
    try {
        const calc_list& l = *as_list(list);
        // The caller gives a name for every tag magnitude, and at least three.
        int64_t names = 3;
        // The largest tag magnitude sets the span length: tags 1, -5 and 2 give 5, an empty list
        // gives 3. layer_names must really hold that many entries, as nothing here can check it.
        // Widening before llabs keeps the lowest int32_t from overflowing.
        for (const auto& s : l.shapes) names = std::max<int64_t>(names, std::llabs(static_cast<int64_t>(s->tag)));
        const auto text = polycalc::render_gerber_reduced(
            l, std::span(layer_names, static_cast<size_t>(names)), formatter,
            polycalc::gerber_rect_regions_switch().load());
        // The text is complete before the path is used, so a throw while rendering never gets as
        // far as saving.
        polycalc::save_gerber_text(dova::platform::path_from_gbk(path), text);
    } catch (...) {
    }
}
