// The flat surface of fake_boardcore.so: every bound export of boardcore,
// each recording its call in the module's own fake, and the control entry.
// A variant leaves one row out: it is built with FAKE_OMIT_<name> defined as
// FAKE_PROBE, which gives that export hidden visibility.

#include <cstring>

#include "common/dova_export.h"
#include "fake_boardcore.h"

using dova::test::fake_boardcore;

// Named parameters for a row's parenthesised type list: FAKE_PARAMS(int, double)
// gives `int a1, double a2`, FAKE_ARGS the names `a1, a2`.
#define FAKE_COUNT(...) FAKE_COUNT_I(__VA_ARGS__ __VA_OPT__(,) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define FAKE_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, n, ...) n
#define FAKE_CAT(a, b) FAKE_CAT_I(a, b)
#define FAKE_CAT_I(a, b) a##b
#define FAKE_PARAMS(...) FAKE_CAT(FAKE_P, FAKE_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define FAKE_ARGS(...) FAKE_CAT(FAKE_A, FAKE_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define FAKE_P0() 
#define FAKE_A0() 
#define FAKE_P1(t1) t1 a1
#define FAKE_A1(t1) a1
#define FAKE_P2(t1, t2) t1 a1, t2 a2
#define FAKE_A2(t1, t2) a1, a2
#define FAKE_P3(t1, t2, t3) t1 a1, t2 a2, t3 a3
#define FAKE_A3(t1, t2, t3) a1, a2, a3
#define FAKE_P4(t1, t2, t3, t4) t1 a1, t2 a2, t3 a3, t4 a4
#define FAKE_A4(t1, t2, t3, t4) a1, a2, a3, a4
#define FAKE_P5(t1, t2, t3, t4, t5) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5
#define FAKE_A5(t1, t2, t3, t4, t5) a1, a2, a3, a4, a5
#define FAKE_P6(t1, t2, t3, t4, t5, t6) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6
#define FAKE_A6(t1, t2, t3, t4, t5, t6) a1, a2, a3, a4, a5, a6
#define FAKE_P7(t1, t2, t3, t4, t5, t6, t7) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7
#define FAKE_A7(t1, t2, t3, t4, t5, t6, t7) a1, a2, a3, a4, a5, a6, a7
#define FAKE_P8(t1, t2, t3, t4, t5, t6, t7, t8) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8
#define FAKE_A8(t1, t2, t3, t4, t5, t6, t7, t8) a1, a2, a3, a4, a5, a6, a7, a8
#define FAKE_P9(t1, t2, t3, t4, t5, t6, t7, t8, t9) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9
#define FAKE_A9(t1, t2, t3, t4, t5, t6, t7, t8, t9) a1, a2, a3, a4, a5, a6, a7, a8, a9
#define FAKE_P10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10
#define FAKE_A10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10
#define FAKE_P11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11
#define FAKE_A11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11
#define FAKE_P12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12
#define FAKE_A12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12
#define FAKE_P13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13
#define FAKE_A13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13
#define FAKE_P14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14
#define FAKE_A14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14
#define FAKE_P15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14, t15 a15
#define FAKE_A15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15
#define FAKE_P16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7, t8 a8, t9 a9, t10 a10, t11 a11, t12 a12, t13 a13, t14 a14, t15 a15, t16 a16
#define FAKE_A16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16

// FAKE_OMITTED(name) is 1 when FAKE_OMIT_<name> is defined as FAKE_PROBE.
#define FAKE_PROBE ~, 1
#define FAKE_SECOND(a, b, ...) b
#define FAKE_IS_PROBE(...) FAKE_SECOND(__VA_ARGS__, 0, 0)
#define FAKE_OMITTED(name) FAKE_IS_PROBE(FAKE_OMIT_##name)
#define FAKE_VISIBILITY_0 "default"
#define FAKE_VISIBILITY_1 "hidden"
#define FAKE_VISIBILITY(name) FAKE_CAT(FAKE_VISIBILITY_, FAKE_OMITTED(name))

#define FAKE_EXPORT_ROW(name, role, result, params)                                     \
    extern "C" __attribute__((visibility(FAKE_VISIBILITY(name)))) result name(          \
        FAKE_PARAMS params) noexcept {                                                  \
        return fake_boardcore::instance().call<boardcore_export::name>(FAKE_ARGS params); \
    }
#define FAKE_EXPORT_required(name, result, params) FAKE_EXPORT_ROW(name, required, result, params)
#define FAKE_EXPORT_optional(name, result, params) FAKE_EXPORT_ROW(name, optional, result, params)
#define FAKE_EXPORT_unbound(name, result, params)
#define FAKE_EXPORT(name, role, result, params) FAKE_EXPORT_##role(name, result, params)
DOVA_BOARDCORE_EXPORTS(FAKE_EXPORT)

DOVA_EXPORT int32_t fake_boardcore_control(int32_t op, char* out, int32_t out_size) noexcept {
    auto& fake = fake_boardcore::instance();
    switch (op) {
    case fake_control_log: {
        std::string text;
        for (const auto& line : fake.log()) text += line + "\n";
        if (out && out_size > 0) {
            const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(out_size) - 1);
            std::memcpy(out, text.data(), n);
            out[n] = '\0';
        }
        return static_cast<int32_t>(text.size());
    }
    case fake_control_reset:
        fake.reset();
        return 0;
    default:
        return -1;
    }
}
