// Items made in batches: copies equal to their sources, placed together in
// large pages that go back with their last item (or weak pointer), and
// items given up on several threads while the maker still fills a block.
// Long item lists on large pages of their own.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/item_batch.h"

using namespace dova::boardcore;

namespace {

std::uintptr_t page_of(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t(large_page_bytes) - 1);
}

// Whether the large page at base is mapped (mincore fails on an unmapped range).
bool mapped(std::uintptr_t base) {
    unsigned char resident[1];
    return mincore(reinterpret_cast<void*>(base), 4096, resident) == 0;
}

// An item of the size of a flash that counts how many live.
struct counted {
    static std::atomic<int> alive;
    double body[15]{};
    counted() { ++alive; }
    ~counted() { --alive; }
};
std::atomic<int> counted::alive{0};

TEST(ItemBatch, CopiesInBlocksEqualTheirSourcesAndOutliveTheirMaker) {
    gbr_item_flash flash(polarity_clear, nullptr, 0, {1.5, -2.0}, 30.0);
    flash.set_label("R1");
    gbr_item_trace trace(polarity_dark, nullptr, 0);
    ASSERT_TRUE(trace.shape.set_track(0.01, 0.01, {0, 0}, {1, 2}, 0));
    trace.update_bounds();
    text_record r;
    r.height = 0.1;
    r.char_width = 0.08;
    r.x = 3;
    r.y = 4;
    gbr_item_text text(r, "U7");
    text.update_bounds();

    std::vector<item_ptr> copies;
    {
        item_batch maker(item_batch::block_threshold);
        ASSERT_TRUE(maker.in_blocks());
        for (const gbr_item* source : std::initializer_list<const gbr_item*>{&flash, &trace, &text})
            copies.push_back(source->clone_in(maker));
    }
    // The maker is gone; the copies stay whole, in one block.
    EXPECT_EQ(page_of(copies[0].get()), page_of(copies[2].get()));
    EXPECT_TRUE(copies[0]->equals(flash, {0, 0}));
    EXPECT_EQ(static_cast<gbr_item_flash&>(*copies[0]).label(), "R1");
    EXPECT_EQ(copies[0]->polarity, polarity_clear);
    EXPECT_TRUE(copies[1]->equals(trace, {0, 0}));
    const auto& t = static_cast<const gbr_item_text&>(*copies[2]);
    EXPECT_EQ(t.text, "U7");
    EXPECT_EQ(t.pos.x, 3);
    EXPECT_EQ(t.bounds.x1, text.bounds.x1);
    EXPECT_EQ(t.bounds.y2, text.bounds.y2);
}

TEST(ItemBatch, ABlockGoesWithItsLastItemAndLastWeakPointer) {
    std::vector<std::shared_ptr<counted>> items;
    {
        item_batch maker(item_batch::block_threshold);
        for (int i = 0; i < 40000; ++i) items.push_back(maker.make<counted>());
    }
    std::set<std::uintptr_t> pages;
    for (const auto& item : items) pages.insert(page_of(item.get()));
    // A block holds what fills it: 40000 items of about 150 bytes fill
    // three or four large pages, and every one is mapped.
    EXPECT_GE(pages.size(), 2u);
    EXPECT_LE(pages.size(), 40000 * (sizeof(counted) + 48) / (large_page_bytes - 64) + 1);
    for (std::uintptr_t p : pages) EXPECT_TRUE(mapped(p));

    const std::uintptr_t first = page_of(items.front().get());
    std::weak_ptr<counted> watcher;
    for (auto& item : items)
        if (page_of(item.get()) == first) {
            if (watcher.expired()) watcher = item;
            item.reset();
        }
    // Every item of the first block is gone, but a weak pointer still holds
    // its shared count.
    EXPECT_EQ(counted::alive.load(), static_cast<int>(std::count_if(items.begin(), items.end(),
                                                                      [](const auto& i) { return i != nullptr; })));
    EXPECT_TRUE(mapped(first));
    watcher.reset();
    // A block given back may stay as the allocators' one spare page.
    large_block_detail::release_spare_page();
    EXPECT_FALSE(mapped(first));

    items.clear();
    EXPECT_EQ(counted::alive.load(), 0);
    large_block_detail::release_spare_page();
    for (std::uintptr_t p : pages) EXPECT_FALSE(mapped(p));
}

