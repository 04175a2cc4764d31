#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "mapping_field.h"
#include "memory/thread_heap.h"

TEST(ThreadHeap, AWorkersHeapComesInLargePagesAndTheMainHeapIsLeftToTheStart) {
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer brings its own allocator: there are no C library
    // thread heaps for the advice to find.
    GTEST_SKIP() << "the address sanitizer replaces the C library heap";
#endif
    bool worker_advised = false;
    std::string worker_flags;
    std::thread worker([&] {
        dova::platform::advise_thread_heap_large_pages();
        // A block taken after the advice, as the worker's items are.
        constexpr std::size_t bytes = 64 << 10;
        void* block = std::malloc(bytes);
        if (block == nullptr) return;
        std::memset(block, 1, bytes);
        worker_flags = mapping_field(block, "VmFlags");
        worker_advised = advised_for_large_pages(block);
        std::free(block);
    });
    worker.join();
    ASSERT_FALSE(worker_flags.empty()) << "the worker's block lies in no mapping";
    EXPECT_TRUE(worker_advised) << worker_flags;

    // The main thread allocates from the program's break heap, which the
    // start advises itself (from its start, never a guess at its bounds).
    dova::platform::advise_thread_heap_large_pages();
    void* block = std::malloc(64);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 64);
    EXPECT_FALSE(advised_for_large_pages(block)) << mapping_field(block, "VmFlags");
    std::free(block);
}
