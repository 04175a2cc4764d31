// The flat surface of fake_boardcore.so: every bound export of boardcore,
// each recording its call in the module's own fake, and the control entry.
// A variant leaves one row out: it is built with FAKE_OMIT_<name> defined as
// FAKE_PROBE, which gives that export hidden visibility.

#include <cstring>

#include "common/dova_export.h"
#include "export_params.h"
#include "fake_boardcore.h"

using dova::test::fake_boardcore;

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
