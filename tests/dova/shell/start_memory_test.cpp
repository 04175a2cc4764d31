// The start's heap advice: large blocks then come from the heap, in memory
// the system may back with large pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/startup/start_memory.h"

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

// Run in a process of its own: the advice needs a heap that the tests
// before it have not grown, and it changes the heap for every test after.
void advise_and_check() {
    UseLargePagesForTheHeap();
    constexpr std::size_t picture = std::size_t(1920) * 1080 * 4;  // a window's picture [bytes]
    void* block = std::malloc(picture);
    // From the heap (below its break), not a mapping of its own.
    if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) >= reinterpret_cast<std::uintptr_t>(sbrk(0))) {
        std::fprintf(stderr, "the block is not in the heap\n");
        std::_Exit(1);
    }
    const std::string flags = mapping_flags(static_cast<char*>(block) + picture / 2);
    if (large_pages_offered() && flags.find(" hg") == std::string::npos) {
        std::fprintf(stderr, "no large-page advice: %s\n", flags.c_str());
        std::_Exit(2);
    }
    RelaxHeapAfterStart();
    std::free(block);
    std::_Exit(0);
}

TEST(StartMemory, LargeBlocksComeFromTheAdvisedHeap) {
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer brings its own allocator: there is no C library
    // heap for the advice to act on, so there is nothing to check here.
    GTEST_SKIP() << "the address sanitizer replaces the C library heap";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(advise_and_check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
