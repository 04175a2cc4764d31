// Contour records of the stencil job formats (LMD bytes, STC and TCM
// lines) and the laser program: blocks per shape and the whole file of a
// board's first layer, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "edit_check.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "laser_test_support.h"
#include "output/laser/contour_records.h"
#include "output/laser/cut_steps.h"
#include "document/work/dispatch_settings.h"
#include "common/progress_stop.h"
#include "geometry/list_progress.h"

using namespace dova::boardcore;
using namespace laser_test;
namespace fs = std::filesystem;

namespace {

// Builds an expected record of nine bytes: one for the code, then x and y as raw 4-byte floats in
// the host's byte order. The values go in as the file should hold them, so a caller negates x and
// converts inches to metres itself.
std::string lmd_record(int code, float x, float y) {
    std::string r(1, static_cast<char>(code));
    r.append(reinterpret_cast<const char*>(&x), 4);
    r.append(reinterpret_cast<const char*>(&y), 4);
    return r;
}
// Raw floats without a code byte. An arc needs them after its end record, two for the centre and
// one for the radius, so the arc alone takes 9 + 8 + 4 bytes.
std::string floats(std::initializer_list<float> v) {
    std::string r;
    for (float f : v) r.append(reinterpret_cast<const char*>(&f), 4);
    return r;
}

// One writer serves all the contours, so whatever it remembers of the last point is still there
// when the next contour starts. The check on touching contours depends on this; a new writer per
// contour would prove nothing about a repeated start point.
std::string lmd_of(const std::vector<cut_path>& contours) {
    lmd_record_writer w;
    std::string out;
    for (const cut_path& c : contours) w.append(c, out);
    return out;
}

struct text_result {
    std::string text;
    std::string traces;
};
// The job is not const here because writing STC uses up its pending header. Error traces go to
// stdout instead of being returned, so stdout is captured around this one call. GoogleTest allows
// a single capture at a time, hence the fetch right after it.
text_result stc_of(const cut_path& c, stencil_job& job) {
    text_result r;
    testing::internal::CaptureStdout();
    append_contour_stc(c, job, r.text);
    r.traces = testing::internal::GetCapturedStdout();
    return r;
}
text_result tcm_of(const cut_path& c, const stencil_job& job) {
    text_result r;
    testing::internal::CaptureStdout();
    append_contour_tcm(c, job, r.text);
    r.traces = testing::internal::GetCapturedStdout();
    return r;
}

// A contour and the text and trace lines it gives.
struct text_row {
    const char* name;
    cut_path contour;
    std::string text;
    std::string traces;
};

// Contours are in inches and LMD stores metres, so a step to x = 1 is expected as -0.0254f.
constexpr float m_per_in = 0.0254f;
// How an STC contour starting at the origin opens. The minus sign on the zero comes from negating
// x before it is printed, and the rows append their own lines to this text.
const char* const stc_origin_move = "M2\r\nG00X-0.0000Y0.0000\r\nG04D1\r\nM1\r\n";

cut_path arc_contour(double radius_value) {
    // From (1, 0) once round the origin, back to (1, 0).
    return {{1, 0, CUT_MOVE}, {1, 0, CUT_ARC_END}, {0, 0, CUT_ARC_CENTRE}, {radius_value, radius_value, CUT_ARC_RADIUS}};
}

}  // namespace

