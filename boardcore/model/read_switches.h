#pragma once

#include <atomic>
#include <cstdint>

namespace dova::boardcore {

// Which optional fields the records being read carry. They describe the
// file, so the reader of the enclosing file sets them before its records
// are read (the board block reader sets read_trace_groups from its own
// version); they keep their values until the next read. One file is read
// at a time.
extern std::atomic<bool> read_trace_labels;  // trace bodies carry a label
extern std::atomic<bool> read_trace_groups;  // trace bodies carry a group number
extern std::atomic<bool> read_text_style;    // text bodies carry a style
extern std::atomic<bool> read_layer_extra;   // layer records carry the extra parameter
extern std::atomic<bool> read_project_56;    // package and part records carry their newest fields

}  // namespace dova::boardcore
