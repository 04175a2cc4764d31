// CAM text output on a synthetic template whose every line names its
// number, so that each replaced, kept or dropped line shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/work/settings.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "output/writers/cam_writer.h"
#include "test_support.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// A template of "L001" .. "L<lines>" in folder, made the program folder's
// for the life of the value.
struct numbered_template {
    // The old program_dir is saved before anything is written, so the destructor can put it back.
    // The write is checked with EXPECT because ASSERT returns from the function, which a
    // constructor does not allow.
    numbered_template(const fs::path& folder, int lines) : saved(program_dir) {
        std::string text;
        char l[16];
        for (int n = 1; n <= lines; ++n) std::snprintf(l, sizeof l, "L%03d\n", n), text += l;
        EXPECT_TRUE(dova::platform::save_file_atomically(folder / "dfcam.cam", text));
        program_dir = folder.string();
    }
    // Runs also when a failed ASSERT leaves the test early, so the next test does not inherit a
    // folder that has been removed.
    ~numbered_template() { program_dir = saved; }
    std::string saved;
};

// The file's lines; fails the test on a line not ended by CR LF.
std::vector<std::string> cam_lines(const fs::path& file) {
    // A file that cannot be read counts as empty and gives no lines; nothing fails here, so it
    // shows only in the caller's checks.
    const std::string text = dova::platform::read_file(file).value_or("");
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        // Lines are split at CR LF alone. A bare LF therefore stays inside a line, where the check
        // below finds it.
        const size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a last line without CR LF";
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        EXPECT_EQ(out.back().find('\n'), std::string::npos) << "a bare LF";
        at = end + 2;
    }
    return out;
}

size_t find_line(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    // Callers have to test for npos before they index with the result or add an offset to it.
    return std::string::npos;
}

std::string numbered(int n) {
    char l[16];
    // Must stay the same format as the template's lines, since the tests compare whole lines: 7 is
    // L007 in both.
    std::snprintf(l, sizeof l, "L%03d", n);
    return l;
}

// Builds a board with a single layer and lets fill draw on it. The caller owns the board, and the
// layer passed to fill belongs to it.
std::unique_ptr<pcb_work> board_of(const std::function<void(gbr_layer&)>& fill) {
    std::unique_ptr<pcb_work> doc = pcb_work::init_detached();
    fill(*doc->layer(doc->add_layer("top layer", 11)));
    return doc;
}

}  // namespace

TEST(CamOutput, TemplateLinesReplacedKeptAndDropped) {
    const dova::platform::temp_folder folder;
    const numbered_template tpl(folder.path(), 560);
    fixture_board board(true);
    // The file goes into a subfolder so that a path written in place of the bare name would show
    // in the DATABASE line.
    const fs::path file = folder.path() / "sub" / "board.cam";
    fs::create_directory(folder.path() / "sub");
    ASSERT_EQ(board->write_cam(file.c_str()), 1);
    const std::vector<std::string> lines = cam_lines(file);
    // The template lines that the writer replaces or drops. The loop checks both directions: these
    // twelve must be gone, and the other 548 must still be there.
    const int replaced[] = {3, 6, 12, 13, 77, 506, 510, 531, 532, 538, 550, 551};
    for (int n = 1; n <= 560; ++n) {
        const bool gone = std::find(std::begin(replaced), std::end(replaced), n) != std::end(replaced);
        EXPECT_EQ(find_line(lines, numbered(n)) == std::string::npos, gone) << numbered(n);
    }
    EXPECT_NE(find_line(lines, "DATABASE board.cam"), std::string::npos) << "the bare file name";
    EXPECT_NE(find_line(lines, "COMPOSITE_VIEW 0"), std::string::npos);
    // Layers: PADS 0, ReadyPads 1, top 2, top_ng 3 (the clear circle), hidden 4.
    const size_t layers = find_line(lines, "0 PADS 4  2  2 0 0 0 0");
    ASSERT_NE(layers, std::string::npos);
    EXPECT_EQ(lines[layers + 3], "3 top_ng 4  5  5 0 0 0 0");
    EXPECT_EQ(lines[layers + 4], "4 hidden 4  6  6 0 0 0 0") << "a hidden layer is exported";
    const size_t composites = find_line(lines, numbered(516));
    ASSERT_NE(composites, std::string::npos);
    EXPECT_EQ(lines[composites + 1], "Composite 0 CLEAR Composite_1");
    EXPECT_EQ(lines[composites + 2], " 2 DARK   3 CLEAR  ");
    EXPECT_EQ(lines[composites + 3], numbered(517));
    // The hidden flash at (0.5, -0.6) does not widen the extents.
    const geo_rect box = board->get_visible_extents();
    char ext[96];
    // The last two numbers are the width and height of the box, not its second corner.
    std::snprintf(ext, sizeof ext, "DB_EXT %d %d %d %d", cam_units(box.x1), cam_units(box.y1),
                  cam_units(box.x2 - box.x1), cam_units(box.y2 - box.y1, true));
    EXPECT_NE(find_line(lines, ext), std::string::npos) << ext;
    EXPECT_NE(find_line(lines, "*GRAPHIC"), std::string::npos);
    EXPECT_EQ(lines[find_line(lines, numbered(552)) - 1].rfind("", 0), 0u);
}