// The rectangle's 45 bytes are five records of nine: the move and four lines, the last one back to
// the start. Comparing bytes also pins the sign of zero, which a comparison of floats would let
// pass because -0.0 equals 0.0.
TEST(laser_records, lmd_bytes_of_a_rectangle_an_arc_and_touching_contours) {
    cut_path outline;
    ASSERT_TRUE(append_outline_steps(rect({0, 0, 1, 1}), outline));
    const std::string rectangle = lmd_of({outline});
    ASSERT_EQ(rectangle.size(), 45u);
    EXPECT_EQ(rectangle, lmd_record(12, -0.0f, 0.0f) + lmd_record(13, -0.0f, m_per_in) +
                             lmd_record(13, -m_per_in, m_per_in) + lmd_record(13, -m_per_in, 0.0f) +
                             lmd_record(13, -0.0f, 0.0f));
    // Byte 0 is the code and bytes 1 to 4 are x. On a little-endian host the sign bit sits in the
    // last of these, so -0.0f shows as 0x80 there.
    EXPECT_EQ(static_cast<unsigned char>(rectangle[4]), 0x80) << "zero x is written as negative zero";

    // The arc: code 17 and its end, the centre's two floats, the radius.
    const std::string arc = lmd_of({arc_contour(-0.0127)});
    // The radius is neither negated nor scaled: -0.0127 goes in and -0.0127f comes out, while the
    // end's x of 1 becomes -0.0254.
    EXPECT_EQ(arc, lmd_record(12, -m_per_in, 0) + lmd_record(17, -m_per_in, 0) + floats({-0.0f, 0.0f}) +
                       floats({-0.0127f}));
    EXPECT_EQ(arc.size(), 9u + 9 + 8 + 4);

    // The second contour starts where the first ends: its move is still
    // written. A line back onto the last point is left out.
    const std::string touching =
        lmd_of({{{0, 0, CUT_MOVE}, {1, 0, CUT_LINE}, {1, 5e-7, CUT_LINE}}, {{1, 0, CUT_MOVE}, {1, 1, CUT_LINE}}});
    EXPECT_EQ(touching, lmd_record(12, -0.0f, 0) + lmd_record(13, -m_per_in, 0) + lmd_record(12, -m_per_in, 0) +
                            lmd_record(13, -m_per_in, m_per_in));
}

TEST(laser_records, stc_lines) {
    const std::vector<text_row> rows{
        {"y only", {{0, 0, CUT_MOVE}, {0, 1, CUT_LINE}}, std::string(stc_origin_move) + "G01Y25.4000\r\nG04D1\r\n", ""},
        {"zero length", {{0, 0, CUT_MOVE}, {0, 0, CUT_LINE}}, std::string(stc_origin_move) + "G01Y0.0000\r\nG04D1\r\n", ""},
        {"x only", {{0, 0, CUT_MOVE}, {2, 0, CUT_LINE}}, std::string(stc_origin_move) + "G01X-50.8000\r\nG04D1\r\n", ""},
        {"both", {{0, 0, CUT_MOVE}, {2, 1, CUT_LINE}},
         std::string(stc_origin_move) + "G01X-50.8000Y25.4000\r\nG04D1\r\n", ""},
        {"full circle counter-clockwise", arc_contour(0.0127),
         "M2\r\nG00X-25.4000Y0.0000\r\nG04D1\r\nM1\r\nG03I25.4000J0.0000\r\nG04D1\r\n", ""},
        {"full circle clockwise", arc_contour(-0.0127),
         "M2\r\nG00X-25.4000Y0.0000\r\nG04D1\r\nM1\r\nG02I25.4000J0.0000\r\nG04D1\r\n", ""},
        {"arc to a new point", {{1, 0, CUT_MOVE}, {0, 1, CUT_ARC_END}, {0, 0, CUT_ARC_CENTRE}, {1, 1, CUT_ARC_RADIUS}},
         "M2\r\nG00X-25.4000Y0.0000\r\nG04D1\r\nM1\r\nG03X-0.0000Y25.4000I25.4000J0.0000\r\nG04D1\r\n", ""},
        {"missing radius step", {{0, 0, CUT_MOVE}, {1, 1, CUT_ARC_END}}, stc_origin_move, "stc linesin error 2\n"},
        {"second move", {{0, 0, CUT_MOVE}, {1, 0, CUT_MOVE}},
         std::string(stc_origin_move) + "M2\r\nG00X-25.4000Y0.0000\r\nG04D1\r\nM1\r\n", ""},
        {"no move first: from the origin", {{0, 1, CUT_LINE}, {0, 2, CUT_LINE}}, "G01Y50.8000\r\nG04D1\r\n",
         "stc startline error\n"},
        {"unknown code", {{0, 0, CUT_MOVE}, {0, 0, 5}}, stc_origin_move, "stc linesin error\n"},
        {"one step", {{0, 0, CUT_MOVE}}, "", ""},
    };
    for (const text_row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own job, so no pending header or other state passes from one row to
        // the next.
        stencil_job job(stencil_job_params{}, stencil_format_stc);
        const text_result got = stc_of(r.contour, job);
        EXPECT_EQ(got.text, r.text);
        EXPECT_EQ(got.traces, r.traces);
    }
}

