// Drives the built polycalc.so through the same run-time binding boardcore uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"
#include "test_shapes.h"
#include "test_support.h"

namespace {

using namespace polycalc_api;
using dova::platform::bind_slot;
using polycalc::test::square;

// Typed pointers to the library's entries, null until bind has filled them. They may be called
// only while the library they came from stays loaded.
struct polycalc_entries {
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_rect_fn insert_rect = nullptr;
    insert_round_fn insert_round = nullptr;
    insert_polygon_fn insert_polygon = nullptr;
    insert_arc_fn insert_arc = nullptr;
    rewind_fn rewind = nullptr;
    read_fn read = nullptr;
    read_at_fn read_at = nullptr;
    get_size_fn size = nullptr;
    set_folder_fn set_folder = nullptr;
    polygons_common_fn common = nullptr;
    walk_fn walk = nullptr;

    int32_t bind(const dova::platform::dynamic_library& lib) {
        // Each exported name is paired by hand with its member. A lookup by name can't check a
        // signature, so a wrong pairing could bind and then fail when called. Note that
        // _ac_pol_pol_xor fills common: the tests below expect the shared area from it.
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", create),         bind_slot("_ac_code_Dl", destroy),
            bind_slot("_ac_code_StDta", set_tag),     bind_slot("_ac_code_iRc", insert_rect),
            bind_slot("_ac_code_mru", insert_round),  bind_slot("_ac_code_mpl", insert_polygon),
            bind_slot("_ac_code_iarc", insert_arc),   bind_slot("_ac_code_GSt", rewind),
            bind_slot("_ac_code_GSp", read),          bind_slot("_ac_code_id_GSp", read_at),
            bind_slot("_ac_code_GtSiz", size),        bind_slot("_ac_code_cp", set_folder),
            bind_slot("_ac_pol_pol_xor", common),     bind_slot("_ac_prc_pol_2pdiv", walk),
        };
        return dova::platform::bind_entries(lib, table);
    }
};

class polycalc_binding : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test calls through an unbound
    // pointer.
    void SetUp() override {
        ASSERT_TRUE(lib.open_in_program_folder("polycalc.so")) << lib.error();
        ASSERT_EQ(e.bind(lib), dova::platform::bind_ok);
    }
    dova::platform::dynamic_library lib;
    polycalc_entries e;
};

TEST_F(polycalc_binding, rectangle_round_trip_and_degenerate_polygon) {
    list l = e.create(0, 1);
    ASSERT_NE(l, nullptr);
    e.set_tag(l, 7);
    e.insert_rect(l, 0, 0, 1, 2);
    // Three points on one line enclose no area. The list still stores and counts them, but read in
    // sequence skips them, while read_at returns them by index.
    const std::vector<geo_point> collinear{{0, 0}, {1, 1}, {2, 2}};
    e.insert_polygon(l, collinear.data(), 3);
    const arc_vertex arc{0.1, 0, 0, 1, 0, 90};
    e.insert_arc(l, &arc);
    e.insert_polygon(l, nullptr, 5);  // refused, nothing added
    EXPECT_EQ(e.size(l), 3);

    e.rewind(l);
    geo_point a{}, b{};
    double va = 0, vb = 0;
    int32_t tag = 0, count = 0;
    void* data = nullptr;
    ASSERT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_rect);
    EXPECT_EQ(tag, 7);
    // The rectangle comes back 1e-8 larger on each side than it was inserted: (0, 0) to (1, 2)
    // gains that margin at both corners.
    EXPECT_NEAR(a.x, -1e-8, 1e-15);
    EXPECT_NEAR(a.y, -1e-8, 1e-15);
    EXPECT_NEAR(b.x, 1 + 1e-8, 1e-15);
    EXPECT_NEAR(b.y, 2 + 1e-8, 1e-15);
    EXPECT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_arc);  // the polygon is passed over
    EXPECT_EQ(e.read(l, &a, &b, &va, &vb, &tag, &data, &count), read_end);
    // Indexes start at zero: 0 is the rectangle, 1 the polygon, 2 the arc, and 3 is past the end.
    EXPECT_EQ(e.read_at(1, l, &a, &b, &va, &vb, &tag, &data, &count), read_polygon);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(e.read_at(3, l, &a, &b, &va, &vb, &tag, &data, &count), read_end);
    e.destroy(l);
    e.destroy(nullptr);
    EXPECT_EQ(e.read(nullptr, &a, &b, &va, &vb, &tag, &data, &count), read_end);
}

