/*
 * Turns what the user enters for a scaled layer copy into one boardcore call. The constructor
 * fills the public fields from the settings and the board's layers, the caller edits them, and
 * apply() reads them back. There the numbers are stored first, then checked in the order x, y,
 * name, layer, and last sent as two factors. Distances are converted to factors on the way, so
 * boardcore gets factors in both modes.
 */
#include "dialogs/layers/layer_resize_edit.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "dialogs/layer_records.h"
#include "services/gbk_text.h"
#include "shell/commands/typed_number.h"

namespace {

namespace k = layer_resize_keys;

// Display unit factors above these are mil and millimetres.
constexpr double mil_factor_above = 100.0;
constexpr double mm_factor_above = 10.0;

std::u16string ascii_wide(const char* text) {
    std::u16string out;
    for (const char* c = text; *c; ++c) out.push_back(static_cast<char16_t>(*c));
    return out;
}

// The first max_chars characters, never half a surrogate pair.
std::u16string cut_name(std::u16string name, std::size_t max_chars) {
    if (name.size() <= max_chars) return name;
    name.resize(max_chars);
    // The cut can leave a high surrogate whose partner was dropped. back() needs a non-empty
    // string, which holds as long as max_chars is above 0.
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    return name;
}

// Negated so that a NaN factor also counts as near zero and is refused; written as "<=" it would
// pass.
bool near_zero(double factor) { return !(std::fabs(factor) > layer_resize_edit::least_factor); }

resize_outcome refused(resize_problem problem, resize_field field) { return {false, problem, field}; }

}  // namespace

std::u16string layer_resize_edit::number_text(double value, double unit_factor) {
    // The larger threshold must be tested first. At 25.4 units per inch the second format applies,
    // so 12.5 reads "12.5000".
    const char* format = unit_factor > mil_factor_above ? "%.02f" : unit_factor > mm_factor_above ? "%.04f" : "%.05f";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return ascii_wide(text);
}

layer_resize_edit::layer_resize_edit(layer_resize_links links) : links_(std::move(links)) {
    double dx = k::default_number, dy = k::default_number;
    if (CIni* s = links_.settings) {
        const ini_batch once(*s);
        stretch = s->GetInt(k::section, "ztype", k::by_factors) == k::by_distances;
        dx = s->GetDouble(k::section, "dx", k::default_number);
        // The dx just read is the fallback, so settings holding dx alone give both fields the same
        // number.
        dy = s->GetDouble(k::section, "dy", dx);
    }
    x_text = number_text(dx, links_.unit_factor);
    y_text = number_text(dy, links_.unit_factor);
    read_layers();
    const int count = static_cast<int>(names_.size());
    // Numbered from 0 after the last existing layer: three layers suggest "Layer_2".
    if (count > 0) result_name = ascii_wide(("Layer_" + std::to_string(count - 1)).c_str());
    layer = links_.selected_row >= 0 && links_.selected_row < count ? links_.selected_row : (count > 0 ? 0 : -1);
}

void layer_resize_edit::read_layers() {
    ForEachLayerRecord(*links_.core, links_.work, [this](const layer_para_ex& record) {
        names_.push_back(GbkToWide(record.name ? record.name : ""));
    });
}

resize_outcome layer_resize_edit::apply() {
    const std::optional<double> x = ReadTypedNumber(x_text);
    const std::optional<double> y = ReadTypedNumber(y_text);
    // Written before any check, so a refused attempt still keeps the mode and each readable
    // number. Text that is no number leaves the stored value as it was.
    if (CIni* s = links_.settings) {
        const ini_batch once(*s);
        s->WriteInt(k::section, "ztype", stretch ? k::by_distances : k::by_factors);
        if (x) s->WriteDouble(k::section, "dx", *x);
        if (y) s->WriteDouble(k::section, "dy", *y);
    }
    if (!x) return refused(resize_problem::not_a_number, resize_field::x);
    if (!y) return refused(resize_problem::not_a_number, resize_field::y);
    const std::u16string name = cut_name(result_name, max_name_chars);
    if (name.empty()) return refused(resize_problem::no_name, resize_field::name);
    // Returns sent false with no problem named, which sets this case apart from refused input.
    if (layer < 0 || layer >= static_cast<int>(names_.size())) return {};

    double fx = *x, fy = *y;
    if (stretch) {
        double box[4] = {1.0, 1.0, -1.0, -1.0};  // empty unless boardcore measures
        if (links_.core->_getPCBLayRect) links_.core->_getPCBLayRect(links_.work, box, layer, layer);
        // The box left as initialised gives (-1 - 1) * 25.4 = -50.8, which fails the test below.
        // That test is negated so that NaN fails too, and it must come before the divisions.
        const double w = (box[2] - box[0]) * links_.unit_factor;
        const double h = (box[3] - box[1]) * links_.unit_factor;
        // A hidden or empty layer measures as boardcore's empty box.
        if (!(w >= least_extent && std::isfinite(w)))
            return refused(resize_problem::layer_too_small, resize_field::x);
        if (!(h >= least_extent && std::isfinite(h)))
            return refused(resize_problem::layer_too_small, resize_field::y);
        // The typed distance is growth, not the new size: 5 on a width of 50 gives 55 / 50 = 1.1.
        // A growth of -50 gives 0 and is refused below.
        fx = (fx + w) / w;
        fy = (fy + h) / h;
    }
    if (near_zero(fx)) return refused(resize_problem::factor_near_zero, resize_field::x);
    if (near_zero(fy)) return refused(resize_problem::factor_near_zero, resize_field::y);

    // Held in a local because texts carries a bare pointer into it, which must stay valid through
    // the call.
    const std::string gbk_name = WideToGbk(name);
    int32_t ints[] = {layer};
    double doubles[] = {fx, fy};
    const char* texts[] = {gbk_name.c_str()};
    links_.core->_all_funs_type(links_.work, resize_function, ints, doubles, texts);
    if (links_.layer_added) links_.layer_added();
    return {true};
}
