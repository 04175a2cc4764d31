/*
 * Writes a small ODB++ job tree as text files, a matrix and two steps, and packs it with tar for
 * tests that need a step-and-repeat panel. The tree stays in the folder beside the archive.
 */
#include "panel_job.h"

#include <gtest/gtest.h>

#include <string_view>

#include "fs/fs.h"
#include "odb_archive_support.h"

namespace dova::odb::test {
namespace {

namespace fs = std::filesystem;

// The first block makes six copies, at x 0.5, 1.7 and 2.9 and y 0.25 and 1.05; the second adds a
// seventh, whose zero spacing has no effect with a single copy.
constexpr std::string_view panel_header =
    "UNITS=INCH\nX_DATUM=0\nY_DATUM=0\n"
    "STEP-REPEAT {\n   NAME=PCB\n   X=0.5\n   Y=0.25\n   DX=1.2\n   DY=0.8\n   NX=3\n   NY=2\n"
    "   ANGLE=0\n   MIRROR=NO\n}\n"
    "STEP-REPEAT {\n   NAME=PCB\n   X=6\n   Y=1\n   DX=0\n   DY=0\n   NX=1\n   NY=1\n"
    "   ANGLE=90\n   MIRROR=YES\n}\n";

// A failed ASSERT leaves only this function, so the caller goes on and packs what was written.
void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::save_file_atomically(path, bytes));
}

}  // namespace

fs::path write_panel_job(const fs::path& folder) {
    const fs::path job = folder / "tree" / "panel";
    write(job / "matrix/matrix",
          "STEP {\n   COL=1\n   NAME=PCB\n}\n\nSTEP {\n   COL=2\n   NAME=PANEL\n}\n\n"
          "LAYER {\n   ROW=1\n   CONTEXT=BOARD\n   TYPE=SIGNAL\n   NAME=TOP\n   POLARITY=POSITIVE\n}\n");
    write(job / "steps/pcb/profile", "UNITS=INCH\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\n");
    write(job / "steps/pcb/layers/top/features", "UNITS=INCH\n$0 r100\nP 0.3 0.2 0 P 0 0\n");
    write(job / "steps/pcb/stephdr", "UNITS=INCH\nX_DATUM=0\nY_DATUM=0\n");
    write(job / "steps/panel/profile", "UNITS=INCH\nOB 0 0 I\nOS 10 0\nOS 10 10\nOS 0 10\nOS 0 0\nOE\n");
    write(job / "steps/panel/layers/top/features", "UNITS=INCH\n$0 r40\nP 9 9 0 P 0 0\n");
    write(job / "steps/panel/stephdr", panel_header);
    run_in(folder / "tree", "tar", {"czf", (folder / "panel.tgz").string(), "panel"});
    return folder / "panel.tgz";
}

}  // namespace dova::odb::test
