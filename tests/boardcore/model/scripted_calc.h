#pragma once

#include <cstdint>

#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "test_support.h"

namespace dova::test {

// The scripted polycalc stand-in (tests/boardcore/output/scripted_polycalc.cpp)
// bound into boardcore's table, with its test controls. One per program,
// bound on first use: such a program never binds the real library.
struct scripted_calc {
    platform::dynamic_library lib;
    void (*set_failing)(bool) = nullptr;
    void (*set_failing_union)(bool) = nullptr;
    int32_t (*lists_alive)() = nullptr;

    scripted_calc() {
        const auto path = test_module("scripted_polycalc.so");
        if (boardcore::bind_polycalc_file(path.string()) != 0 || !lib.open(path)) return;
        set_failing = reinterpret_cast<void (*)(bool)>(lib.symbol("scripted_set_failing"));
        set_failing_union = reinterpret_cast<void (*)(bool)>(lib.symbol("scripted_set_failing_union"));
        lists_alive = reinterpret_cast<int32_t (*)()>(lib.symbol("scripted_lists_alive"));
    }
};

inline scripted_calc& scripted_polycalc() {
    static scripted_calc c;
    return c;
}

}  // namespace dova::test
