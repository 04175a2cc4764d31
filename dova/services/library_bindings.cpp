/*
 * Loads the program's shared libraries from its folder and fills tables of function pointers with
 * their symbols. Each Bind method goes through load, which builds the path, opens the library and
 * keeps it in libraries_. BindBoardcoreLibrary first binds the drillread and gerberread libraries,
 * then fills the boardcore table, checks it for gaps and hands over the host's values. The
 * glyphscan and qrmaker libraries have separate calls. Failures to load go to the trace.
 */
#include "services/library_bindings.h"

#include <cstdio>

#include "fs/fs.h"
#include "text/text.h"

namespace {

// The loader's path limit in UTF-16 units; a longer path is refused rather
// than cut, which would name another file.
constexpr std::size_t library_path_max_units = 1023;

// A null address leaves a null slot, which is what the later tests for missing functions look for.
template <class F>
void store(F& slot, void* address) {
    slot = reinterpret_cast<F>(address);
}

}  // namespace

void print_binding_trace(std::string_view line) {
    // Written by length because a string_view need not end in a zero; the flush brings the line
    // out at once.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

LibraryBindings::LibraryBindings(std::string program_folder, binding_trace trace)
    : folder_(std::move(program_folder)), trace_(std::move(trace)) {
    // An empty trace becomes one that does nothing, so the methods can call trace_ without testing
    // it.
    if (!trace_) trace_ = [](std::string_view) {};
}

LibraryBindings::load_result LibraryBindings::load(std::string_view file_name) {
    const std::string gbk_path = folder_ + "/" + std::string(file_name);
    load_result result;
    // The UTF-8 path is set before anything can fail, so callers can name it in their trace lines.
    result.path = dova::platform::gbk_to_utf8(gbk_path);
    if (dova::platform::gbk_to_utf16(gbk_path).size() > library_path_max_units) {
        result.error = "path too long";
        return result;
    }
    dova::platform::dynamic_library library;
    if (!library.open(dova::platform::path_from_gbk(gbk_path))) {
        result.error = library.error();
        return result;
    }
    // The library moves into libraries_ to outlive this call. The returned pointer refers to that
    // element, and the Bind methods use it before loading anything else.
    libraries_.push_back(std::move(library));
    result.library = &libraries_.back();
    return result;
}

boardcore_bind_result LibraryBindings::BindBoardcoreLibrary(const boardcore_host_values& host) {
    BindDrillreadLibrary();
    BindGerberreadLibrary();

    boardcore_bind_result result;
    const load_result loaded = load("boardcore.so");
    if (loaded.library) {
        const auto& library = *loaded.library;
#define DOVA_BIND_SLOT_required(name) store(boardcore_.name, library.symbol(#name));
#define DOVA_BIND_SLOT_optional(name) store(boardcore_.name, library.symbol(#name));
#define DOVA_BIND_SLOT_unbound(name)
#define DOVA_BIND_ROW(name, role, res, params) DOVA_BIND_SLOT_##role(name)
        // The role column of the export table picks the macro by token pasting: required and
        // optional rows look up their symbol, unbound rows expand to nothing.
        DOVA_BOARDCORE_EXPORTS(DOVA_BIND_ROW)
#undef DOVA_BIND_ROW
#undef DOVA_BIND_SLOT_unbound
#undef DOVA_BIND_SLOT_optional
#undef DOVA_BIND_SLOT_required
    } else {
        result.library_error = loaded.error;
        trace_("GetLastError " + loaded.error + "  dlopen(\"" + loaded.path +
               " \",RTLD_LAZY); \r\n");
    }

#define DOVA_MISSING_required(name) \
    if (!boardcore_.name) result.missing_required.push_back(#name);
#define DOVA_MISSING_optional(name) \
    if (!boardcore_.name) result.missing_optional.push_back(#name);
#define DOVA_MISSING_unbound(name)
#define DOVA_MISSING_ROW(name, role, res, params) DOVA_MISSING_##role(name)
    // Runs after a failed load too, so the result then also lists the names whose slots are null.
    // A missing optional name is only reported; a missing required one ends the binding before the
    // calls below.
    DOVA_BOARDCORE_EXPORTS(DOVA_MISSING_ROW)
#undef DOVA_MISSING_ROW
#undef DOVA_MISSING_unbound
#undef DOVA_MISSING_optional
#undef DOVA_MISSING_required

    if (!result.missing_required.empty()) return result;

    // boardcore keeps the folder pointer itself, so it must stay put for
    // the life of the program: it is this object's own string.
    boardcore_._getVersio(0, 0, 0.0, folder_.c_str());
    boardcore_._getVersio(1, 0, 0.0, host.text_outline_callback);
    boardcore_._getVersio(21, 0, 0.0, host.pads_layer_name.c_str());
    boardcore_._getVersio(22, 0, 0.0, host.ready_pads_layer_name.c_str());
    // Set only here, once the required slots are filled and the host's values have been passed on.
    result.code = boardcore_bound;
    return result;
}

void LibraryBindings::BindDrillreadLibrary() {
    // The filled slot marks the work as done; while it is null, a later call tries again.
    if (outside_._ZA2) return;
    const load_result loaded = load("drillread.so");
    if (!loaded.library) {
        trace_("error  dlopen(\"drillread.so\",RTLD_LAZY); \r\n");
        return;
    }
    store(outside_._ZA2, loaded.library->symbol("_ZA2"));
}

void LibraryBindings::BindGerberreadLibrary() {
    if (outside_._ZA) return;
    const load_result loaded = load("gerberread.so");
    if (!loaded.library) {
        trace_("error  dlopen(\"" + loaded.path + "  \",RTLD_LAZY); " + loaded.error + "\r\n");
        return;
    }
    store(outside_._ZA, loaded.library->symbol("_ZA"));
}

void LibraryBindings::BindGlyphScanLibrary() {
    if (outside_._glyphscanass) return;
    const load_result loaded = load("glyphscan.so");
    if (!loaded.library) {
        trace_("error dlopen - ");
        return;
    }
    outside_._glyphscanass = loaded.library->symbol("_glyphscanass");
    store(outside_._glyphscanassfile, loaded.library->symbol("_glyphscanassfile"));
    // Only _glyphscanass is tested, here and in the guard above; a missing _glyphscanassfile
    // leaves its slot null without a trace line.
    if (!outside_._glyphscanass) trace_(" glyphscanass get error ");
}

void LibraryBindings::BindQrmakerLibrary() {
    // If the load fails, the slot stays null and the next call tries again.
    if (outside_._getqrstr) return;
    const load_result loaded = load("qrmaker.so");
    if (!loaded.library) {
        trace_("error dlopen - ");
        return;
    }
    store(outside_._getqrstr, loaded.library->symbol("_getqrstr"));
}
