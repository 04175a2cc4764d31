/*
 * Converts between the fields of the array copy and the record for boardcore, and judges how many
 * copies that record would make. Lengths are inches inside and display units in the fields;
 * ShownValues multiplies by the unit factor and Record divides by it, so the factor must not be 0.
 */
#include "dialogs/pads/array_copy_edit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/window/unit_value.h"

// 2.5 gives 3, while 0 and negative values give 1.
double ArrayCount(double value) { return std::max(1.0, std::floor(value + 0.5)); }

// Non-finite values are refused first, so the counting below works on real numbers.
copies_check CheckArrayCopies(const array_copy_record& r) {
    copies_check c;
    const auto& v = r.values;
    // Value 3 means nothing to the circular arrangement, whatever it holds.
    const bool uses_third = r.arrangement != array_circular;
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || (uses_third && !std::isfinite(v[2])) || !std::isfinite(v[3])) {
        c.verdict = copies_verdict::refused_not_a_number;
        return c;
    }
    constexpr double int_limit = std::numeric_limits<int32_t>::max();
    if (r.arrangement == array_matrix) {
        const double columns = ArrayCount(v[2]);
        const double rows = ArrayCount(v[3]);
        // The original fills one cell: 3 columns by 4 rows make 11 copies.
        c.copies = columns * rows - 1;
        if (columns > int_limit || rows > int_limit) c.verdict = copies_verdict::refused_too_many;
    } else {
        const double total = ArrayCount(v[3]);
        c.copies = total - 1;
        if (total > int_limit) c.verdict = copies_verdict::refused_too_many;
    }
    if (c.verdict == copies_verdict::go) {
        // Both limits are exclusive: exactly 10000 copies go ahead unasked, 10001 ask, and 1000001
        // are refused.
        if (c.copies > array_copies_refuse_above) c.verdict = copies_verdict::refused_too_many;
        else if (c.copies > array_copies_ask_above) c.verdict = copies_verdict::ask;
    }
    return c;
}

const array_copy_edit::labels* array_copy_edit::Labels(int32_t arrangement) {
    static const labels table[] = {
        {u"PA11", u"距离", u"PA12", u"X排列个数", u"PA13", u"Y排列个数", true},
        {u"PB11", u"旋转中心点", u"PB12", u"间隔角度", u"PB13", u"排列个数", true},
        {u"PC11", u"圆周中心点", nullptr, u"", u"PC13", u"排列个数", false},
    };
    if (arrangement < 0 || arrangement >= static_cast<int32_t>(std::size(table))) return nullptr;
    return &table[arrangement];
}

std::array<std::string, 2> array_copy_edit::ShownValues(double f) const {
    const bool matrix = arrangement == array_matrix;
    return {FormatUnitValue((matrix ? pitch_x : centre_x) * f, f), FormatUnitValue((matrix ? pitch_y : centre_y) * f, f)};
}

// With 25.4 units per inch a typed 50.8 becomes 2 inches; counts and the angle pass unscaled.
array_copy_record array_copy_edit::Record(std::array<double, 4> typed, double f) const {
    return {arrangement, {typed[0] / f, typed[1] / f, typed[2], typed[3]}};
}
