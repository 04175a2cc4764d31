// How the work object and its exports meet the sibling libraries: a missing
// boardpaint, a refused polycalc, libraries planted in the working folder,
// and pdfwriter's binding and drawing context. The binders' tables are
// process-wide: ctest runs each case in a process of its own, and the
// whole program runs them in this order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/pcb_work.h"
#include "document/bindings/pdf_context.h"
#include "document/bindings/pdfwriter_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "document/exports/work_exports.h"
#include "output/contour_offset.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// Runs the body with the working folder changed, then goes back.
template <class F>
void in_folder(const fs::path& folder, F&& body) {
    // The current folder belongs to the whole process, so it is read before the change and put
    // back after the body; later cases would otherwise resolve relative names in the planted
    // folder. A fatal assertion inside the body returns from the body alone, so the restore is
    // still reached.
    const fs::path earlier = fs::current_path();
    fs::current_path(folder);
    body();
    fs::current_path(earlier);
}

// Must run before anything binds boardpaint in this process.
TEST(WorkBinding, DocumentWithoutBoardpaintHasNoDrawObject) {
    // The path lies in a freshly made folder into which nothing was written, so the load must
    // fail.
    use_boardpaint_file((dova::test::make_test_folder().path() / "boardpaint.so").string());
    testing::internal::CaptureStdout();
    int32_t out = -1;
    void* work = _ssgetWorkO2(32, 32, &out, nullptr, 1);
    // The whole captured output is compared, so a second load attempt that printed the message
    // again would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error dlopen - boardpaint");
    ASSERT_NE(work, nullptr) << "a document all the same";
    EXPECT_EQ(static_cast<pcb_work*>(work)->draw_obj, nullptr);
    EXPECT_EQ(shared_draw_object(), nullptr);
    // Layers work without a draw object. The index is 2 because the first added layer brings PADS
    // and ReadyPads in at 0 and 1.
    EXPECT_EQ(_addLayer(work, "top", 11), 2);
    _destroyObj(work);

    // The next document that finds boardpaint makes the draw object.
    use_boardpaint_file("boardpaint.so");
    pcb_work later(32, 32);
    EXPECT_NE(later.draw_obj, nullptr);
    EXPECT_EQ(later.draw_obj, shared_draw_object());
}