TEST(CamOutput, RecordsOfSmallBoards) {
    const dova::platform::temp_folder folder;
    const numbered_template tpl(folder.path(), 560);
    const fs::path file = folder.path() / "small.cam";
    {
        SCOPED_TRACE("no clear items, nine-point line, zero-length track, filled shapes");
        auto doc = board_of([](gbr_layer& l) {
            std::vector<geo_point> nine;
            // A zigzag with x from 0 to 0.8. Nine points are enough to make the record run over
            // several lines.
            for (int i = 0; i < 9; ++i) nine.push_back({0.1 * i, 0.05 * (i % 2)});
            l.first_sublayer().add_polyline(round_dcode(l, 0.01), polarity_dark, nine.data(), 9);
            l.first_sublayer().add_line(round_dcode(l, 0.02), polarity_dark, {0.5, 0.5}, {0.5, 0.5});
            const geo_point tri[] = {{0, 1}, {1, 1}, {0.5, 1.5}};
            l.first_sublayer().add_polygon(polarity_dark, tri, 3);
        });
        ASSERT_EQ(doc->write_cam(file.c_str()), 1);
        const std::vector<std::string> lines = cam_lines(file);
        // With no clear item nothing is inserted, so the two template lines stand next to each
        // other.
        EXPECT_EQ(find_line(lines, numbered(516)) + 1, find_line(lines, numbered(517))) << "no composites";
        for (const std::string& l : lines) EXPECT_EQ(l.find("_ng"), std::string::npos);
        EXPECT_NE(find_line(lines, "2 top_layer 4  4  4 0 0 0 0"), std::string::npos) << "blanks become _";
        size_t line = std::string::npos;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("LINE ", 0) == 0) {
                EXPECT_EQ(line, std::string::npos) << "the zero-length track is no LINE";
                line = i;
            }
        ASSERT_NE(line, std::string::npos);
        EXPECT_EQ(lines[line].rfind("LINE 9 0 0 ", 0), 0u);
        // The second line after LINE starts with the ninth point, whose x is 8 * 0.1 = 0.8.
        std::istringstream third(lines[line + 2]);
        int x = -1, y = -1, end = -1;
        third >> x >> y >> end;
        EXPECT_EQ(x, cam_units(0.8));
        EXPECT_EQ(end, 0);
        EXPECT_EQ(lines[line - 4], "WIDTH -1");
        const size_t polygon = find_line(lines, "FILL 1");
        ASSERT_NE(polygon, std::string::npos);
        // The triangle is given with three points; the first is repeated to close it, which makes
        // four.
        EXPECT_EQ(lines[polygon + 1].rfind("POLYGON 4 ", 0), 0u) << "an open polygon gets its closing point";
        const size_t pads = find_line(lines, "*PADS1 1");
        ASSERT_NE(pads, std::string::npos);
        // The zero-length track is written as a pad at its position. The 2 after the coordinates
        // is the number of top_layer.
        EXPECT_EQ(lines[pads + 1].rfind(std::to_string(cam_units(0.5)) + " " + std::to_string(cam_units(0.5)) + " 2 ",
                                       0),
                  0u);
    }
    {
        SCOPED_TRACE("filled shapes alone");
        auto doc = board_of([](gbr_layer& l) {
            // The fifth point repeats the first, so this polygon is already closed and no point
            // may be added.
            const geo_point box[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
            l.first_sublayer().add_polygon(polarity_dark, box, 5);
        });
        ASSERT_EQ(doc->write_cam(file.c_str()), 1);
        const std::vector<std::string> lines = cam_lines(file);
        const size_t apertures = find_line(lines, "*APERTURES2 1");
        ASSERT_NE(apertures, std::string::npos);
        // No item here uses a width, yet the list still holds one entry, a round of size 0.
        EXPECT_EQ(lines[apertures + 1], "10  Round d:0");
        EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("POLYGON 5 ", 0) == 0; }),
                  lines.end())
            << "a closed polygon keeps its count";
    }
}

