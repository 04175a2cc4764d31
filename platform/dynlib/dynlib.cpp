/*
 * Wraps dlopen handles in an owning object and fills tables of function pointers from them. The
 * open functions check the name by their own rule and then meet in load(), which sets or clears
 * the error text. Binding is all or nothing: a failure leaves each slot of the table null.
 * Libraries whose entries outlive their owner are handed to keep_library_open, which pins them and
 * stores the handle.
 */
#include "dynlib/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>

namespace dova::platform {

std::filesystem::path program_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The empty path makes open_in_program_folder refuse the name, instead of looking in some
    // other folder.
    if (ec) return {};
    return exe.parent_path();
}

dynamic_library::~dynamic_library() { close(); }

dynamic_library::dynamic_library(dynamic_library&& other) noexcept
    : handle_(other.handle_), error_(std::move(other.error_)) {
    // Only one object may own the handle, or it would be closed twice.
    other.handle_ = nullptr;
}

dynamic_library& dynamic_library::operator=(dynamic_library&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        error_ = std::move(other.error_);
        other.handle_ = nullptr;
    }
    return *this;
}

bool dynamic_library::open(const std::filesystem::path& absolute_path) {
    // Closed before the check, so a refused path also leaves the object empty, not holding the
    // earlier library.
    close();
    if (!absolute_path.is_absolute()) {
        error_ = "not an absolute path: " + absolute_path.string();
        return false;
    }
    return load(absolute_path.string());
}

bool dynamic_library::load(const std::string& name) {
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the library's symbols from serving later loads.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot load " + name;
        return false;
    }
    error_.clear();
    return true;
}

bool dynamic_library::open_in_program_folder(const std::string& file_name) {
    const auto folder = program_folder();
    // A slash could lead out of the program folder, as in "../x.so".
    if (folder.empty() || file_name.empty() || file_name.find('/') != std::string::npos) {
        close();
        error_ = "bad library name: " + file_name;
        return false;
    }
    return open(folder / file_name);
}

bool dynamic_library::open_system_library(const std::string& soname) {
    close();
    if (soname.empty() || soname.find('/') != std::string::npos) {
        error_ = "bad system library name: " + soname;
        return false;
    }
    return load(soname);
}

void dynamic_library::close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

bool dynamic_library::pin() {
    if (!handle_) return false;
    link_map* map = nullptr;
    // The loader's own record gives the name it mapped the library under, so the second open finds
    // the same one.
    if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return false;
    // Opening the mapped file again with the no-delete flag marks it for the
    // process; the extra handle is not needed after that.
    void* again = ::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    if (!again) return false;
    ::dlclose(again);
    return true;
}

void keep_library_open(dynamic_library library) {
    // More than any module's binders ever keep (paint, polygons, PDF, the
    // raster libraries).
    constexpr std::size_t capacity = 8;
    library.pin();
    static std::mutex guard;
    alignas(dynamic_library) static std::byte kept[capacity][sizeof(dynamic_library)];
    static std::size_t used = 0;
    std::lock_guard lock(guard);
    // The lock covers both the test and the increment, so two threads never build into the same
    // place.
    if (used < capacity) new (kept[used++]) dynamic_library(std::move(library));
}

void* dynamic_library::symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return ::dlsym(handle_, name);
}

int32_t bind_entries(const dynamic_library& library, std::span<const entry_binding> table) {
    if (!library.is_open()) {
        for (const auto& e : table) *e.slot = nullptr;
        return bind_library_missing;
    }
    for (const auto& e : table) {
        *e.slot = library.symbol(e.name);
        if (!*e.slot) {
            // If the second of three entries is missing, the first slot is already set and the
            // third may hold an older address; both are cleared.
            for (const auto& other : table) *other.slot = nullptr;
            return bind_entry_missing;
        }
    }
    return bind_ok;
}

int32_t load_and_bind(dynamic_library& library, const std::string& file_name,
                      std::span<const entry_binding> table) {
    const bool opened = std::filesystem::path(file_name).is_absolute() ? library.open(file_name)
                                                                        : library.open_in_program_folder(file_name);
    if (!opened) {
        for (const auto& e : table) *e.slot = nullptr;
        return bind_library_missing;
    }
    const int32_t rc = bind_entries(library, table);
    // The slots are null by now, so none is left pointing into a library that this may unmap.
    if (rc != bind_ok) library.close();
    return rc;
}

}  // namespace dova::platform

namespace dova::platform {

bool library_is_loaded(const std::filesystem::path& absolute_path) {
    // With RTLD_NOLOAD a library that is not mapped gives null, and none of its start-up code
    // runs.
    void* handle = ::dlopen(absolute_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return false;
    ::dlclose(handle);  // drops the reference the lookup took
    return true;
}

}  // namespace dova::platform