TEST(WorkBinding, RefusedPolycalcLeavesOperationsWithTheirFailure) {
    // The refused library shows up as result 2 from the setter and as null entries in the table; a
    // later successful bind answers 0.
    use_polycalc_file(dova::test::test_module("fake_polycalc_no_adInfoTestA_out.so").string());
    EXPECT_EQ(_give_pol_ofst_tp(1), 2);
    EXPECT_EQ(polygon_offset_join_type.load(), 1) << "kept for later lists";
    EXPECT_EQ(polycalc().create, nullptr);
    EXPECT_EQ(polycalc().set_offset_join, nullptr);
    point_contour points{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    arc_contour arcs;
    // Without a bound library the rounding reports false and leaves the four input points as they
    // were, so a caller can go on with the unrounded contour.
    EXPECT_FALSE(contour_round_corners(points, arcs, 0.1));
    EXPECT_EQ(points.size(), 4u);
    // The binding is process-wide, so the real library is bound again and join type 0 asked for
    // before later cases run.
    use_polycalc_file("polycalc.so");
    EXPECT_EQ(_give_pol_ofst_tp(0), 0);
    EXPECT_NE(polycalc().create, nullptr);
}

// Stand-ins that a binder would refuse or tell apart, under the real names
// in the working folder: the binders load only from the program folder.
TEST(WorkBinding, LibrariesPlantedInTheWorkingFolderAreNeverBound) {
    dova::platform::temp_folder planted = dova::test::make_test_folder();
    fs::copy_file(dova::test::test_module("fake_polycalc_no_pol_pol_xor.so"), planted.path() / "polycalc.so");
    fs::copy_file(dova::test::test_module("fake_pdfwriter_no_save.so"), planted.path() / "pdfwriter.so");
    fs::copy_file(dova::test::test_module("fake_boardpaint_no_neg_mul_end.so"), planted.path() / "boardpaint.so");
    in_folder(planted.path(), [] {
        EXPECT_EQ(bind_polycalc(), 0);
        EXPECT_NE(polycalc().polygons_common, nullptr) << "the planted one lacks this entry";
        EXPECT_TRUE(bind_pdfwriter());
        EXPECT_NE(pdfwriter_entries().save, nullptr);
        // Making a document is what binds boardpaint, so it has to happen while the working folder
        // is the planted one.
        pcb_work w(16, 16);
        EXPECT_NE(w.draw_obj, nullptr);
        EXPECT_NE(boardpaint_entries().neg_mul_end, nullptr);
    });
}

TEST(WorkBinding, PdfwriterIsBoundOnlyWhole) {
    const fs::path no_save = dova::test::test_module("fake_pdfwriter_no_save.so");
    // The table is copied by value, so the comparison below sees a change even if the binder
    // writes into the published table.
    const pdfwriter_table before = pdfwriter_entries();
    EXPECT_FALSE(bind_pdfwriter_file(no_save.string()));
    EXPECT_EQ(pdfwriter_entries().line, before.line) << "nothing of the refused library published";
    EXPECT_FALSE(bind_pdfwriter_file("no_such_pdfwriter.so"));

    ASSERT_TRUE(bind_pdfwriter());
    const pdfwriter_table bound = pdfwriter_entries();
    // The table is walked as an array of pointers. This holds while the struct has nothing but
    // pointer-sized function pointers; a member of another type would break the walk. The printed
    // index tells which slot is null.
    const auto* slot = reinterpret_cast<void* const*>(&bound);
    for (size_t i = 0; i < sizeof(pdfwriter_table) / sizeof(void*); ++i) EXPECT_NE(slot[i], nullptr) << i;
    EXPECT_FALSE(bind_pdfwriter_file(no_save.string()));
    EXPECT_EQ(pdfwriter_entries().save, bound.save) << "the earlier whole table stays";
    EXPECT_TRUE(bind_pdfwriter());

    // A page drawn through the context and saved by the real library.
    const dova::platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "page.pdf";
    // The scale is 72, so the triangle's tip at (2, 1.2) lands at (144, 86.4), inside the 200 by
    // 100 page.
    pdf_context pdf{bound.create(200.0f, 100.0f), -1, 72.0};
    ASSERT_NE(pdf.document, nullptr);
    pdf.line(0.1f, 0.1f, 1.0f, 1.0f, 0.0f);
    float triangle[] = {1.5f, 0.2f, 2.5f, 0.2f, 2.0f, 1.2f};
    // The count is of floats, not of points: 6 means three corners.
    pdf.polygon(triangle, 6);
    ASSERT_EQ(bound.save(pdf.document, file.string().c_str()), 1);
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
}

// One recorded call. The coordinates are copied, because the pointer handed to the entry belongs
// to an array the context scales and the test uses again.
struct pdf_call {
    std::string entry;
    void* document;
    std::vector<float> values;
    int32_t count = 0;
};
// At namespace scope because the table holds plain function pointers: the recording lambdas can't
// capture a local.
std::vector<pdf_call> pdf_calls;

TEST(WorkBinding, PdfContextScalesAndKeepsLinesVisible) {
    pdfwriter_table recording;
    recording.line = [](void* doc, float x1, float y1, float x2, float y2, float w) noexcept -> int32_t {
        pdf_calls.push_back({"line", doc, {x1, y1, x2, y2, w}});
        return 1;
    };
    recording.poly = [](void* doc, const float* xy, int32_t count) noexcept -> int32_t {
        pdf_calls.push_back({"poly", doc, std::vector<float>(xy, xy + count), count});
        return 1;
    };
    const pdfwriter_table earlier = install_pdfwriter_entries(recording);
    // Stands for a document by its address alone; the recorders never read through it.
    int page = 0;
    const pdf_context pdf{&page, -1, 2.0};
    // The width is scaled by 2 and then raised to at least 0.1: 0.04 gives 0.08 and is drawn as
    // 0.1, while 1.5 gives 3. Doubling a float is exact, so 0.05f gives just 0.1f and the values
    // can be compared for equality.
    struct row {
        const char* name;
        float width;
        float drawn;
    } rows[] = {
        {"zero width", 0.0f, 0.1f},
        {"scaled below the least", 0.04f, 0.1f},
        {"scaled at the least", 0.05f, 0.1f},
        {"scaled above", 1.5f, 3.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pdf_calls.clear();
        pdf.line(1.0f, -2.0f, 0.25f, 3.0f, r.width);
        ASSERT_EQ(pdf_calls.size(), 1u);
        EXPECT_EQ(pdf_calls[0].document, &page);
        EXPECT_EQ(pdf_calls[0].values, (std::vector<float>{2.0f, -4.0f, 0.5f, 6.0f, r.drawn}));
    }
    pdf_calls.clear();
    float xy[] = {1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 0.25f};
    pdf.polygon(xy, 6);
    ASSERT_EQ(pdf_calls.size(), 1u);
    EXPECT_EQ(pdf_calls[0].count, 6);
    EXPECT_EQ(pdf_calls[0].values, (std::vector<float>{2.0f, 4.0f, 6.0f, 8.0f, 1.0f, 0.5f}));
    EXPECT_EQ(xy[5], 0.5f) << "the caller's array is scaled in place";

    pdf_calls.clear();
    // A default context has no document. Its calls, a null array and a zero count must all end
    // before the library is reached, so nothing is recorded.
    const pdf_context no_page{};
    no_page.line(0, 0, 1, 1, 1);
    no_page.polygon(xy, 6);
    pdf.polygon(nullptr, 6);
    pdf.polygon(xy, 0);
    EXPECT_TRUE(pdf_calls.empty());
    // The recording table would stay in force for later cases if the earlier one were not put
    // back.
    install_pdfwriter_entries(earlier);
}

}  // namespace
