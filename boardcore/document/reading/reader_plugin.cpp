// Loading one reader plug-in per read and looking up its entries.
#include "document/reading/reader_plugin.h"

#include <cstdio>
#include <map>

#include "document/work/settings.h"

namespace dova::boardcore {

double reader_unit_scale = 1.0;
std::string reader_host_folder;

namespace {

struct plugin_file {
    const char* file;
    const char* load_failed;  // printed when the library cannot be loaded
};

// The library of each plug-in type; types not listed have none.
const std::map<int32_t, plugin_file>& plugin_files() {
    static const std::map<int32_t, plugin_file> files{
        {reader_type_gerber, {"gerberread.so", "error dlopen - gerberread.so\r\n"}},
        {reader_type_odb, {"odbimport.so", "error dlopen - odbimport.so\r\n"}},
        {reader_type_cad, {"cadimport.so", "error dlopen - cadimport.so\r\n"}},
        {reader_type_ipc, {"ipcimport.so", "error dlopen - ipcimport.so\r\n"}},
        {reader_type_drill, {"drillread.so", "error dlopen - drillread.so\r\n"}},
    };
    return files;
}

// Files tests put in place of the defaults.
std::map<int32_t, std::string>& replaced_files() {
    static std::map<int32_t, std::string> files;
    return files;
}

void trace(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

template <class F>
void look_up(const dova::platform::dynamic_library& library, const char* name, F*& slot) {
    slot = reinterpret_cast<F*>(library.symbol(name));
}

bool wide_path_type(int32_t type) { return type == reader_type_gerber || type == reader_type_drill; }

// Whether the entries the type requires are there.
bool acceptable(int32_t type, const reader_plugin_entries& e) {
    if (!e.AB_wide && !e.AB_narrow) return false;
    switch (type) {
    case reader_type_gerber: return e.AC_ex2 != nullptr;
    case reader_type_cad: return e.AC_cad && e.AB_add && e.AB_end;
    default: return e.AA && e.AC;
    }
}

// Entries tests link in, by type.
std::map<int32_t, reader_plugin_entries>& linked_entries() {
    static std::map<int32_t, reader_plugin_entries> linked;
    return linked;
}

}  // namespace

void use_linked_reader_plugin(int32_t type, const reader_plugin_entries* entries) {
    if (entries)
        linked_entries()[type] = *entries;
    else
        linked_entries().erase(type);
}

void use_reader_plugin_file(int32_t type, const std::string& file_name) {
    if (file_name.empty())
        replaced_files().erase(type);
    else
        replaced_files()[type] = file_name;
}

std::unique_ptr<reader_plugin_module> load_reader_plugin(int32_t type) {
    reader_unit_scale = 1.0;
    const auto known = plugin_files().find(type);
    if (known == plugin_files().end()) return nullptr;
    if (type == reader_type_drill) trace("read  ---drl\r\n");
    reader_host_folder = program_dir;

    auto plugin = std::make_unique<reader_plugin_module>();
    plugin->type = type;
    if (const auto linked = linked_entries().find(type); linked != linked_entries().end()) {
        plugin->entries = linked->second;
        return acceptable(type, plugin->entries) ? std::move(plugin) : nullptr;
    }
    const auto replaced = replaced_files().find(type);
    const std::string file = replaced != replaced_files().end() ? replaced->second : known->second.file;
    // Only _AB is bound as a table: a missing optional entry must not clear
    // the others, so the rest are looked up one by one.
    void* read_entry = nullptr;
    const dova::platform::entry_binding required[] = {{"_AB", &read_entry}};
    const int32_t rc = dova::platform::load_and_bind(plugin->library, file, required);
    if (rc == dova::platform::bind_library_missing) {
        trace(known->second.load_failed);
        return nullptr;
    }
    if (rc != dova::platform::bind_ok) return nullptr;  // the library is unloaded already

    reader_plugin_entries& e = plugin->entries;
    const auto& lib = plugin->library;
    if (wide_path_type(type))
        look_up(lib, "_AB", e.AB_wide);
    else
        look_up(lib, "_AB", e.AB_narrow);
    look_up(lib, "_AA", e.AA);
    look_up(lib, "_RBK_NW1", e.RBK_NW1);
    if (type == reader_type_gerber) {
        look_up(lib, "_AC_ex2", e.AC_ex2);
    } else if (type == reader_type_cad) {
        look_up(lib, "_AC", e.AC_cad);
        look_up(lib, "_AB_add", e.AB_add);
        look_up(lib, "_AB_end", e.AB_end);
    } else {
        look_up(lib, "_AC", e.AC);
    }
    if (!acceptable(type, e)) return nullptr;  // unloaded with the object
    return plugin;
}

}  // namespace dova::boardcore