// The order of the calls is the test. The one-step contour comes first to show that it does not
// use up the header, the second call writes the header and empties it, and the third shows that it
// does not come back.
TEST(laser_records, stc_pending_header_goes_before_the_next_contour_once) {
    stencil_job job(stencil_job_params{}, stencil_format_stc);
    job.stc_pending_header = "(layer 2)";
    EXPECT_EQ(stc_of({{0, 0, CUT_MOVE}}, job).text, "") << "a one-step contour writes nothing, header included";
    EXPECT_EQ(stc_of({{0, 0, CUT_MOVE}, {0, 1, CUT_LINE}}, job).text,
              std::string("(layer 2)\r\n") + stc_origin_move + "G01Y25.4000\r\nG04D1\r\n");
    EXPECT_TRUE(job.stc_pending_header.empty());
    EXPECT_EQ(stc_of({{0, 0, CUT_MOVE}, {0, 1, CUT_LINE}}, job).text.find("(layer 2)"), std::string::npos);
}

// One inch is 254000 here, so coordinates count tenths of a micrometre: x = 0.1 gives -25400. As
// integers they have no negative zero. Each point gets a line of kind 1 in the sixth field; a move
// is followed by kind 2 and the end of a part by kind 3. On an arc's line the third and fourth
// fields hold the centre less the start, and the fifth the direction, 2 for a positive radius and
// 1 for a negative one.
TEST(laser_records, tcm_lines) {
    const std::vector<text_row> rows{
        {"line, last step closed with kind 3",
         {{0.1, 0.2, CUT_MOVE}, {0.3, 0.2, CUT_LINE}},
         "-25400,50800,0,0,0,1,0,7\r\n-25400,50800,0,0,0,2,0,7\r\n-76200,50800,0,0,0,1,0,7\r\n"
         "-76200,50800,0,0,0,3,0,7\r\n",
         ""},
        {"arc last: its end closes",
         arc_contour(0.0127),
         "-254000,0,0,0,0,1,0,7\r\n-254000,0,0,0,0,2,0,7\r\n-254000,0,254000,0,2,1,0,7\r\n"
         "-254000,0,0,0,0,3,0,7\r\n",
         ""},
        {"clockwise arc", arc_contour(-0.0127),
         "-254000,0,0,0,0,1,0,7\r\n-254000,0,0,0,0,2,0,7\r\n-254000,0,254000,0,1,1,0,7\r\n"
         "-254000,0,0,0,0,3,0,7\r\n",
         ""},
        {"a second move ends the first part",
         {{0, 0, CUT_MOVE}, {0, 0.1, CUT_LINE}, {0.1, 0, CUT_MOVE}, {0.1, 0.1, CUT_LINE}},
         "0,0,0,0,0,1,0,7\r\n0,0,0,0,0,2,0,7\r\n0,25400,0,0,0,1,0,7\r\n0,25400,0,0,0,3,0,7\r\n"
         "-25400,0,0,0,0,1,0,7\r\n-25400,0,0,0,0,2,0,7\r\n-25400,25400,0,0,0,1,0,7\r\n-25400,25400,0,0,0,3,0,7\r\n",
         ""},
        {"missing radius step", {{0, 0, CUT_MOVE}, {1, 1, CUT_ARC_END}},
         "0,0,0,0,0,1,0,7\r\n0,0,0,0,0,2,0,7\r\n", "stc linesin error 2\n"},
        {"no move first", {{0, 1, CUT_LINE}, {0, 0.1, CUT_LINE}}, "0,25400,0,0,0,1,0,7\r\n0,25400,0,0,0,3,0,7\r\n",
         "stc startline error\n"},
        {"one step", {{0.1, 0.2, CUT_MOVE}}, "", ""},
    };
    for (const text_row& r : rows) {
        SCOPED_TRACE(r.name);
        stencil_job job(stencil_job_params{}, stencil_format_tcm);
        // A number other than zero makes the last field of the lines recognisable as the layer;
        // the test of the contour order leaves it unset and expects 0 there.
        job.tcm_layer_number = 7;
        const text_result got = tcm_of(r.contour, job);
        EXPECT_EQ(got.text, r.text);
        EXPECT_EQ(got.traces, r.traces);
    }
}

