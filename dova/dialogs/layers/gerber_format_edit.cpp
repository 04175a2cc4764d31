/*
 * Keeps the unit and the digit counts as list indices, turning them into digits just at the
 * settings. The choose methods clamp what they are given, while load takes over a stored integer
 * count below the unit's minimum as it stands, and store raises it.
 */
#include "dialogs/layers/gerber_format_edit.h"

#include <algorithm>

namespace {

namespace k = gerber_format_keys;

// With six items, a stored 9 gives index 8 and a stored 0 gives -1; both fall back to index 2, the
// item "3".
int list_index(int32_t digits, int items) {
    const int index = gerber_format_edit::index_of_digits(digits);
    return index >= 0 && index < items ? index : gerber_format_edit::fallback_index;
}

}  // namespace

void gerber_format_edit::load(CIni& settings) {
    // Each read stores its key's default when the key is missing.
    const int32_t int_digits = settings.GetInt(k::section, "int_ids", k::default_int_digits);
    const int32_t dec_digits = settings.GetInt(k::section, "deg_ids", k::default_dec_digits);
    // A stored unit other than inch, even an unknown number, counts as metric.
    unit_ = settings.GetInt(k::section, "unit", k::default_unit) == k::inch_unit ? k::inch_unit : k::metric_unit;
    int_index_ = list_index(int_digits, int_items);
    dec_index_ = list_index(dec_digits, dec_items);
}

void gerber_format_edit::store(CIni& settings) const {
    // Must live until the last write below.
    const ini_batch once(settings);
    settings.WriteInt(k::section, "unit", unit_);
    settings.WriteInt(k::section, "int_ids", std::max(int_index_, min_int_index()) + 1);
    settings.WriteInt(k::section, "deg_ids", dec_index_ + 1);
}

int gerber_format_edit::min_int_index() const {
    return index_of_digits(inch() ? k::min_inch_int_digits : k::min_metric_int_digits);
}

void gerber_format_edit::choose_unit(int32_t unit) {
    unit_ = unit == k::inch_unit ? k::inch_unit : k::metric_unit;
    int_index_ = std::max(int_index_, min_int_index());
}

void gerber_format_edit::choose_int_index(int index) {
    int_index_ = std::clamp(index, min_int_index(), int_items - 1);
}

void gerber_format_edit::choose_dec_index(int index) { dec_index_ = std::clamp(index, 0, dec_items - 1); }
