#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dxf_document.h"
#include "dxf_reader.h"

// Our reader's records in the line format of ezdxf_check.py's dump, so the
// two can be compared field by field; and the helpers that run the script.
namespace dova::dxf::test {

std::vector<std::string> dump_lines(const dxf_document& doc);
// One entity's line of that dump; space is "*" or the block's name.
std::string entity_line(const std::string& space, const dxf_entity& e);

// Compares two dumps: the same lines, fields equal as text or, where both
// are numbers, within tolerance relative to their size (at least 1).
// Returns the first difference, empty when they agree.
std::string first_difference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                             double tolerance);

struct read_document {
    dxf_read_result result;
    dxf_document doc;
};
read_document read_file(const std::filesystem::path& path);

// Runs ezdxf_check.py with Debian's python3; false with the output in
// message when it fails.
bool run_ezdxf(const std::vector<std::string>& args, std::string& message);

std::vector<std::string> file_lines(const std::filesystem::path& path);

}  // namespace dova::dxf::test
