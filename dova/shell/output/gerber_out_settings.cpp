/*
 * Turns the stored number format into the parameter record a Gerber writer receives. Settings are
 * read into a plain format value, which can serve several records, each adding its own path.
 */
#include "shell/output/gerber_out_settings.h"

#include <algorithm>

#include "dialogs/layers/gerber_format_edit.h"

namespace {

using gerber_format_keys::inch_unit;
constexpr const char* format_section = gerber_format_keys::section;
constexpr char oblong_section[] = "GBR_FORMARToblong";

}  // namespace

gerber_output_format ReadGerberOutputFormat(CIni& settings, int32_t nocode_flag) {
    gerber_output_format f;
    settings.GetInt(format_section, "set_set", 1);
    settings.GetInt(format_section, "set_zero", 3);
    namespace k = gerber_format_keys;
    f.unit = settings.GetInt(format_section, "unit", k::default_unit);
    const int32_t least = f.unit == inch_unit ? k::min_inch_int_digits : k::min_metric_int_digits;
    // The unit has to be read before this, as it picks the minimum: a stored 1 becomes 2 for inch
    // and 3 for metric, while a stored 4 stays.
    f.int_digits = std::max(settings.GetInt(format_section, "int_ids", k::default_int_digits), least);
    f.dec_digits = settings.GetInt(format_section, "deg_ids", k::default_dec_digits);
    f.flags = nocode_flag;
    return f;
}

int32_t GerberOblongFlag(CIni& settings, int32_t layer) {
    if (layer == 0) return settings.GetInt(oblong_section, "PADS", 0);
    if (layer == 1) return settings.GetInt(oblong_section, "PADS Ready", 0);
    return 0;
}

// path_copy_ is built from path_, not from the moved-out argument, which relies on path_ being
// declared first.
gerber_out_record::gerber_out_record(std::string path, const gerber_output_format& format)
    : path_(std::move(path)), path_copy_(path_) {
    params_.coordinate_mode = format.set_set;
    // The writer writes millimetres for any non-zero unit flag: only a
    // metric setting may set it.
    params_.metric = format.unit == inch_unit ? 0 : 1;
    params_.zero_mode = format.set_zero;
    params_.int_digits = format.int_digits;
    params_.dec_digits = format.dec_digits;
    params_.rect_regions = format.flags;
}

const gerber_out_params* gerber_out_record::params() {
    // Set on every call because a copied or moved record would otherwise still point into the
    // strings of the old one.
    params_.path = path_.c_str();
    params_.path_copy = path_copy_.c_str();
    return &params_;
}