// The order list, not the contour list, decides the sequence: LMD shows contour 1 before contour
// 0. An index past the end is passed over and the call still returns true, so such an entry is not
// an error.
TEST(laser_records, contours_in_order_in_the_job_format) {
    const std::vector<cut_path> contours{{{0, 0, CUT_MOVE}, {0, 1, CUT_LINE}}, {{1, 0, CUT_MOVE}}};
    // The one-step contour 1 is an LMD record only; 5 names no contour.
    const std::vector<int32_t> order{1, 0, 5};
    struct row {
        int32_t format;
        std::string expected;
    };
    // Contour 1 is a lone move, which gives STC and TCM no text at all. Their expected output is
    // therefore contour 0 by itself.
    const std::vector<row> rows{
        {stencil_format_lmd,
         lmd_record(12, -m_per_in, 0) + lmd_record(12, -0.0f, 0) + lmd_record(13, -0.0f, m_per_in)},
        {stencil_format_stc, std::string(stc_origin_move) + "G01Y25.4000\r\nG04D1\r\n"},
        {stencil_format_tcm,
         "0,0,0,0,0,1,0,0\r\n0,0,0,0,0,2,0,0\r\n0,254000,0,0,0,1,0,0\r\n0,254000,0,0,0,3,0,0\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.format);
        stencil_job job(stencil_job_params{}, r.format);
        char* buffer = nullptr;
        size_t size = 0;
        // A stream into memory, so the FILE-based writer can be checked without a file on disk.
        std::FILE* f = open_memstream(&buffer, &size);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(write_contours_in_order(f, order, contours, job));
        // The buffer and its size are only sure to be current after a flush or a close, so the
        // stream is closed before the comparison reads them. The buffer outlives the stream and
        // belongs to the caller, who frees it.
        std::fclose(f);
        EXPECT_EQ(std::string(buffer, size), r.expected);
        std::free(buffer);
    }
}

TEST(laser_records, laser_program_blocks) {
    // Shared by three rows: a rectangle by corners, a centred one and a polygon must give the same
    // start corner, the same direction and the same text.
    const std::string rect_block =
        "M10\r\nG00X0.000000Y0.000000\r\nG04D1\r\nM9\r\nG01X0.000000Y2.000000\r\nG04D1\r\n"
        "G01X1.000000Y2.000000\r\nG04D1\r\nG01X1.000000Y0.000000\r\nG04D1\r\nG01X0.000000Y0.000000\r\nG04D1\r\n";
    shape_value point, arc, polyline, arc_polyline, empty_arc_polygon;
    point.set_point({1, 1});
    arc.set_arc(0.1, {0, 0}, 1, 0, 90);
    const geo_point line[] = {{0, 0}, {1, 0}, {1, 1}};
    polyline.set_polyline(line, 3, 0.1, 0, 0.1);
    const arc_vertex path[] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    arc_polyline.set_arc_polyline(path, 2, 0.1);
    empty_arc_polygon.set_arc_polygon(nullptr, 0);
    struct row {
        const char* name;
        shape_value shape;
        std::string block;
    };
    // The rows are pushed one at a time so that the shapes can be moved in; an initializer list
    // would copy each of them.
    std::vector<row> rows;
    rows.push_back({"rectangle by corners", rect({0, 0, 1, 2}), rect_block});
    rows.push_back({"centred rectangle", center_rect({0.5, 1}, 1, 2), rect_block});
    rows.push_back({"polygon", polygon({{0, 0}, {0, 2}, {1, 2}, {1, 0}}), rect_block});
    rows.push_back({"two-point polygon", polygon({{0, 0}, {0, 2}}), ""});
    rows.push_back({"circle, ending its line", circle({1, 2}, 0.5),
                    "M10\r\nG00X1.000000Y1.750000\r\nG04D1\r\nM9\r\nG01X1.000000Y1.750000\r\nG04D1\r\n"
                    "G03X1.000000Y1.750000I0.000000J0.250000\r\nG04D1\r\n"});
    rows.push_back({"arc polygon counter-clockwise", arc_polygon({{0, 0, 0, 2, 0, 180}, {0, -1, 0, 0, 0, 0}}),
                    "M10\r\nG00X1.000000Y0.000000\r\nG04D1\r\nM9\r\nG01X1.000000Y0.000000\r\nG04D1\r\n"
                    "G03X-1.000000Y0.000000I-1.000000J0.000000\r\nG04D1\r\n"
                    "G01X-1.000000Y0.000000\r\nG04D1\r\nG01X1.000000Y0.000000\r\nG04D1\r\n"});
    // The direction comes from the angles: 180 to 90 falls, so this is a G02 from (-1, 0) to (0,
    // 1), while 0 to 180 in the row before rises and gives G03. The last line returns to the arc's
    // start to close the contour.
    rows.push_back({"arc polygon clockwise", arc_polygon({{0, 0, 0, 2, 180, 90}}),
                    "M10\r\nG00X-1.000000Y0.000000\r\nG04D1\r\nM9\r\nG01X-1.000000Y0.000000\r\nG04D1\r\n"
                    "G02X0.000000Y1.000000I1.000000J-0.000000\r\nG04D1\r\n"
                    "G01X-1.000000Y0.000000\r\nG04D1\r\n"});
    rows.push_back({"arc polygon without elements", std::move(empty_arc_polygon), ""});
    // From here on the shapes are a point and strokes. They give an empty block, so they add
    // nothing to a program.
    rows.push_back({"point", std::move(point), ""});
    rows.push_back({"track", track(0.1, 0.1, {0, 0}, {1, 0}, 0), ""});
    rows.push_back({"arc", std::move(arc), ""});
    rows.push_back({"polyline", std::move(polyline), ""});
    rows.push_back({"arc polyline", std::move(arc_polyline), ""});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string out;
        append_laser_program_block(r.shape, out);
        EXPECT_EQ(out, r.block);
    }
}

