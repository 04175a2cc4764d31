#pragma once

// What every extern "C" shell of boardcore uses: the work handle, a guard
// that keeps exceptions from crossing into C, and a compile-time check of
// each shell against its row in common/boardcore_api.h.

#include <utility>

#include "common/boardcore_api.h"
#include "document/work/pcb_work.h"

namespace dova::boardcore {

// The host's handle is a pcb_work made by one of the factories, or null.
inline pcb_work* work_of(void* handle) noexcept { return static_cast<pcb_work*>(handle); }

// Runs the body; an exception gives the row's neutral result instead.
template <class R, class F>
R guarded(R neutral, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        return neutral;
    }
}
template <class F>
void guarded(F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
    }
}

// A shell whose type differs from its row does not convert, and so does not
// compile: the program would otherwise pass it arguments wrongly.
template <boardcore_export E, class F>
constexpr bool matches_row(F* shell) {
    const boardcore_export_fn<E> as_bound = shell;
    return as_bound != nullptr;
}

}  // namespace dova::boardcore

#define BOARDCORE_CHECK_ROW(name)                                                               \
    static_assert(::dova::boardcore::matches_row<boardcore_export::name>(&name), #name " row")
