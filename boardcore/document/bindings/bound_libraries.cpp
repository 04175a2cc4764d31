#include "document/bindings/bound_libraries.h"

#include <mutex>
#include <vector>

namespace dova::boardcore {

void keep_library_open(dova::platform::dynamic_library library) {
    // Never destroyed: a library kept here is used until the process ends,
    // also by other modules' exit handlers, so nothing may close it at exit.
    static std::mutex guard;
    static auto& kept = *new std::vector<dova::platform::dynamic_library>;
    library.pin();
    std::lock_guard lock(guard);
    kept.push_back(std::move(library));
}

bool every_entry_bound(std::span<const dova::platform::entry_binding> entries) {
    for (const auto& e : entries)
        if (!*e.slot) return false;
    return true;
}

}  // namespace dova::boardcore
