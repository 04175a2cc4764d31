/*
 * Turns a marker type into a table slot and returns that slot's outline by reference, or the
 * shared default's when the slot is missing or null.
 */
#include "model/marker_symbols.h"

namespace dova::boardcore {

std::vector<std::unique_ptr<marker_symbol>> marker_symbol_table;

namespace {

// The table entry of a marker type, or -1 for types that have none.
int32_t marker_entry(int32_t type) {
    switch (type) {
    case 1:
    case 2:
        return 0;
    case 11:
        return 1;
    case 21:
        return 2;
    case 31:
        return 3;
    default:
        return -1;
    }
}

}  // namespace

const marker_symbol& marker_default_symbol() {
    static const marker_symbol symbol;
    return symbol;
}

const Tbase_shapeEx& marker_symbol_outline(int32_t type) {
    const int32_t entry = marker_entry(type);
    // Type 31 needs entry 3, so a table of three symbols fails the size test and gets the default.
    if (entry >= 0 && static_cast<size_t>(entry) < marker_symbol_table.size()) {
        const auto& symbol = marker_symbol_table[static_cast<size_t>(entry)];
        // This reference dies with the symbol, so replacing the entry or clearing the table
        // invalidates it.
        if (symbol) return symbol->outline;
    }
    return marker_default_symbol().outline;
}

}  // namespace dova::boardcore
