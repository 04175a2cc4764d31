// The writers when polycalc.so lacks an entry and there is no pdfwriter.so:
// 0 and no file. Runs in the folder of the stand-in polycalc, whose
// binding fails, so no polycalc slot is ever filled in this program.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/bindings/pdfwriter_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "fixture_board.h"
#include "fs/fs.h"

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

TEST(WritersUnbound, NoLibraryNoFile) {
    ASSERT_NE(bind_polycalc(), 0) << "the stand-in polycalc bound";
    ASSERT_FALSE(bind_pdfwriter()) << "a pdfwriter was found";
    fixture_board board(true);
    pcb_work& w = *board;
    w.layer(board.copper)->select_all();
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "out";
    const gerber_record rec(file.string(), false, 2, 4);
    EXPECT_EQ(w.write_gerber(-1, &rec.params, 0, plain_gerber_coords, 0), 0);
    EXPECT_EQ(w.write_gerber(board.copper, &rec.params, 0, plain_gerber_coords, 0), 0);
    EXPECT_EQ(w.write_pad_lines_gerber(file.c_str(), 0.001), 0);
    EXPECT_EQ(w.write_pdf(file.c_str(), 96), 0);
    EXPECT_EQ(w.write_dxf(1.0, file.c_str()), 0);
    // A template of full length, so that only polycalc is missing.
    ASSERT_TRUE(dova::platform::save_file_atomically(folder.path() / "dfcam.cam", std::string(560, '\n')));
    const std::string saved = program_dir;
    program_dir = folder.path().string();
    EXPECT_EQ(w.write_cam(file.c_str()), 0);
    program_dir = saved;
    EXPECT_FALSE(fs::exists(file));
}
