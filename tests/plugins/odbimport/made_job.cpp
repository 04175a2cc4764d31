/*
 * Writes a minimal ODB++ job tree as text files: one matrix that lists the steps and the layer,
 * then a profile, features and header for each step. Step names keep their case in the matrix,
 * while their folders are in lower case.
 */
#include "made_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "fs/fs.h"

namespace dova::odb::test {
namespace {

namespace fs = std::filesystem;

// A failed ASSERT leaves only this helper; write_made_job carries on and still returns the job
// path.
void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::save_file_atomically(path, bytes));
}

// Two columns and one row, 2 apart in X from 0.5, put the copies at X 0.5 and 2.5, both at Y 0.25;
// with NY=1 the DY value has no effect.
constexpr std::string_view panel_header =
    "UNITS=INCH\nX_DATUM=0.1\nY_DATUM=0.2\nX_ORIGIN=0\nY_ORIGIN=0\n"
    "STEP-REPEAT {\n   NAME=PCB\n   X=0.5\n   Y=0.25\n   DX=2\n   DY=3\n   NX=2\n   NY=1\n"
    "   ANGLE=90\n   MIRROR=NO\n}\n";

// The character goes through unsigned char because tolower is undefined for negative values other
// than EOF.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

fs::path write_made_job(const fs::path& folder, std::string_view name, const std::vector<std::string_view>& steps) {
    const fs::path job = folder / name;
    std::string matrix;
    int col = 1;
    for (const std::string_view step : steps)
        matrix += "STEP {\n   COL=" + std::to_string(col++) + "\n   NAME=" + std::string(step) + "\n}\n\n";
    matrix += "LAYER {\n   ROW=1\n   CONTEXT=BOARD\n   TYPE=SIGNAL\n   NAME=TOP\n   POLARITY=POSITIVE\n}\n";
    write(job / "matrix/matrix", matrix);
    for (const std::string_view step : steps) {
        const fs::path folder_of_step = job / "steps" / lower(step);
        write(folder_of_step / "profile", "UNITS=INCH\nOB 0 0 I\nOS 1 0\nOS 1 1\nOS 0 1\nOS 0 0\nOE\n");
        write(folder_of_step / "layers/top/features", "UNITS=INCH\n$0 r10\nP 0.5 0.5 0 P 0 0\n");
        // The match is exact, so a step named "panel" gets the plain header with no placements.
        write(folder_of_step / "stephdr", step == "PANEL" ? panel_header : std::string_view("UNITS=INCH\nX_DATUM=0\n"));
    }
    return job;
}

}  // namespace dova::odb::test
