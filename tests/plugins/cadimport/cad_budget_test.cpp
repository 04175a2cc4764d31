// The work budget of an emission pass: the points each entity and each
// block placement hands to the host, an array charged before its first
// cell, one oversized entity skipped while the rest is read, and hostile
// array drawings refused by boardcore's real read in bounded memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "built_boardcore.h"
#include "cad_convert.h"
#include "child_run.h"
#include "fake_host.h"
#include "fs/fs.h"
#include "test_support.h"

namespace dova::cad {
namespace {

template <class T>
T on(const char* layer) {
    T e;
    e.layer = layer;
    return e;
}

dxf::dxf_spline spline_of(std::size_t control_points) {
    auto s = on<dxf::dxf_spline>("S");
    s.degree = 1;
    for (std::size_t i = 0; i < control_points; ++i) s.control_points.push_back({double(i), 0.0, 0.0});
    for (std::size_t i = 0; i < control_points + 2; ++i) s.knots.push_back(double(i));
    return s;
}

dxf::dxf_lwpolyline polyline_of(std::size_t vertices) {
    auto p = on<dxf::dxf_lwpolyline>("P");
    for (std::size_t i = 0; i < vertices; ++i) p.vertices.push_back({double(i), double(i % 2)});
    return p;
}

dxf::dxf_insert insert_of(const char* block, int32_t columns, int32_t rows) {
    auto i = on<dxf::dxf_insert>("I");
    i.block = block;
    i.columns = columns;
    i.rows = rows;
    i.column_spacing = i.row_spacing = 1.0;
    return i;
}

class CadBudget : public ::testing::Test {
protected:
    CadBudget() { drawing.host_context = host.work(); }

    template <class T>
    void add(const T& e, dx_ifaceBlock* block = nullptr) {
        (block ? block->entities : drawing.model_space().entities).emplace_back(std::in_place_type<T>, e);
    }
    dx_ifaceBlock& block(const char* name) {
        dxf::dxf_block b;
        b.name = name;
        return drawing.add_block(b);
    }
    // One pass over the model space; what it printed in printed.
    bool run(uint64_t point_limit = max_pass_points) {
        cad_transform_stack stack;
        round_aperture_cache cache;
        cad_pass pass(callbacks, drawing, stack, cache, max_pass_entities, point_limit);
        testing::internal::CaptureStdout();
        const bool whole = convert_model_space(pass);
        printed = testing::internal::GetCapturedStdout();
        drawing.forget_host_layers();
        points_sent = pass.points_sent;
        return whole;
    }
    std::size_t host_points() const {
        std::size_t n = 0;
        for (const auto& it : host.items) n += std::max<std::size_t>(it.points.size(), 1);
        return n;
    }