TEST(ItemBatch, ItemsGivenUpOnSeveralThreadsWhileTheMakerFills) {
    constexpr int workers = 4;
    constexpr int per_worker = 15000;
    std::set<std::uintptr_t> pages;
    {
        item_batch maker(item_batch::block_threshold);
        std::vector<std::vector<std::shared_ptr<counted>>> lists(workers);
        for (int i = 0; i < workers * per_worker; ++i) {
            lists[static_cast<size_t>(i % workers)].push_back(maker.make<counted>());
            pages.insert(page_of(lists[static_cast<size_t>(i % workers)].back().get()));
        }
        const std::uintptr_t filling = page_of(lists.back().back().get());
        // Neighbours in a block die on different threads at once.
        std::vector<std::thread> threads;
        for (auto& list : lists) threads.emplace_back([&list] { list.clear(); });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(counted::alive.load(), 0);
        // The block being filled waits for its maker; the full ones went.
        large_block_detail::release_spare_page();
        for (std::uintptr_t p : pages) EXPECT_EQ(mapped(p), p == filling);
    }
    large_block_detail::release_spare_page();
    for (std::uintptr_t p : pages) EXPECT_FALSE(mapped(p));
}

// A trace copy's payload of one record lies in the block beside the copy
// and goes back with whatever holds it last: the copy, a shape it was moved
// to, or the copy's own change of shape; a payload of arrays stays a heap
// block. Copies of copies and heap copies are independent of the block.
TEST(ItemBatch, ATraceCopysPayloadIsAPieceOfItsBlockUntilItsLastHolderLetsItGo) {
    gbr_item_trace track(polarity_dark, nullptr, 0);
    ASSERT_TRUE(track.shape.set_track(0.02, 0.02, {0, 0}, {1, 2}, 1));
    track.update_bounds();
    gbr_item_trace outline(polarity_dark, nullptr, 0);
    const geo_point corners[] = {{0, 0}, {1, 0}, {1, 1}};
    ASSERT_TRUE(outline.shape.set_polygon(corners, 3));
    outline.update_bounds();

    std::vector<item_ptr> copies;
    std::uintptr_t block = 0;
    {
        item_batch maker(item_batch::block_threshold);
        for (int i = 0; i < 3; ++i) copies.push_back(track.clone_in(maker));
        copies.push_back(outline.clone_in(maker));
        block = page_of(copies[0].get());
    }
    const auto shape_of = [&](size_t i) -> shape_value& { return static_cast<gbr_item_trace&>(*copies[i]).shape; };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page_of(shape_of(i).payload()), block);
        EXPECT_TRUE(copies[i]->equals(track, {0, 0}));
        EXPECT_EQ(copies[i]->bounds.x2, track.bounds.x2);
    }
    EXPECT_NE(page_of(shape_of(3).payload()), block);
    EXPECT_TRUE(copies[3]->equals(outline, {0, 0}));
    // A heap copy of a copy, and a copy turned (a rectangular pen becomes a
    // polygon of its own), no longer use the block.
    const item_ptr heap_copy = copies[0]->clone();
    EXPECT_NE(page_of(static_cast<gbr_item_trace&>(*heap_copy).shape.payload()), block);
    copies[1]->rotate(30);
    EXPECT_NE(page_of(shape_of(1).payload()), block);
    // A payload moved out of its copy keeps the block after every item is gone.
    shape_value kept = std::move(shape_of(2));
    copies.clear();
    large_block_detail::release_spare_page();
    ASSERT_TRUE(mapped(block));
    EXPECT_TRUE(kept.equals(track.shape));
    EXPECT_TRUE(heap_copy->equals(track, {0, 0}));
    kept.clear();
    large_block_detail::release_spare_page();
    EXPECT_FALSE(mapped(block));
    EXPECT_TRUE(heap_copy->equals(track, {0, 0}));
}

// A list long enough for large pages: its own mapping, which goes when
// the list moves to a shorter one; copies and moves keep every item.
TEST(ItemList, ALongListOnLargePagesGrowsShrinksAndLetsGo) {
    const item_ptr first = std::make_shared<gbr_item_flash>(polarity_dark, nullptr, 0, geo_point{1, 2}, 0.0);
    item_list list;
    list.push_back(first);
    for (int i = 1; i < 40000; ++i) list.push_back(std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0));
    const std::uintptr_t page = page_of(list.data());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.data()), page) << "a mapping of its own";
    EXPECT_TRUE(mapped(page));

    item_list copy = list;
    EXPECT_EQ(first.use_count(), 3);
    EXPECT_NE(page_of(copy.data()), page);
    item_list moved = std::move(copy);
    EXPECT_EQ(moved.size(), 40000u);
    EXPECT_EQ(moved.front(), first);

    list.resize(10);
    list.shrink_to_fit();
    large_block_detail::release_spare_page();
    EXPECT_FALSE(mapped(page)) << "the long list's pages went back";
    EXPECT_EQ(list.front(), first);
    moved.clear();
    moved.shrink_to_fit();
    EXPECT_EQ(first.use_count(), 2);
}

}  // namespace
