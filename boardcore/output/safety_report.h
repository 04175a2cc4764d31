#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "fs/fs.h"

namespace dova::boardcore {

// The report pair of the clearance checks: "<base>.rep", a text report, and
// "<base>.pbn", binary gap records, both in one folder (the user-files
// folder unless a caller names another). Each is written into a temporary
// file beside its target and replaces it only on close(), so a check that
// fails half-way leaves the previous reports as they were.
inline constexpr const char* safety_report_base_name = "safechk.dis";

struct safety_report {
    std::filesystem::path folder;
    std::filesystem::path text_path;
    std::filesystem::path binary_path;
    std::unique_ptr<dova::platform::atomic_file> text;
    std::unique_ptr<dova::platform::atomic_file> binary;

    // Builds both paths in the folder and opens both files. Returns the
    // binary stream, null when it could not be made; the text stream
    // (text_stream()) may be null independently.
    std::FILE* open();
    std::FILE* text_stream() const { return text ? text->stream() : nullptr; }
    std::FILE* binary_stream() const { return binary ? binary->stream() : nullptr; }
    // Puts both files in place; true only when both were opened and now
    // hold everything written to them.
    bool close();
};

}  // namespace dova::boardcore
