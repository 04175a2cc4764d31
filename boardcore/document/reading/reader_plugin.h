#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/plugin_contract.h"
#include "dynlib/dynlib.h"

namespace dova::boardcore {

// The factor every reader callback multiplies incoming lengths by: 1.0 at
// the start of every read, changed only by the reader itself (slot 19), and
// kept after the read. One read at a time in the process.
extern double reader_unit_scale;

// The program folder as every plug-in's _AB receives it (code page 936),
// refreshed at every load.
extern std::string reader_host_folder;

// The entries of one loaded reader plug-in. _AB takes the path as UTF-16
// for the Gerber and drill readers and as code page 936 for the others; the
// member of the other kind stays null.
struct reader_plugin_entries {
    reader_identify_fn AA = nullptr;  // looked up, never called
    reader_read_wide_fn AB_wide = nullptr;
    reader_read_narrow_fn AB_narrow = nullptr;
    reader_register_fn AC = nullptr;          // the 18-argument form (types 5, 7, 10)
    reader_register_cad_fn AC_cad = nullptr;  // the 15-argument form (type 6)
    reader_register_gerber_fn AC_ex2 = nullptr;
    reader_read_again_fn AB_add = nullptr;  // type 6 only
    reader_read_end_fn AB_end = nullptr;    // type 6 only
    reader_take_table_fn RBK_NW1 = nullptr;  // optional for every type
};

// A reader plug-in loaded for one read. Its entries point into the library
// it holds, so they go with it: the object unloads the library when it is
// destroyed, and nothing else keeps an entry.
struct reader_plugin_module {
    int32_t type = 0;
    reader_plugin_entries entries;
    dova::platform::dynamic_library library;
};

// Sets reader_unit_scale to 1.0 and loads the plug-in of the type from the
// program folder (1 gerberread, 5 odbimport, 6 cadimport, 7 ipcimport,
// 10 drillread), printing a trace line when it cannot be loaded. Null for
// any other type, for a library that cannot be loaded, and for one that
// lacks an entry its type requires (_AB and: type 1 _AC_ex2; type 6 _AC,
// _AB_add and _AB_end; types 5, 7 and 10 _AA and _AC); a refused library
// is unloaded at once. _AA and _RBK_NW1 are optional where not required.
std::unique_ptr<reader_plugin_module> load_reader_plugin(int32_t type);

// The file load_reader_plugin opens for a type: a name in the program folder
// (the default) or, for tests' stand-ins, an absolute path. An empty name
// restores the default.
void use_reader_plugin_file(int32_t type, const std::string& file_name);

// Entries linked into the process, used in place of any file for the type:
// a fuzzing program runs the plug-ins' readers through the whole driver
// where no module can be loaded. Null restores the file.
void use_linked_reader_plugin(int32_t type, const reader_plugin_entries* entries);

}  // namespace dova::boardcore
