// Plug-ins that misuse the callbacks: calls after a refused layer, null
// handles, arrays and records, negative counts. The document stays sound
// (run under scripts/asan.sh as well).
#include <array>

#include "model/gbr_sublayer.h"
#include "reader_host_fixture.h"

using namespace dova::boardcore;
using dova::test::fake_reader_read;

namespace {

using ReaderHostile = dova::test::reader_host_case;

// Counts across all layers, so an item that landed in the wrong layer would be noticed too.
int32_t item_count(const pcb_work& w) {
    int32_t n = 0;
    for (const layer_ptr& l : w.layers) n += l->item_count();
    return n;
}

// Every slot that takes a sub-layer, called with sub; the sum of the
// results (pointer results count 1 when not null).
int32_t call_sub_slots(const reader_callbacks& c, void* sub, geo_point* points, arc_vertex* segments, int32_t n,
                       reader_text_record* text) {
    // begin_aperture comes first and end_aperture after the shapes, because the shape slots refuse
    // to work without an aperture being built. With a null sub every term has to be 0, so a sum of
    // 0 shows that no slot accepted the call.
    int32_t sum = 0;
    sum += c.begin_aperture(sub, 10, "r") != nullptr;
    sum += c.aperture_circle(sub, 1, 0, 0, 1);
    sum += c.aperture_rect(sub, 1, 0, 0, 1, 1);
    sum += c.aperture_polygon(sub, 1, points, n);
    sum += c.aperture_track(sub, 1, 0.1, 0, 0, 1, 1);
    sum += c.end_aperture(sub);
    sum += c.add_flash(sub, -1, 10, 1, 0, 0, 0);
    sum += c.add_flash_ex(sub, -1, 10, 1, 0, 0, 0, 1);
    sum += c.add_trace(sub, -1, 10, 1, points, n);
    sum += c.add_region(sub, -1, 1, points, n);
    sum += c.add_arc(sub, -1, 10, 1, 0, 0, 1, 0, 90);
    sum += c.add_text(sub, -1, text);
    sum += c.add_arc_region(sub, -1, 1, segments, n);
    sum += c.add_arc_trace(sub, -1, 10, 1, segments, n);
    return sum;
}

// The plug-in ignores the null handle from open_layer and goes on calling. The points, segments
// and text are all usable, so the null handle is the only reason left for a slot to refuse.
TEST_F(ReaderHostile, CallsAfterTheLayerLimitChangeNothing) {
    while (work->layer_count() < max_layers) work->add_layer("l", 0);
    // Starts at a value the slots should not produce, so a script that never ran would fail the
    // check for 0.
    int32_t sum = -1;
    read_with("fake_reader_rbk", 5, [&](fake_reader_read& r) {
        void* sub = r.callbacks.open_layer(r.work, "one more", 11);
        EXPECT_EQ(sub, nullptr);
        std::array<geo_point, 3> points{{{0, 0}, {1, 0}, {0, 1}}};
        std::array<arc_vertex, 3> segments{};
        reader_text_record text{};
        text.text = "x";
        sum = call_sub_slots(r.callbacks, sub, points.data(), segments.data(), 3, &text);
        EXPECT_EQ(r.callbacks.package_element(nullptr, 1, 1, "1", nullptr), nullptr);
        return 1;
    });
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(work->layer_count(), max_layers);
    EXPECT_EQ(item_count(*work), 0);
}

TEST_F(ReaderHostile, NullArraysAndBadCountsEverywhere) {
    read_with("fake_reader_rbk", 5, [&](fake_reader_read& r) {
        const reader_callbacks& c = r.callbacks;
        void* sub = c.open_layer(r.work, "top", 11);
        EXPECT_NE(sub, nullptr);
        auto* top = static_cast<gbr_sublayer*>(sub);
        // The positive counts matter as much as the negative ones: with a null array, even a
        // plausible count such as 5 must not lead to a read.
        for (int32_t n : {0, -1, -5, -100000, 1, 2, 5}) {
            SCOPED_TRACE(n);
            const int32_t before = top->count();
            call_sub_slots(c, sub, nullptr, nullptr, n, nullptr);
            // add_flash, add_flash_ex and add_arc each add one item from their scalar arguments,
            // whatever n is. The slots that take an array or a record add nothing.
            EXPECT_EQ(top->count(), before + 3) << "only the two flashes and the arc, which take no array";
        }
        EXPECT_EQ(c.open_layer(r.work, nullptr, 11), nullptr);
        EXPECT_EQ(c.open_layer(nullptr, "x", 11), nullptr);
        EXPECT_EQ(c.add_package(nullptr, "p"), nullptr);
        void* package = c.add_package(r.work, "p");
        // Kind 3 needs data to work on and kind 99 is unknown, so both give null. Kind 1 makes a
        // pin and accepts a missing name.
        EXPECT_EQ(c.package_element(package, 3, 1, nullptr, nullptr), nullptr);
        EXPECT_EQ(c.package_element(package, 99, 1, nullptr, nullptr), nullptr);
        EXPECT_NE(c.package_element(package, 1, 1, nullptr, nullptr), nullptr) << "a pin without a name";
        EXPECT_EQ(c.add_part(nullptr, "R", 0, 0, 0, 0, nullptr), 0);
        EXPECT_EQ(c.add_part_texts(nullptr, "R", 0, 0, 0, 0, nullptr, nullptr, nullptr, 0), 0);
        EXPECT_EQ(c.add_part_ex(nullptr, "R", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0), 0);
        // Only a missing document is a reason to refuse a part. This call is the single one that
        // succeeds, which is why one part is expected after the read.
        EXPECT_EQ(c.add_part(r.work, nullptr, 0, 0, 0, 0, nullptr), 1) << "a part without name or package";
        EXPECT_EQ(c.add_test_points(r.work, nullptr, 3), 0);
        EXPECT_EQ(c.add_test_points(r.work, nullptr, -3), 0);
        EXPECT_EQ(c.add_test_points(nullptr, nullptr, 0), 0);
        // Neither call may record a step, although a layer has been opened since the start; the
        // empty steps list below confirms it.
        c.close_step(r.work, nullptr);
        c.close_step(nullptr, nullptr);
        EXPECT_EQ(c.repeat_step(r.work, nullptr), 0);
        // A record that exists but is zeroed is refused just like a null one.
        const reader_repeat_record nameless{};
        EXPECT_EQ(c.repeat_step(r.work, &nameless), 0);
        return 1;
    });
    const gbr_layer& top = *work->layers.back();
    // Seven counts were tried and each added three items, so 21 in all.
    EXPECT_EQ(top.item_count(), 3 * 7);
    EXPECT_EQ(work->parts.size(), 1u);
    EXPECT_TRUE(work->test_points.empty());
    EXPECT_TRUE(work->steps.empty());
}

}  // namespace
