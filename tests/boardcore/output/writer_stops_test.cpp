// The file writers report to the progress callback the host set last and
// stop through it: a stop answered at any report before the file is whole
// returns 0, leaves the earlier file byte for byte, no temporary file and
// the board as it was; a write not stopped is the file written without a
// callback, its reports growing to 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/progress_stop.h"
#include "document/files/project_file.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "geometry/list_progress.h"
#include "test_support.h"

extern "C" {
int32_t _si_out_gbr(void*, int32_t, const gerber_out_params*, int32_t, gerber_coord_formatter, int32_t) noexcept;
int32_t _si_out_bp2(void*, int32_t, const char*, double, double, void*, double*, int32_t*, int32_t*) noexcept;
int32_t _si_out_pdf(void*, int32_t, const char*, double) noexcept;
int32_t _si_out_dxf(void*, double, const char*) noexcept;
int32_t _si_out_cam(void*, int32_t, const char*) noexcept;
}

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

// The host's callback: records every percentage and answers stop at report
// number stop_at (0: never).
std::vector<int32_t> reports;
size_t stop_at = 0;
int32_t record_and_stop(int32_t percent) {
    reports.push_back(percent);
    return reports.size() == stop_at ? boardcore_progress_stop : boardcore_progress_go_on;
}

std::string project_of(pcb_work& w) {
    std::string bytes;
    EXPECT_TRUE(write_project_image(w, bytes));
    return bytes;
}

// Through the flat entries, as the program calls them.
struct stop_row {
    const char* name;
    std::function<int32_t(pcb_work&, const std::string&)> write;
    // The last report comes once the file is whole (the Gerber and PDF
    // libraries replace it themselves): a stop there is too late.
    bool last_report_after_file = false;
    // The pad layers alone are visible (the DXF's per-layer drawing).
    bool pads_only = false;
};

int32_t gerber_through_entry(pcb_work& w, int32_t layer, int32_t mode, const std::string& path) {
    const gerber_record rec(path, false, 2, 4);
    return _si_out_gbr(&w, layer, &rec.params, 0, plain_gerber_coords, mode);
}

const stop_row stop_rows[] = {
    {"gerber layer", [](pcb_work& w, const std::string& p) { return gerber_through_entry(w, 2, 0, p); }, true},
    {"gerber all layers' selection", [](pcb_work& w, const std::string& p) { return gerber_through_entry(w, -1, 3, p); },
     true},
    {"pad lines",
     [](pcb_work& w, const std::string& p) {
         double pen = 0.001;
         int32_t unused = 0;
         return _si_out_bp2(&w, -1, p.c_str(), 0.001, 0, &pen, &pen, &unused, &unused);
     }},
    {"pdf", [](pcb_work& w, const std::string& p) { return _si_out_pdf(&w, 0, p.c_str(), 96); }, true},
    {"dxf merged", [](pcb_work& w, const std::string& p) { return _si_out_dxf(&w, 25.4, p.c_str()); }},
    {"dxf per layer", [](pcb_work& w, const std::string& p) { return _si_out_dxf(&w, 25.4, p.c_str()); }, false,
     true},
    {"cam", [](pcb_work& w, const std::string& p) { return _si_out_cam(&w, 0, p.c_str()); }},
};

size_t files_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(WriterStops, AStopBeforeTheFileIsWholeKeepsTheEarlierFile) {
    fixture_board board(true);
    for (const layer_ptr& l : board->layers) l->select_all();
    const dova::platform::temp_folder folder;
    const fs::path file = folder.path() / "out.file";
    const std::string earlier = "an earlier file\r\n";
    for (const stop_row& r : stop_rows) {
        SCOPED_TRACE(r.name);
        for (int32_t i = 2; i < board->layer_count(); ++i) board->layer(i)->visible = r.pads_only ? 0 : i != board.hidden;
        const std::string project = project_of(*board);

        // Without a callback, then reporting: the same file.
        host_progress_callback = nullptr;
        ASSERT_EQ(r.write(*board, file.string()), 1);
        const std::string whole = dova::platform::read_file(file).value_or("");
        ASSERT_FALSE(whole.empty());
        const bool same_bytes_each_write = std::string(r.name) != "pdf";  // the PDF carries its own identity
        reports.clear(), stop_at = 0;
        host_progress_callback = &record_and_stop;
        ASSERT_EQ(r.write(*board, file.string()), 1);
        if (same_bytes_each_write) {
            EXPECT_EQ(dova::platform::read_file(file), whole);
        }
        const std::vector<int32_t> seen = reports;
        ASSERT_GE(seen.size(), 2u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress falls back";
        EXPECT_EQ(seen.back(), 100);

        // Stopped at each report in turn.
        for (size_t k = 1; k <= seen.size(); ++k) {
            SCOPED_TRACE("stopped at report " + std::to_string(k) + " of " + std::to_string(seen.size()));
            const bool too_late = r.last_report_after_file && k == seen.size();
            ASSERT_TRUE(dova::platform::save_file_atomically(file, earlier));
            reports.clear(), stop_at = k;
            EXPECT_EQ(r.write(*board, file.string()), too_late ? 1 : 0);
            EXPECT_EQ(reports.size(), k) << "a report after the stop";
            const std::string now = dova::platform::read_file(file).value_or("");
            if (!too_late)
                EXPECT_EQ(now, earlier);
            else if (same_bytes_each_write)
                EXPECT_EQ(now, whole);
            else
                EXPECT_NE(now, earlier);
            EXPECT_EQ(files_in(folder.path()), 1u) << "a temporary file was left";
        }
        EXPECT_TRUE(project_of(*board) == project) << "the board changed";

        // The stop ended with its export: the next write is whole.
        reports.clear(), stop_at = 0;
        ASSERT_EQ(r.write(*board, file.string()), 1);
        if (same_bytes_each_write) {
            EXPECT_EQ(dova::platform::read_file(file), whole);
        }
    }
    host_progress_callback = nullptr;
}