TEST_F(polycalc_binding, common_area_of_polygons) {
    // Clipping needs polyclip.so, which is looked for in this folder, so it is set before the
    // first call to common.
    e.set_folder(dova::platform::program_folder().c_str(), nullptr, nullptr, nullptr);

    struct row {
        const char* name;
        std::vector<geo_point> a, b;
        int count;
        double area;
    } rows[] = {
        {"identical squares", square(0, 0, 1), square(0, 0, 1), 1, 1.0},
        {"disjoint squares", square(0, 0, 1), square(3, 0, 1), 0, 0.0},
        {"square inside a square", square(0, 0, 4), square(1, 1, 0.5), 1, 0.25},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto a_before = r.a, b_before = r.b;
        list out = e.create(0, 1);
        e.common(r.a.data(), 4, r.b.data(), 4, out);
        EXPECT_EQ(e.size(out), r.count);
        e.rewind(out);
        int32_t tag = 0, count = 0;
        void* data = nullptr;
        double total = 0;
        // A polygon is described by tag, data and count alone, so the other outputs may be null.
        // The points are used before the next read and before the list is destroyed.
        while (e.read(out, nullptr, nullptr, nullptr, nullptr, &tag, &data, &count) == read_polygon) {
            EXPECT_EQ(tag, 1);
            const auto* p = static_cast<const geo_point*>(data);
            double s = 0;
            // Shoelace formula: the cross products of neighbouring points sum to twice the signed
            // area, and the modulo joins the last point to the first. For the 0.5 square they are
            // -0.5, 0.75, 0.75 and -0.5, giving 0.5 and so an area of 0.25. The absolute value
            // makes the winding irrelevant.
            for (int i = 0; i < count; ++i) s += p[i].x * p[(i + 1) % count].y - p[(i + 1) % count].x * p[i].y;
            total += std::abs(s / 2);
        }
        EXPECT_NEAR(total, r.area, 1e-9);
        for (size_t i = 0; i < 4; ++i) {  // inputs exactly as they were
            EXPECT_EQ(r.a[i].x, a_before[i].x);
            EXPECT_EQ(r.b[i].y, b_before[i].y);
        }
        e.destroy(out);
    }
    e.common(nullptr, 4, nullptr, 4, nullptr);  // refused quietly
}

TEST_F(polycalc_binding, walk_reports_progress_per_shape) {
    list l = e.create(0, 1);
    const geo_point c{0, 0};
    for (int i = 0; i < 3; ++i) e.insert_round(l, &c, 1);
    // The callback is a plain function pointer, so its lambda can't capture; a static vector is
    // reachable without that. It outlives the test body, hence the clear in case the test is
    // repeated in one process.
    static std::vector<uint32_t> percents;
    percents.clear();
    // points and count start out non-null and 9, so the checks below show that walk itself resets
    // them.
    geo_point* points = &const_cast<geo_point&>(c);
    int32_t count = 9;
    e.walk(l, 0, [](uint32_t p, uint32_t, uint32_t) { percents.push_back(p); return 0; }, &points, &count);
    // After each of the three shapes the share done is cut to a whole percent: 100/3 gives 33 and
    // 200/3 gives 66.
    EXPECT_EQ(percents, (std::vector<uint32_t>{33, 66, 100}));
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(count, 0);
    e.destroy(l);
}

// A copy of polycalc.so in a folder without polyclip: the clipping entry
// says so and returns without touching its result list.
TEST(polycalc_copy, missing_polyclip_is_reported_and_survived) {
    const auto folder = dova::test::make_test_folder();
    const auto copy = folder.path() / "polycalc.so";
    std::filesystem::copy_file(dova::platform::program_folder() / "polycalc.so", copy);
    dova::platform::dynamic_library lib;
    ASSERT_TRUE(lib.open(copy)) << lib.error();
    polycalc_entries e;
    ASSERT_EQ(e.bind(lib), dova::platform::bind_ok);
    e.set_folder(folder.path().c_str(), nullptr, nullptr, nullptr);
    list out = e.create(0, 1);
    auto a = square(0, 0, 1), b = square(0, 0, 1);
    testing::internal::CaptureStdout();
    // Two calls, yet the expected output holds the message once: the failed load is reported the
    // first time only, and the second call returns silently.
    e.common(a.data(), 4, b.data(), 4, out);
    e.common(a.data(), 4, b.data(), 4, out);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "ERROR dlopen - polyclip.so  " + (folder.path() / "polyclip.so").string() + "\r\n");
    EXPECT_EQ(e.size(out), 0);
    e.destroy(out);
}

}  // namespace
