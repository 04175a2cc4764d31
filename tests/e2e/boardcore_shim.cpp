// A test module standing in front of the built boardcore.so while that does
// not yet export every entry the program binds: each entry is forwarded to
// "boardcore_real.so" beside this module when that exports it, and
// answers 0 (or nothing) otherwise. Reading and drawing are the real
// library's; the entries answered here are named on standard error once.
// The end-to-end scripts install it only when entries are missing.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>

#include "common/boardcore_api.h"
#include "common/dova_export.h"
#include "dynlib/dynlib.h"
#include "export_params.h"

namespace {

// The folder this module was loaded from: a benchmark loads it from a
// program folder other than its own.
std::filesystem::path own_folder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&own_folder), &info) == 0 || info.dli_fname == nullptr) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

const dova::platform::dynamic_library& real_boardcore() {
    static const dova::platform::dynamic_library lib = [] {
        dova::platform::dynamic_library l;
        if (!l.open(own_folder() / "boardcore_real.so")) std::fprintf(stderr, "boardcore shim: %s\n", l.error().c_str());
        return l;
    }();
    return lib;
}

void* real_entry(const char* name) {
    void* entry = real_boardcore().symbol(name);
    if (entry == nullptr) std::fprintf(stderr, "boardcore shim: %s answered by a stand-in\n", name);
    return entry;
}

template <class R>
R empty_answer() {
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace

#define SHIM_EXPORT_ROW(name, result, params)                                                   \
    DOVA_EXPORT result name(FAKE_PARAMS params) noexcept {                                      \
        using entry = result(*) params;                                                         \
        static const entry real = reinterpret_cast<entry>(real_entry(#name));                   \
        if (real != nullptr) return real(FAKE_ARGS params);                                     \
        return empty_answer<result>();                                                          \
    }
#define SHIM_EXPORT_required(name, result, params) SHIM_EXPORT_ROW(name, result, params)
#define SHIM_EXPORT_optional(name, result, params) SHIM_EXPORT_ROW(name, result, params)
#define SHIM_EXPORT_unbound(name, result, params)
#define SHIM_EXPORT(name, role, result, params) SHIM_EXPORT_##role(name, result, params)
DOVA_BOARDCORE_EXPORTS(SHIM_EXPORT)
