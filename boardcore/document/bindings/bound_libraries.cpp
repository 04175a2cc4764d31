/*
 * Checks whether a binder's slots are all filled; an empty list counts as bound.
 */
#include "document/bindings/bound_libraries.h"

namespace dova::boardcore {

bool every_entry_bound(std::span<const dova::platform::entry_binding> entries) {
    for (const auto& e : entries)
        if (!*e.slot) return false;
    return true;
}

}  // namespace dova::boardcore
