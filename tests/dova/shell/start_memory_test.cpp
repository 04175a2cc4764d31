// The start's heap advice: large blocks then come from the heap, in memory
// the system may back with large pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "mapping_field.h"
#include "shell/startup/start_memory.h"

namespace {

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
    const void* middle = static_cast<char*>(block) + picture / 2;
    if (large_pages_offered() && !advised_for_large_pages(middle)) {
        std::fprintf(stderr, "no large-page advice: %s\n", mapping_field(middle, "VmFlags").c_str());
        std::_Exit(2);
    }
    RelaxHeapAfterStart();
    std::free(block);
    std::_Exit(0);
}

// The libraries' allocations before main reach past the heap's first
// large-page boundary: that large page, already written in small pages, is
// merged into one by the advice instead of staying in small pages. (The
// last block written lies past that boundary, in the advised part.)
void write_then_advise_and_check() {
    constexpr std::size_t piece = 64 << 10;  // [bytes], below the heap's own mapping threshold
    std::vector<char*> written;
    for (int i = 0; i < 48; ++i) {
        auto* p = static_cast<char*>(std::malloc(piece));
        if (p == nullptr) std::_Exit(3);
        std::fill(p, p + piece, char(i));
        written.push_back(p);
    }
    UseLargePagesForTheHeap();
    const long large_kb = std::atol(mapping_field(written.back(), "AnonHugePages").c_str());
    if (large_pages_offered() && large_kb < 2048) {
        std::fprintf(stderr, "the written part of the heap stays in small pages: %ld kB in large ones\n", large_kb);
        std::_Exit(2);
    }
    // The merge keeps what was written.
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i][0] != char(i) || written[i][piece - 1] != char(i)) std::_Exit(4);
    for (char* p : written) std::free(p);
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

TEST(StartMemory, TheHeapWrittenBeforeTheAdviceIsMergedIntoLargePages) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer replaces the C library heap";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(write_then_advise_and_check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
