#include "common/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "mapping_field.h"

namespace {

bool large_page_aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % large_page_bytes == 0; }

// The kernel's flags of the mapping that holds p ("hg": advised for large
// pages), or "" when p lies in none.
std::string mapping_flags(const void* p) { return mapping_field(p, "VmFlags"); }

TEST(LargeBlock, IsWholeAdvisedLargePagesThatGoBackWhenItGoes) {
    large_block block(3 << 20);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_EQ(block.size(), 2 * large_page_bytes);
    EXPECT_TRUE(large_page_aligned(block.data()));
    EXPECT_NE(mapping_flags(block.data()).find(" hg"), std::string::npos) << mapping_flags(block.data());
    auto* bytes = static_cast<unsigned char*>(block.data());
    EXPECT_EQ(bytes[0] + bytes[block.size() - 1], 0);  // zeroed
    bytes[block.size() - 1] = 7;                       // the whole length is usable

    const void* at = block.data();
    large_block moved(std::move(block));
    EXPECT_EQ(moved.data(), at);
    EXPECT_EQ(block.data(), nullptr);
    moved = large_block();
    EXPECT_EQ(mapping_flags(at), "");  // unmapped

    EXPECT_EQ(large_block(0).data(), nullptr);
}

TEST(LargeBlockAllocator, LargeArraysAreMappedAndSmallOnesAreNot) {
    std::vector<double, large_block_allocator<double>> big(large_page_bytes / sizeof(double) + 1);
    EXPECT_TRUE(large_page_aligned(big.data()));
    EXPECT_NE(mapping_flags(big.data()).find(" hg"), std::string::npos);
    std::iota(big.begin(), big.end(), 0.0);
    // Growth from a small block into a mapping and between mappings keeps
    // every value.
    std::vector<int64_t, large_block_allocator<int64_t>> grown;
    for (int64_t i = 0; i < (int64_t(3) << 20) / 8; ++i) grown.push_back(i);
    EXPECT_TRUE(large_page_aligned(grown.data()));
    for (int64_t i = 0; i < static_cast<int64_t>(grown.size()); i += 4099) ASSERT_EQ(grown[i], i);
    EXPECT_EQ(big.back(), static_cast<double>(big.size() - 1));

    std::vector<int, large_block_allocator<int>> small(1000, 5);
    EXPECT_EQ(mapping_flags(small.data()).find(" hg"), std::string::npos);
}

// A one-page mapping given back by the allocators is kept for the next
// one-page request (no fault, no unmapping); a second given back while one
// is kept, and every longer mapping, go back to the system; the spare can
// be let go.
TEST(LargeBlockAllocator, OneFreedLargePageIsKeptForTheNextOfItsSize) {
    using namespace large_block_detail;
    release_spare_page();
    void* a = allocate(large_page_bytes / 2, true);
    void* b = allocate(large_page_bytes, true);
    void* wide = allocate(large_page_bytes + 1, true);
    ASSERT_TRUE(a && b && wide && a != b);
    static_cast<char*>(a)[0] = 5;
    deallocate(a, large_page_bytes / 2, true);
    EXPECT_NE(mapping_flags(a), "") << "kept";
    deallocate(b, large_page_bytes, true);
    EXPECT_EQ(mapping_flags(b), "") << "one page is kept, not two";
    deallocate(wide, large_page_bytes + 1, true);
    EXPECT_EQ(mapping_flags(wide), "");

    void* again = allocate(large_page_bytes - 8, true);
    EXPECT_EQ(again, a);
    EXPECT_EQ(static_cast<char*>(again)[0], 5) << "the page as it was left, not cleared";
    void* fresh = allocate(large_page_bytes, true);
    EXPECT_NE(fresh, a);
    EXPECT_TRUE(large_page_aligned(fresh));
    deallocate(fresh, large_page_bytes, true);
    deallocate(again, large_page_bytes - 8, true);
    EXPECT_EQ(mapping_flags(again), "") << "the spare was taken again by fresh";
    release_spare_page();
    EXPECT_EQ(mapping_flags(fresh), "");
    EXPECT_EQ(spare_page.load(), nullptr);
}

}  // namespace