namespace {

const std::string program_header =
    "open prog 1 clear\r\nG92X0Y0\r\nG20\r\nM10\r\nG06 T2\r\nG04D1\r\nM10\r\nG04D1\r\n";
const std::string program_end = "M10\r\nG29\r\n";

}  // namespace

// Follows the return codes on one board: 1 without layers, 0 once the file is written, 2 when it
// cannot be saved.
TEST(laser_program, header_blocks_and_end_of_the_first_layer) {
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "board.cnc";
    stencil_job_params p;

    std::unique_ptr<pcb_work> none = pcb_work::init_detached();
    EXPECT_EQ(none->write_laser_program(file.c_str(), p), 1);
    EXPECT_FALSE(fs::exists(file)) << "a board without layers writes nothing";

    // The first layer added brings the pads layers first.
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    gbr_layer& second = *doc->layer(doc->add_layer("other", 11));
    gbr_layer& first = *doc->layer(0);
    // This pad lies on a later layer. The next write holds only header and end, which shows that
    // layers after the first are not written.
    dova::test::add_rect_pad(second, {5, 5}, 1, 1);
    EXPECT_EQ(doc->write_laser_program(file.c_str(), p), 0);
    // The read gives an optional, so a file that is missing also fails this comparison instead of
    // passing for an empty one.
    EXPECT_EQ(dova::platform::read_file(file), program_header + program_end) << "an empty first layer";

    // One rectangle pad of 1 x 2 about (0.5, 1), shrunk by 0.2: 0.1 per side.
    dova::test::add_rect_pad(first, {0.5, 1}, 1, 2);
    p.laser_dia = 0.2;
    EXPECT_EQ(doc->write_laser_program(file.c_str(), p), 0);
    const std::string text = dova::platform::read_file(file).value_or("");
    EXPECT_EQ(text, program_header +
                        "M10\r\nG00X0.100000Y0.100000\r\nG04D1\r\nM9\r\nG01X0.100000Y1.900000\r\nG04D1\r\n"
                        "G01X0.900000Y1.900000\r\nG04D1\r\nG01X0.900000Y0.100000\r\nG04D1\r\n"
                        "G01X0.100000Y0.100000\r\nG04D1\r\n" +
                        program_end);

    // A folder that does not exist: 2, nothing written.
    EXPECT_EQ(doc->write_laser_program((folder.path() / "none" / "x.cnc").c_str(), p), 2);
}

// The pads are equal, so the distances between block starts are those between pad centres. One
// sweep takes 19 gaps of 0.1, which is 1.9; the order in which the pads were added would take
// 16.7. Either direction passes, as the gaps are summed without sign.
TEST(laser_program, shapes_in_tour_order_each_once) {
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "grid.cnc";
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    doc->add_layer("other", 11);
    gbr_layer& first = *doc->layer(0);
    // Twenty pads in a shuffled row: the tour visits them along the row.
    const int xs[] = {7, 2, 15, 0, 11, 19, 4, 9, 13, 1, 17, 6, 3, 12, 18, 8, 5, 16, 10, 14};
    for (int x : xs) dova::test::add_rect_pad(first, {x * 0.1, 0}, 0.05, 0.05);
    stencil_job_params p;
    ASSERT_EQ(doc->write_laser_program(file.c_str(), p), 0);
    const std::string text = dova::platform::read_file(file).value_or("");
    std::vector<double> starts;
    // Each block has one G00X and the header has none, so the matches count the blocks. The number
    // begins four characters on, and the conversion stops at the Y that follows it.
    for (size_t at = text.find("G00X"); at != std::string::npos; at = text.find("G00X", at + 1))
        starts.push_back(std::stod(text.substr(at + 4)));
    ASSERT_EQ(starts.size(), 20u);
    double travel = 0;
    for (size_t i = 1; i < starts.size(); ++i) travel += std::abs(starts[i] - starts[i - 1]);
    EXPECT_NEAR(travel, 1.9, 1e-6) << "one sweep along the row";
}