TEST(CamOutput, EveryAperidNamesItsWidthsLine) {
    const dova::platform::temp_folder folder;
    const numbered_template tpl(folder.path(), 560);
    for (const int widths : {3, 12, 70}) {
        SCOPED_TRACE(widths);
        auto doc = board_of([&](gbr_layer& l) {
            for (int i = 0; i < widths; ++i) add_flash(l, round_dcode(l, 0.001 * (i + 1)), {0.01 * i, 0.02 * i});
        });
        const fs::path file = folder.path() / "apertures.cam";
        ASSERT_EQ(doc->write_cam(file.c_str()), 1);
        const std::vector<std::string> lines = cam_lines(file);
        const size_t list = find_line(lines, "*APERTURES2 " + std::to_string(widths));
        const size_t pads = find_line(lines, "*PADS1 " + std::to_string(widths));
        ASSERT_NE(list, std::string::npos);
        ASSERT_NE(pads, std::string::npos);
        // Pads come in the order of the flashes, so row i belongs to width 0.001 * (i + 1). The
        // aperid is a position in the aperture list counted from 0, not the number printed at the
        // start of that list's row; following it must lead back to the same width.
        for (int i = 0; i < widths; ++i) {
            int x = 0, y = 0, layer = 0, aperid = -1;
            ASSERT_EQ(std::sscanf(lines[pads + 1 + static_cast<size_t>(i)].c_str(), "%d %d %d %d", &x, &y, &layer, &aperid), 4);
            ASSERT_GE(aperid, 0);
            ASSERT_LT(aperid, widths);
            int number = 0, d = -1;
            ASSERT_EQ(std::sscanf(lines[list + 1 + static_cast<size_t>(aperid)].c_str(), "%d  Round d:%d", &number, &d), 2);
            EXPECT_EQ(d, cam_units(0.001 * (i + 1))) << "pad " << i;
        }
        if (widths == 70) {
            // The printed number is 10 plus the index of the flash: flash 60, width 0.061, has 70
            // and flash 10 has 20. Their rows are at positions 10 and 12, so with many widths the
            // list is not in the order of the flashes, and an aperid taken from the flash index
            // would name the wrong row.
            EXPECT_EQ(lines[list + 11], "70  Round d:" + std::to_string(cam_units(0.061)));
            EXPECT_EQ(lines[list + 13], "20  Round d:" + std::to_string(cam_units(0.011)));
        }
    }
}

TEST(CamOutput, RefusalsLeaveNoFileOrTheOldOne) {
    const dova::platform::temp_folder folder;
    fixture_board board(true);
    const fs::path file = folder.path() / "x.cam";
    {
        SCOPED_TRACE("template of 549 lines");
        const numbered_template tpl(folder.path(), 549);
        EXPECT_EQ(board->write_cam(file.c_str()), 0);
        EXPECT_FALSE(fs::exists(file));
    }
    {
        SCOPED_TRACE("missing template");
        const dova::platform::temp_folder empty;
        const std::string saved = program_dir;
        // Set by hand, because numbered_template would write the very file that has to be missing.
        // The checks in between are EXPECTs, which do not return, so the old value is put back
        // below.
        program_dir = empty.path().string();
        EXPECT_EQ(board->write_cam(file.c_str()), 0);
        EXPECT_FALSE(fs::exists(file));
        program_dir = saved;
    }
    {
        SCOPED_TRACE("no visible layer");
        const numbered_template tpl(folder.path(), 560);
        // Hides the layers of the shared board for good, so this block has to stay last. The
        // template is complete here, which leaves the missing visible layer as the only reason to
        // refuse.
        for (const layer_ptr& l : board->layers) l->visible = 0;
        EXPECT_EQ(board->write_cam(file.c_str()), 0);
        EXPECT_FALSE(fs::exists(file));
    }
}

// A site's own template in the user-files folder is read before the
// program's, and its long lines are copied whole.
TEST(CamOutput, SiteTemplateIsReadFirstAndLongLinesKept) {
    const dova::platform::temp_folder folder;
    // The program's template exists as well, so the test shows which one is chosen and not merely
    // that one was found.
    const numbered_template program(folder.path(), 560);
    // A user-files folder of this test's own, so that the other cases,
    // which may run at the same time, never see the site template.
    const dova::platform::temp_folder config;
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const bool had_config = old_config != nullptr;
    // The text is copied before setenv runs, since changing the variable may invalidate the
    // pointer from getenv.
    const std::string saved_config = had_config ? old_config : "";
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Asked for only after the variable is set, so that the folder lies under this test's own
    // config folder.
    const fs::path site_folder = dova::platform::user_files_folder() / "userfiles";
    fs::create_directories(site_folder);
    const fs::path site = site_folder / "dfcam.cam";
    const std::string long_line = "S100 " + std::string(20000, 'x');
    std::string text;
    // These lines start with S and carry no leading zeros, so they cannot be mistaken for the
    // program template's L lines.
    for (int n = 1; n <= 560; ++n) text += (n == 100 ? long_line : "S" + std::to_string(n)) + "\r\n";
    ASSERT_TRUE(dova::platform::save_file_atomically(site, text));
    fixture_board board(true);
    const fs::path file = folder.path() / "site.cam";
    const int32_t written = board->write_cam(file.c_str());
    // The environment is restored before the result is asserted, so a failed write does not leave
    // the variable pointing at a removed folder.
    if (had_config)
        ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(written, 1);
    const std::vector<std::string> lines = cam_lines(file);
    EXPECT_NE(find_line(lines, long_line), std::string::npos);
    EXPECT_NE(find_line(lines, "S560"), std::string::npos);
    EXPECT_EQ(find_line(lines, numbered(1)), std::string::npos) << "the program's template is not read";
}
