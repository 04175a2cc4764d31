/*
 * Loads two helper libraries on first use and hands out tables of their entry points. All callers
 * share the binder that outside() returns; it builds a path from the folder, opens the library and
 * binds its entries, once per library. The folder must therefore be set before a library is first
 * asked for: a later one does not reopen a library already tried, and a failed open is not tried
 * again. A table is given out only if its binding ended in bind_ok, otherwise the caller gets
 * null.
 */
#include "frame/outside_libs.h"

#include <cstdio>
#include <filesystem>

namespace polycalc {

using dova::platform::bind_slot;

void outside_binder::set_folder(const char* folder) {
    std::lock_guard lock(folder_mutex_);
    folder_ = folder ? folder : "";
}

// Empty when the folder is not absolute: a relative folder would resolve
// against the working folder.
std::string outside_binder::path_of(const char* file_name) {
    std::string folder;
    {
        // The folder is copied under the lock, so a set_folder on another thread cannot change it
        // while the path is put together.
        std::lock_guard lock(folder_mutex_);
        folder = folder_;
    }
    // Trailing slashes are dropped before the join: /opt/lib// gives /opt/lib/polyclip.so.
    if (folder.empty()) folder = dova::platform::program_folder().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/" + file_name;
}

// Opens the library by its absolute path; on failure prints the message,
// followed by the path and a line end when asked, and gives false.
static bool open_or_say(dova::platform::dynamic_library& lib, const std::string& path, const char* message,
                        bool with_path) {
    // A relative path fails here without reaching lib.open.
    if (std::filesystem::path(path).is_absolute() && lib.open(path)) return true;
    std::fputs(message, stdout);
    if (with_path) std::printf("%s\r\n", path.c_str());
    std::fflush(stdout);
    return false;
}

const polyclip_table* outside_binder::polyclip() {
    std::call_once(polyclip_once_, [this] {
        if (!open_or_say(polyclip_lib_, path_of("polyclip.so"), "ERROR dlopen - polyclip.so  ", true)) return;
        auto& t = polyclip_;
        // The entry named _cclp_xor fills the slot common, which polygons_common_part uses for the
        // shared area; go by the slot, not by the entry's name.
        const dova::platform::entry_binding table[] = {
            bind_slot("_cclp_create", t.create), bind_slot("_cclp_destroy", t.destroy),
            bind_slot("_cclp_destroy_ex", t.destroy_ex), bind_slot("_cclp_add", t.add),
            bind_slot("_cclp_get", t.get), bind_slot("_cclp_outpol", t.outpol),
            bind_slot("_cclp_xor", t.common), bind_slot("_cclp_sub", t.sub),
            bind_slot("_cclp_ofset", t.ofset),
        };
        polyclip_ok_ = dova::platform::bind_entries(polyclip_lib_, table) == dova::platform::bind_ok;
    });
    return polyclip_ok_ ? &polyclip_ : nullptr;
}

int32_t outside_binder::bind_gapraster() {
    std::call_once(gapraster_once_, [this] {
        if (!open_or_say(gapraster_lib_, path_of("gapraster.so"), "ERROR dlopen -gapraster", false)) {
            // The code is kept, so later calls return the same answer without another attempt or
            // message.
            gapraster_code_ = dova::platform::bind_library_missing;
            return;
        }
        auto& t = gapraster_;
        const dova::platform::entry_binding table[] = {
            bind_slot("_SPCcreateObj", t.create),        bind_slot("_SPCdesObj", t.destroy),
            bind_slot("_SPCbkfunid", t.set_callback),    bind_slot("_SPCaddtypechange", t.set_mode),
            bind_slot("_SPCsolidLineC", t.band_round),   bind_slot("_SPCsolidLineR", t.band_square),
            bind_slot("_SPCcolidC", t.disc),             bind_slot("_SPCsolidR", t.rect),
            bind_slot("_SPCsolidP", t.polygon),          bind_slot("_SPCcmpdis", t.set_distance),
            bind_slot("_saveBp", t.save),                bind_slot("_getBpBuf", t.buffer),
        };
        gapraster_code_ = dova::platform::bind_entries(gapraster_lib_, table);
    });
    return gapraster_code_;
}

const gapraster_table* outside_binder::gapraster() {
    return bind_gapraster() == dova::platform::bind_ok ? &gapraster_ : nullptr;
}

outside_binder& outside() {
    static outside_binder instance;
    return instance;
}

}  // namespace polycalc