namespace {

// The host's callback for the stop tests: counts reports and answers stop
// at report number stop_at (0: never).
int reports_seen = 0;
int stop_at = 0;
// The callback is a plain function without a context argument, so its state is in the two globals
// and every run must reset both. The count rises before the comparison: the first report is number
// 1, and a stop_at of 0 never matches.
int32_t stop_at_report(int32_t) {
    ++reports_seen;
    return reports_seen == stop_at ? boardcore_progress_stop : boardcore_progress_go_on;
}

}  // namespace

// A stop answered anywhere in the write, in the outline pass, in the tour
// or at its last report, writes nothing: the earlier file of the name stays
// byte for byte, no temporary file is left beside it and the board's
// project bytes are as before.
TEST(laser_program, a_stopped_write_leaves_the_earlier_file_as_it_was) {
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "grid.cnc";
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    doc->add_layer("other", 11);
    gbr_layer& first = *doc->layer(0);
    constexpr int pads = 40;
    // As 7 and 40 share no factor, i * 7 % 40 takes each column from 0 to 39 once, out of order:
    // 0, 7, 14 and so on. With a pitch of 0.1 and a size of 0.05 no two pads touch.
    for (int i = 0; i < pads; ++i) dova::test::add_rect_pad(first, {(i * 7 % pads) * 0.1, (i % 5) * 0.1}, 0.05, 0.05);
    stencil_job_params p;

    // A run not stopped: its reports are the outline pass's, then the tour's.
    reports_seen = 0, stop_at = 0;
    {
        const host_progress_scope reporting(&stop_at_report);
        ASSERT_EQ(doc->write_laser_program(file.c_str(), p), 0);
    }
    const int all_reports = reports_seen;
    // More than 42 reports means at least 43, so the row that stops at pads + 3 is sure to reach
    // its stop inside the run.
    ASSERT_GT(all_reports, pads + 2) << "the tour reports after the outline pass";
    const std::string whole = dova::platform::read_file(file).value_or("");
    const std::string project = dova::test::project_bytes(*doc);
    // Empty bytes would make the later comparisons of the project pass without proving anything.
    ASSERT_FALSE(project.empty());

    const std::string earlier = "an earlier program\r\n";
    struct row {
        const char* name;
        int stop_at;
    };
    // With 40 pads the stops fall at reports 1, 40, 41, 43 and the last one counted in the full
    // run.
    for (const row& r : {row{"outline pass", 1}, row{"outline pass end", pads}, row{"tour start", pads + 1},
                         row{"tour", pads + 3}, row{"last report", all_reports}}) {
        SCOPED_TRACE(r.name);
        // Written anew for each row, so a row that did overwrite the file cannot affect the next
        // one.
        ASSERT_TRUE(dova::platform::save_file_atomically(file, earlier));
        reports_seen = 0, stop_at = r.stop_at;
        {
            const host_progress_scope reporting(&stop_at_report);
            EXPECT_EQ(doc->write_laser_program(file.c_str(), p), 2);
        }
        // The callback answers stop once and go on after that, so a writer that kept reporting
        // would push the count past stop_at.
        EXPECT_EQ(reports_seen, r.stop_at) << "no report after the stop";
        EXPECT_EQ(dova::platform::read_file(file), earlier);
        // The one entry is grid.cnc itself; a temporary file left behind would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
        EXPECT_EQ(dova::test::project_bytes(*doc), project);
    }

    // The stop is forgotten with its export: the next write is whole.
    reports_seen = 0, stop_at = 0;
    {
        const host_progress_scope reporting(&stop_at_report);
        EXPECT_EQ(doc->write_laser_program(file.c_str(), p), 0);
    }
    EXPECT_EQ(dova::platform::read_file(file), whole);
}
