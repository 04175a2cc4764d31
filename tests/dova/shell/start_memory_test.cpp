// The start's heap advice: large blocks then come from the heap, in memory
// the system may back with large pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/start_memory.h"

namespace {

// The VmFlags line of the mapping that holds the address; empty if none.
std::string mapping_flags(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') inside = a >= from && a < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool large_pages_offered() {
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

TEST(StartMemory, LargeBlocksComeFromTheAdvisedHeap) {
    UseLargePagesForTheHeap();
    constexpr std::size_t picture = std::size_t(1920) * 1080 * 4;  // a window's picture [bytes]
    void* block = std::malloc(picture);
    ASSERT_NE(block, nullptr);
    // From the heap (below its break), not a mapping of its own.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block), reinterpret_cast<std::uintptr_t>(sbrk(0)));
    const std::string flags = mapping_flags(static_cast<char*>(block) + picture / 2);
    std::free(block);
    if (!large_pages_offered()) GTEST_SKIP() << "this system offers no large pages";
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

}  // namespace
