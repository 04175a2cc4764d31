#include "document/bindings/bound_libraries.h"

#include <cstddef>
#include <mutex>
#include <new>

namespace dova::boardcore {

namespace {

// More than the binders ever keep (paint, polygons, PDF).
constexpr size_t kept_library_capacity = 8;

}  // namespace

void keep_library_open(dova::platform::dynamic_library library) {
    // Pinned, the library stays mapped whoever closes it. Its handle is kept
    // open as well, in static storage that is never destroyed, so nothing
    // closes it at exit while other modules' exit handlers still use it.
    // The storage is no heap block: a host that unloads boardcore leaves no
    // allocation behind that nothing points to any more.
    library.pin();
    static std::mutex guard;
    alignas(dova::platform::dynamic_library) static std::byte
        kept[kept_library_capacity][sizeof(dova::platform::dynamic_library)];
    static size_t used = 0;
    std::lock_guard lock(guard);
    // Past the capacity the pinned library's handle closes here; the
    // library stays mapped all the same.
    if (used < kept_library_capacity) new (kept[used++]) dova::platform::dynamic_library(std::move(library));
}

bool every_entry_bound(std::span<const dova::platform::entry_binding> entries) {
    for (const auto& e : entries)
        if (!*e.slot) return false;
    return true;
}

}  // namespace dova::boardcore
