#pragma once

#include <cstdint>

#include "services/ini_store.h"

// The number format of Gerber output files as the format dialog keeps it:
// the unit and the integer and decimal digits of coordinates, in section
// "GBR_OUT_PUT" of the settings file. The export reads the same keys with
// the same defaults, so whichever reads a new settings file first stores
// what the other would have.
namespace gerber_format_keys {
inline constexpr char section[] = "GBR_OUT_PUT";
inline constexpr int32_t inch_unit = 1;
inline constexpr int32_t metric_unit = 2;
inline constexpr int32_t default_unit = inch_unit;
inline constexpr int32_t default_int_digits = 3;
// Five decimals: a 3.5 inch file has a grid of ten micro-inches.
inline constexpr int32_t default_dec_digits = 5;
// The fewest integer digits that hold a board's coordinates.
inline constexpr int32_t min_inch_int_digits = 2;
inline constexpr int32_t min_metric_int_digits = 3;
}  // namespace gerber_format_keys

class gerber_format_edit {
public:
    // The digit lists hold "1" up to these; an item's index is its digits
    // less one.
    static constexpr int int_items = 6;
    static constexpr int dec_items = 7;
    static constexpr int index_of_digits(int32_t digits) { return digits - 1; }
    // A stored value outside its list shows as "3".
    static constexpr int fallback_index = 3 - 1;

    // Reads the three keys (a read stores the default of a missing key).
    void load(CIni& settings);
    // Stores unit, the integer digits (raised to the unit's minimum) and the
    // decimal digits, the file written once.
    void store(CIni& settings) const;

    bool inch() const { return unit_ == gerber_format_keys::inch_unit; }
    int int_index() const { return int_index_; }
    int dec_index() const { return dec_index_; }

    // A unit chosen: the integer digits rise to its minimum.
    void choose_unit(int32_t unit);
    // An integer list item chosen: raised to the unit's minimum.
    void choose_int_index(int index);
    void choose_dec_index(int index);

private:
    int min_int_index() const;

    int32_t unit_ = gerber_format_keys::default_unit;
    int int_index_ = index_of_digits(gerber_format_keys::default_int_digits);
    int dec_index_ = index_of_digits(gerber_format_keys::default_dec_digits);
};