    test::fake_host host;
    reader_callbacks callbacks = host.callbacks();
    dx_drawing drawing;
    std::string printed;
    uint64_t points_sent = 0;
};

TEST_F(CadBudget, BlockPointsCountNestedArraysOnceAndCyclesNotAtAll) {
    dx_ifaceBlock& inner = block("INNER");
    add(on<dxf::dxf_line>("L"), &inner);        // 2
    add(polyline_of(9), &inner);                // 10 with its closing point
    dx_ifaceBlock& outer = block("OUTER");
    add(insert_of("INNER", 3, 4), &outer);      // 12 cells of 12
    add(on<dxf::dxf_solid>("S"), &outer);       // 4
    add(insert_of("OUTER", 1, 1), &outer);      // itself: nothing
    add(insert_of("NONE", 5, 5), &outer);       // no such block: nothing
    add(insert_of("INNER", 0, 7), &outer);      // no cells
    dx_ifaceBlock& huge = block("HUGE");
    add(insert_of("OUTER", 32767, 32767), &huge);
    dx_ifaceBlock& huger = block("HUGER");
    add(insert_of("HUGE", 32767, 32767), &huger);
    add(insert_of("HUGE", 32767, 32767), &huger);

    block_point_counter counter(drawing);
    EXPECT_EQ(counter.points(inner), 12u);
    EXPECT_EQ(counter.points(outer), 12u * 12u + 4u);
    EXPECT_EQ(counter.points(huge), 32767ull * 32767ull * 148ull);
    EXPECT_EQ(counter.points(huger), UINT64_MAX);  // held, not wrapped
}

TEST_F(CadBudget, AnArrayPastTheBudgetIsRefusedBeforeItsFirstCell) {
    dx_ifaceBlock& b = block("B");
    add(on<dxf::dxf_line>("L"), &b);
    add(on<dxf::dxf_line>("BEFORE"));
    add(insert_of("B", 32767, 32767));
    add(on<dxf::dxf_line>("AFTER"));
    EXPECT_FALSE(run());
    EXPECT_EQ(printed, "DXF: reading stopped: the drawing would hand more than 3000000 points to the board\n");
    ASSERT_EQ(host.items.size(), 1u);
    EXPECT_EQ(host.layers.at(static_cast<std::size_t>(host.items[0].layer)).name, "BEFORE");
}

TEST_F(CadBudget, ThePointsHandedOverStopAtTheLimitThatFitsThemAll) {
    // Twenty lines of two points and an array of five: 50 points in all.
    for (int i = 0; i < 20; ++i) add(on<dxf::dxf_line>("L"));
    dx_ifaceBlock& b = block("B");
    add(on<dxf::dxf_line>("L"), &b);
    add(insert_of("B", 5, 1));
    EXPECT_TRUE(run(50));
    EXPECT_EQ(points_sent, 50u);
    EXPECT_EQ(host_points(), 50u);
    EXPECT_TRUE(printed.empty()) << printed;

    host.items.clear();
    EXPECT_FALSE(run(49));
    EXPECT_EQ(host_points(), 40u);  // the lines; the array no longer fits
    EXPECT_NE(printed.find("more than 49 points"), std::string::npos) << printed;
}

TEST_F(CadBudget, AnOversizedEntityIsSkippedAndNotedOnceAndTheRestIsRead) {
    add(spline_of(200'000));
    add(on<dxf::dxf_line>("L"));
    dx_ifaceBlock& b = block("B");
    add(polyline_of(200'000), &b);
    add(on<dxf::dxf_circle>("C"), &b);
    add(insert_of("B", 2, 1));
    add(polyline_of(static_cast<std::size_t>(max_entity_points) - 1));  // exactly at the limit
    EXPECT_TRUE(run());
    EXPECT_EQ(printed,
              "DXF: a SPLINE of 200001 points skipped: one entity may hold at most 100000\n"
              "DXF: a LWPOLYLINE of 200001 points skipped: one entity may hold at most 100000\n");
    // The line, the circle in both cells and the polyline at the limit.
    ASSERT_EQ(host.items.size(), 4u);
    EXPECT_EQ(host.items.back().points.size(), max_entity_points - 1);
}

// A text DXF of one block B holding body, inserted once as a columns x rows array.
std::string array_drawing(const std::string& body, int columns, int rows) {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB\n" + body +
           "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n" +
           std::to_string(columns) + "\n71\n" + std::to_string(rows) + "\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

std::string polyline_body(int vertices) {
    std::string body = "0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(vertices) + "\n70\n0\n";
    for (int i = 0; i < vertices; ++i) body += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n";
    return body;
}

// Hostile arrays read by boardcore's read driver with the real plug-in, each
// in a child of its own: refused (the read answers 0) within 300 MB.
TEST(CadBudgetThroughBoardcore, HostileArraysAreRefusedInBoundedMemory) {
    constexpr long long max_peak_bytes = dova::test::peak_bound(300LL << 20);
    struct row {
        const char* name;
        std::string drawing;
    };
    const row rows[] = {
        {"200,000-vertex polyline 100 x 100", array_drawing(polyline_body(200'000), 100, 100)},
        {"LINE 32767 x 32767", array_drawing("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n", 32767, 32767)},
    };
    const platform::temp_folder folder = test::make_test_folder();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::filesystem::path file = folder.path() / "array.dxf";
        std::ofstream(file, std::ios::binary) << r.drawing;
        const std::string path = platform::gbk_from_path(file);
        const test::child_figures figures = test::run_in_child([&] {
            const test::built_boardcore& lib = test::built_library();
            if (!lib.ok()) return 2;
            const test::built_document doc(64, 64);
            int32_t option = 0;
            const int32_t read = lib.entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr,
                                                                               6, &option);
            lib.entry<boardcore_export::_dxf_read_end>()();
            return read == 0 ? 0 : 1;
        });
        std::printf("%s (%zu bytes): refused in %.2f s, peak %.1f MB\n", r.name, r.drawing.size(), figures.seconds,
                    figures.peak_rss_bytes / 1048576.0);
        EXPECT_TRUE(figures.exited);
        EXPECT_EQ(figures.exit_code, 0) << "the read must answer 0";
        EXPECT_LE(figures.peak_rss_bytes, max_peak_bytes);
    }
}

}  // namespace
}  // namespace dova::cad
