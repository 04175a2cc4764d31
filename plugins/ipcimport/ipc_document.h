#pragma once

// One IPC-2581 read: the whole text checked by the parser, then its Content
// dictionaries and its Ecad data walked into the host one element at a time.

#include <string>
#include <string_view>

#include "common/plugin_contract.h"

namespace dova::ipc {

// Reads the XML text into the host. 0 when the text is not a well-formed
// document with an "IPC-2581" root (or nests too deep to parse): then no
// callback is called. 1 otherwise. An element holding a value that cannot
// be placed is skipped with a line "ipcimport: FILE:LINE: PATH: ..." on
// standard output (FILE: file_name), and the read goes on.
int32_t ipc_read_text(std::string text, const reader_callbacks& host, void* work, std::string_view file_name = "");

// The same for a file by its code page 936 path; 0 when it cannot be read.
int32_t ipc_read_file(std::string_view gbk_path, const reader_callbacks& host, void* work);

}  // namespace dova::ipc
