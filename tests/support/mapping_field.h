#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

// A field of the kernel's record of the mapping that holds the address
// ("VmFlags", "AnonHugePages"): the text after its name and colon, or ""
// when no mapping holds the address.
inline std::string mapping_field(const void* address, const std::string& field) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
    }
    return {};
}

// Whether that mapping is advised for large pages (its flags hold "hg").
inline bool advised_for_large_pages(const void* address) {
    return (mapping_field(address, "VmFlags") + " ").find(" hg ") != std::string::npos;
}
