/*
 * Turns typed texts into the record boardcore takes and keeps three sets of those texts in the
 * settings file. Texts stay as typed, in display units, and params() converts them to inches
 * afresh for both check() and send(), so the two judge and send the same numbers. check() also
 * leaves the estimate that the dialog quotes in its messages.
 */
#include "dialogs/pads/pad_openings_edit.h"

#include <cmath>
#include <string>

#include "dialogs/pads/board_layer_names.h"
#include "services/gbk_text.h"
#include "services/window_number.h"

namespace {

// Each set has its own keys: "tpwidth" with 2 gives "tpwidth_2".
std::string key(const char* base, int32_t n) { return std::string(base) + "_" + std::to_string(n); }

double number(const std::u16string& text) { return window_number_from_text(text).value; }

}  // namespace

pad_openings_edit::pad_openings_edit(pad_openings_links links) : links_(std::move(links)) {
    // Uses links_.core at once, so the table pointer must be set before construction.
    read_layers();
    values = stored_set(1);
}

void pad_openings_edit::read_layers() { names_ = WideBoardLayerNames(*links_.core, links_.work); }

opening_set pad_openings_edit::stored_set(int32_t n) const {
    opening_set s;
    CIni* ini = links_.settings;
    if (!ini) return s;
    const ini_batch once(*ini);
    const auto text = [&](const char* base, std::u16string& value) {
        // The member's initial text serves as the default; the file holds GBK bytes, the values
        // wide text.
        value = GbkToWide(ini->GetString(section, key(base, n), WideToGbk(value)));
    };
    text("tpwidth", s.width);
    text("tpgap", s.gap);
    text("drillgap", s.keepout_gap);
    text("exp_obj_gap", s.cut_width);
    text("padarea", s.area);
    text("newlayname", s.name);
    text("m_minhole", s.min_hole);
    s.auto_angle = ini->GetInt(section, key("atoangle", n), 0) != 0;
    s.kind = ini->GetInt(section, key("m_kongtype", n), 0);
    return s;
}

void pad_openings_edit::next_set() {
    // Runs 1, 2, 3, 1; a number outside the range also restarts at 1.
    set_number = set_number >= set_count || set_number < 1 ? 1 : set_number + 1;
    values = stored_set(set_number);
}

void pad_openings_edit::store_set() {
    CIni* ini = links_.settings;
    if (!ini) return;
    const ini_batch once(*ini);
    const int32_t n = set_number;
    ini->WriteString(section, key("tpwidth", n), WideToGbk(values.width));
    ini->WriteString(section, key("tpgap", n), WideToGbk(values.gap));
    ini->WriteString(section, key("drillgap", n), WideToGbk(values.keepout_gap));
    ini->WriteString(section, key("exp_obj_gap", n), WideToGbk(values.cut_width));
    ini->WriteString(section, key("m_minhole", n), WideToGbk(values.min_hole));
    ini->WriteString(section, key("padarea", n), WideToGbk(values.area));
    ini->WriteString(section, key("newlayname", n), WideToGbk(values.name));
    ini->WriteInt(section, key("atoangle", n), values.auto_angle ? 1 : 0);
    ini->WriteInt(section, key("m_kongtype", n), values.kind);
}

pad_openings_params pad_openings_edit::params(std::string& name_bytes) const {
    const double f = links_.unit_factor;
    pad_openings_params p;
    p.source_layer = pad_layer_index;
    // An area scales with the square of the factor: 2.005 at 25.4 per inch is 2.005 / 645.16,
    // about 0.0031 square inches.
    p.pad_area = number(values.area) / (f * f);
    p.opening_kind = values.kind;
    p.opening_size = number(values.width) / f;
    p.opening_gap = number(values.gap) / f;
    // No choice at all stays apart from "[NULL]"; both mean no keep-out layer.
    p.keepout_layer = keepout_index - keepout_list_offset;
    p.keepout_gap = number(values.keepout_gap) / f;
    p.subtract_distance = number(values.cut_width) / f;
    name_bytes = values.name.empty() ? std::string(default_name) : WideToGbk(values.name);
    // Points into the caller's string, which must not be changed or destroyed while the record is
    // in use.
    p.layer_name = name_bytes.c_str();
    p.auto_angle = values.auto_angle ? 1 : 0;
    p.min_keepout_size = number(values.min_hole) / f;
    return p;
}

double pad_openings_edit::estimated_openings(double width, double height, double pitch) {
    return (width / pitch + 3.0) * (height / pitch + 3.0);
}

openings_check pad_openings_edit::check() const {
    // Cleared first, so that an early return does not leave the estimate of an earlier check.
    estimate_ = 0.0;
    std::string name;
    const pad_openings_params p = params(name);
    for (double v : {p.pad_area, p.opening_size, p.opening_gap, p.keepout_gap, p.subtract_distance, p.min_keepout_size})
        if (!std::isfinite(v)) return openings_check::not_finite;
    // Without openings only the keep-out objects are cut: no grid to size.
    if (p.opening_kind < 1) return openings_check::ok;
    if (!(p.opening_size > 0.0)) return openings_check::bad_width;
    if (p.opening_gap < 0.0) return openings_check::bad_gap;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    // Without a rectangle for the selection there is nothing to size, so the values pass with an
    // estimate of 0.
    if (!links_.core->_EDIT_sellecGetRect(links_.work, box)) return openings_check::ok;
    // Above 0 by the two tests before it, which keeps the division in the estimate defined.
    const double pitch = p.opening_size + p.opening_gap;
    estimate_ = estimated_openings(std::fabs(box[2] - box[0]), std::fabs(box[3] - box[1]), pitch);
    // Width and gap of 0.05 at 25.4 per inch give 254 pitches per inch. A box of 1 by 1 inch
    // estimates 257 * 257 = 66049 and passes; 2 by 1 gives 511 * 257 = 131327 and asks first. The
    // negated test also refuses NaN.
    if (!(estimate_ <= most_openings)) return openings_check::too_many;
    if (estimate_ > many_openings) return openings_check::many;
    return openings_check::ok;
}

void pad_openings_edit::send() {
    // Declared here so that the bytes behind p.layer_name live through the boardcore call.
    std::string name;
    pad_openings_params p = params(name);
    links_.core->_get_pol_xor(links_.work, &p);
    if (links_.applied) links_.applied();
}
