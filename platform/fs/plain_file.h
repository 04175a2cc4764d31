#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace dova::platform {

// Whether the path names a regular file (links followed), asked by a stat,
// which never waits. Readers ask before they open a file they were handed:
// opening or reading a pipe or device can wait forever or never end.
bool is_plain_file(const std::filesystem::path& path);

// Closes a stream that open_plain_file opened.
struct plain_file_closer {
    void operator()(std::FILE* f) const;
};
using plain_file_stream = std::unique_ptr<std::FILE, plain_file_closer>;

// A regular file opened for reading in binary; null when it cannot be
// opened or is a folder, pipe or device, which is refused before any open.
plain_file_stream open_plain_file(const std::filesystem::path& path);

}  // namespace dova::platform
