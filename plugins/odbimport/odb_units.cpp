/*
 * Keeps a file's scale to inches up to date: read_units_line recognises a units record by its word
 * code, takes the value out of it and lets units_factor choose the new factor or keep the old one.
 */
#include "odb_units.h"

#include "odb_text.h"

namespace dova::odb {

double units_factor(std::string_view units_value, double current) {
    if (starts_with_letters(units_value, "MM")) return mm_to_inch;
    if (starts_with_letters(units_value, "INCH")) return 1.0;
    return current;
}

bool read_units_line(const odb_line_words& words, double& factor) {
    const odb_word first = words.word(1);
    if (word_code(first) != code_units) return false;
    // The code check guarantees at least the five letters of "UNITS", so this cut stays in range.
    // "UNITS=MM" leaves "=MM", and "UNITS MM" leaves nothing, so its value comes from the second
    // word.
    odb_word value = first.substr(5);
    if (!value.empty() && value.front() == '=') value.remove_prefix(1);
    else if (value.empty()) value = words.word(2);
    factor = units_factor(value, factor);
    return true;
}

}  // namespace dova::odb
