// The laser program: every outline of the first layer, shrunk by the laser
// width, cut in a short travelling order, as one motion program.
#include <cstdio>
#include <string>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "geometry/list_progress.h"
#include "output/laser/contour_records.h"
#include "output/laser/shape_tour.h"

namespace dova::boardcore {

namespace {

constexpr const char* laser_program_header =
    "open prog 1 clear\r\nG92X0Y0\r\nG20\r\nM10\r\nG06 T2\r\nG04D1\r\nM10\r\nG04D1\r\n";
constexpr const char* laser_program_end = "M10\r\nG29\r\n";

constexpr int32_t laser_program_written = 0;
constexpr int32_t laser_program_no_layer = 1;
constexpr int32_t laser_program_not_written = 2;

}  // namespace

int32_t pcb_work::write_laser_program(const char* path, const stencil_job_params& params) {
    if (!path) return laser_program_not_written;
    if (layers.empty()) return laser_program_no_layer;
    Tbase_shapeEx outline;
    layers.front()->get_outline(outline);
    outline.shrink_all(params.laser_dia);
    const int32_t n = outline.size();
    // The host's stop, asked at any point before the file replaces the
    // old one, ends the write with nothing written: the temporary file goes
    // and an earlier file of the name stays as it was.
    for (int32_t i = 0; i < n; ++i)
        if (!report_host_progress(i * 100 / n)) return laser_program_not_written;

    platform::atomic_file file(platform::path_from_gbk(path));
    if (!file.ok()) return laser_program_not_written;
    geo_point home{};
    Tbase_shapeEx ordered;
    order_by_tour(outline, home, ordered);
    if (host_asked_to_stop()) return laser_program_not_written;
    std::string text = laser_program_header;
    for (int32_t i = 0; i < ordered.size(); ++i) append_laser_program_block(ordered.at(i), text);
    text += laser_program_end;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) return laser_program_not_written;
    if (host_asked_to_stop()) return laser_program_not_written;
    return file.commit() ? laser_program_written : laser_program_not_written;
}

}  // namespace dova::boardcore
