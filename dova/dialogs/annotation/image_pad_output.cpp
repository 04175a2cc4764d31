/*
 * Carries the stored number format of a pad output into the record the Gerber writer takes, and
 * picks the message for the writer's result. The format is read first and copied into the record
 * when that is built; params() comes last, because its pointers lead into the record itself.
 */
#include "dialogs/annotation/image_pad_output.h"

namespace {

constexpr std::string_view format_section = "GBR_OUT_PUT";
// Absolute coordinates and no zero suppression, whatever is stored.
constexpr int32_t absolute_coordinates = 0;
constexpr int32_t no_zero_suppression = 2;

}  // namespace

image_gerber_format ReadImageGerberFormat(CIni& settings) {
    image_gerber_format f;
    settings.GetInt(format_section, "Coordinate", 0);
    settings.GetInt(format_section, "Zero", 3);
    f.metric = settings.GetInt(format_section, "Unit", f.metric);
    f.int_digits = settings.GetInt(format_section, "DigitsInt", f.int_digits);
    f.dec_digits = settings.GetInt(format_section, "DigitsDec", f.dec_digits);
    return f;
}

// path_copy_ is copied from path_, as the argument is moved from by then, so path_ must stay
// declared first.
image_gerber_record::image_gerber_record(std::string path, const image_gerber_format& format, int32_t nocode_flag)
    : path_(std::move(path)), path_copy_(path_) {
    params_.coordinate_mode = absolute_coordinates;
    params_.metric = format.metric;
    params_.zero_mode = no_zero_suppression;
    params_.int_digits = format.int_digits;
    params_.dec_digits = format.dec_digits;
    params_.rect_regions = nocode_flag;
}

gerber_out_params* image_gerber_record::params() {
    // Set at each call: after a copy or move the old pointers could lead to another record's
    // strings.
    params_.path = path_.c_str();
    params_.path_copy = path_copy_.c_str();
    return &params_;
}

image_gerber_message ImageGerberMessage(int32_t result) {
    if (result == 1) return {u"savedinfo1", u"Gerber file saved!"};
    if (result == 2) return {u"err_config_ps", u"Error of Grids !"};
    return {u"err_something", u"Error !"};
}
