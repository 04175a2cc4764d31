#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace dova::platform {

// The folder of the running program: libraries and plug-ins are only ever
// loaded from here.
std::filesystem::path program_folder();

// An open shared library, closed when the object goes. Opening takes an
// absolute path only: a bare name would go through the loader's search
// path, a relative one through the working folder.
class dynamic_library {
public:
    dynamic_library() = default;
    ~dynamic_library();
    dynamic_library(dynamic_library&& other) noexcept;
    dynamic_library& operator=(dynamic_library&& other) noexcept;
    dynamic_library(const dynamic_library&) = delete;
    dynamic_library& operator=(const dynamic_library&) = delete;

    // Opens the file; false (with error() set) when the path is not absolute
    // or the file cannot be loaded.
    bool open(const std::filesystem::path& absolute_path);
    // Opens a file of the program folder by its file name.
    bool open_in_program_folder(const std::string& file_name);
    // Opens an installed system library by its versioned name
    // ("libcurl.so.4"), found as the loader finds the program's own
    // dependencies; a name holding a '/' is refused. For libraries only one
    // seldom used command needs, loaded when it runs instead of at start.
    bool open_system_library(const std::string& soname);
    void close();
    // Keeps the open library mapped until the process ends, whoever closes
    // it and whenever: for libraries whose entries are kept in tables for
    // the life of the process. At exit, closing such a library from a
    // static's destructor would otherwise unmap code that another module's
    // exit handlers are still running. False when nothing is open.
    bool pin();

    bool is_open() const { return handle_ != nullptr; }
    // Address of an exported entry, or null.
    void* symbol(const char* name) const;
    const std::string& error() const { return error_; }

private:
    // dlopen of a checked name; sets error_ on failure.
    bool load(const std::string& name);

    void* handle_ = nullptr;
    std::string error_;
};

// Pins the library and keeps its handle open for the life of the process,
// for binders whose tables point into it. The handle is kept in static
// storage that is never destroyed, so nothing closes it at exit while other
// modules' exit handlers still use it; the storage is no heap block either,
// so a host that unloads the module holding it leaves no allocation behind
// that nothing points to any more. Past a handful of libraries a module
// keeps, the handle closes here and the pinned library stays mapped.
void keep_library_open(dynamic_library library);

// Binder codes shared by every run-time binding of the system.
enum bind_code : int32_t {
    bind_ok = 0,
    bind_library_missing = 1,
    bind_entry_missing = 2,
};

// One named entry and the slot that receives its address.
struct entry_binding {
    const char* name;
    void** slot;
};

// Binds every entry of the table from the library. When an entry is
// missing, all slots are cleared: a partly bound table would let a caller
// jump through a null slot.
int32_t bind_entries(const dynamic_library& library, std::span<const entry_binding> table);

// Opens file_name from the program folder and binds the table into it. An
// absolute path is opened as it stands (tests bind stand-ins kept outside
// the program folder); anything else with a folder in it is refused.
int32_t load_and_bind(dynamic_library& library, const std::string& file_name,
                      std::span<const entry_binding> table);

// Typed slot for a function pointer, for building binding tables.
template <class F>
entry_binding bind_slot(const char* name, F*& slot) {
    return entry_binding{name, reinterpret_cast<void**>(&slot)};
}

}  // namespace dova::platform

namespace dova::platform {

// Whether the library at the absolute path is mapped into the process now
// (looked up without loading it).
bool library_is_loaded(const std::filesystem::path& absolute_path);

}  // namespace dova::platform
