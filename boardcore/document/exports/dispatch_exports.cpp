// Flat exports: the numbered dispatchers of net objects, processing
// functions and machine files.
//
// Ops whose operation belongs to the machine-file outputs, not built yet,
// return their neutral result and change nothing beyond the settings the
// dispatcher itself keeps:
//   _select_test        the stencil job
//                       writers 63, 6301 and 6302 answer "not written"
//                       (1), the jobs with the job format set and reset:
//                       their callers take 0 for a file written
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "common/dova_export.h"
#include "document/work/dispatch_settings.h"
#include "document/exports/flat_exports_p.h"
#include "document/work/settings.h"
#include "document/parts/pcb_part.h"
#include "geometry/arc_fit.h"
#include "output/laser/stencil_job_writer.h"

using namespace dova::boardcore;

namespace {

// _d_select_netobj_s's ops built here.
enum netobj_op : int32_t {
    netobj_make_layer = 1,
    netobj_nearest = 25,
    netobj_commit_cancel = 31,
    netobj_commit_first = 32,
    netobj_commit_ready = 33,
    netobj_commit_add = 34,
    netobj_copy_layer = 61,
    netobj_to_pads = 101,
    netobj_to_ready_pads = 102,
    netobj_add_host_shapes = 21,
    netobj_add_host_shape = 22,
    netobj_export_selected = 1001,
    netobj_export_all = 1002,
    netobj_xor_host_shapes = 2121,
    netobj_arc_fit = -2003,
    netobj_similar_groups = -6,
    netobj_similar_groups_any = -5,
    netobj_to_apertures = -3001,
    netobj_to_contours = -2002,
    netobj_to_outline = -2001,
    netobj_rebuild_layer = -10,
};

// The conversion modes behind the ops.
constexpr int32_t convert_apertures = -50;
constexpr int32_t convert_contours = -30;
constexpr int32_t convert_outline = -20;

// _all_funs_type's own types.
constexpr int32_t funs_array_copy = 50001;
constexpr int32_t funs_part_array = 50002;
constexpr int32_t funs_part_view = 60001;
constexpr int32_t funs_text_height = 60002;
constexpr double inches_per_mm = 0.03937007874015748;

// What a machine-file writer that is not built answers: 0 (and 3 for a job)
// would tell the user the file was saved.
constexpr int32_t machine_file_not_written = 1;
constexpr int32_t laser_program_op = 62;

// _select_test's edits of traces.
constexpr int32_t fit_arcs_op = 1;
constexpr int32_t clear_trace_names_op = 52;
constexpr int32_t name_traces_op = 51;
constexpr int32_t stepped_layer_op = 81;

// _select_test's stencil job readers; what they answer without a document
// or path: not opened.
constexpr int32_t read_lmd_op = 66;
constexpr int32_t read_stc_op = 6601;
constexpr int32_t read_tcm_op = 6602;
constexpr int32_t job_not_read = 2;

// _select_test's stencil jobs and the format each writes.
struct stencil_op {
    int32_t op;
    int32_t format;
};
constexpr std::array<stencil_op, 3> stencil_ops{{
    {63, stencil_format_lmd},
    {6301, stencil_format_stc},
    {6302, stencil_format_tcm},
}};

int32_t export_selected(pcb_work& w, int32_t index, void* record, double* out) {
    geo_point centre{};
    int32_t n = 0;
    if (index == 0 && !w.layers.empty()) {
        host_primitive* first = nullptr;
        n = w.layers.front()->export_selected_primitives(first, 1, centre);
        if (n > 0 && record) *static_cast<host_primitive**>(record) = first;
    }
    if (n <= 0) centre = {};
    if (out) {
        out[0] = centre.x;
        out[1] = centre.y;
    }
    return n;
}

// The host's progress callback an export takes in its record; null: the
// one the host set last.
host_progress_fn progress_in(const void* record) {
    host_progress_fn progress = host_progress_callback.load();
    if (record) std::memcpy(&progress, record, sizeof progress);
    return progress;
}

// The selection conversions take the host's progress callback in the
// record, and a stop through it leaves the board as it was.
void convert_reporting(pcb_work& w, int32_t mode, const void* record) {
    const host_progress_scope reporting(progress_in(record));
    w.convert_selection(mode);
    // The host sees the end, which polycalc's last report need not be (the
    // polarity resolution's is not); a stop answered now comes too late.
    if (!host_asked_to_stop()) report_host_progress_growing(100);
}

int32_t netobj_dispatch(pcb_work& w, int32_t index, void* record, int32_t op, double* out, double value,
                        double c2, double c3) {
    const auto* records = static_cast<const host_primitive*>(record);
    switch (op) {
    case netobj_make_layer: {
        host_primitive* first = nullptr;
        const int32_t n = w.make_net_layer(index, first);
        if (n > 0 && record) *static_cast<host_primitive**>(record) = first;
        return n;
    }
    case netobj_add_host_shapes:
        w.add_host_shapes(records, index);
        return 0;
    case netobj_xor_host_shapes:
        w.xor_host_shapes(records, index);
        return 0;
    case netobj_add_host_shape:
        w.add_host_shape(records, index);
        return 0;
    case netobj_nearest: {
        geo_point midpoint{};
        double distance[2] = {0.0, 0.0};
        if (w.nearest_to_selected(midpoint, distance) == 0) return 0;
        if (record) {
            auto* p = static_cast<double*>(record);
            p[0] = midpoint.x;
            p[1] = midpoint.y;
        }
        if (out) {
            out[0] = distance[0];
            out[1] = distance[1];
        }
        return 1;
    }
    case netobj_commit_cancel:
    case netobj_commit_first:
    case netobj_commit_ready:
    case netobj_commit_add:
        // A refused commit keeps the work layer and the steps recorded on it.
        if (w.commit_net_layer(op - netobj_commit_cancel + 1, index)) w.history.reset();
        return 0;
    case netobj_copy_layer:
        w.copy_layer_to_net_layer(index);
        return 0;
    case netobj_to_pads:
    case netobj_to_ready_pads:
        if (op == netobj_to_pads ? w.selection_to_pads_layer() : w.pads_to_ready_pads()) w.clear_selection();
        return 1;
    case netobj_to_apertures:
        convert_reporting(w, convert_apertures, record);
        return 0;
    case netobj_to_contours:
        convert_reporting(w, convert_contours, record);
        return 0;
    case netobj_to_outline:
        convert_reporting(w, convert_outline, record);
        return 0;
    case netobj_rebuild_layer:
        if (index >= 0) convert_reporting(w, index, record);
        return 0;
    case netobj_export_selected:
        return export_selected(w, index, record, out);
    case netobj_export_all: {
        if (w.layers.empty()) return 0;
        host_primitive* first = nullptr;
        const int32_t n = w.layers.front()->export_all_primitives(first);
        if (n > 0 && record) *static_cast<host_primitive**>(record) = first;
        return n;
    }
    case netobj_arc_fit:
        set_arc_fit_max_angle(c3);
        set_arc_fit_tolerance(c2);
        return w.fit_arcs_by_priority();
    case netobj_similar_groups:
    case netobj_similar_groups_any:
        set_match_tolerance_in_range(value);
        return w.find_similar_groups(op == netobj_similar_groups, index != 0);
    default:
        return 0;
    }
}

// Op 131: the first layer's outline as a Gerber file, grid-corrected and
// straightened. The host passes the control-point count plus 0.1 as a, the
// pitch [in] as b, the board angle [deg] as c and the coordinate formatter
// in the 64 bits of d; the record is the output description, out the
// control points (x, y pairs) and index the oblong flag.
constexpr int32_t netobj_contour_gerber = 131;

int32_t contour_gerber_op(pcb_work& w, int32_t index, void* record, double* out, double a, double b, double c,
                          double d) {
    if (!std::isfinite(a) || a < 0 || a >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return contour_gerber_refused;
    const auto count = static_cast<int32_t>(a);
    gerber_coord_formatter formatter = nullptr;
    static_assert(sizeof formatter == sizeof d);
    std::memcpy(&formatter, &d, sizeof formatter);
    std::vector<geo_point> points(static_cast<size_t>(out ? count : 0));
    for (size_t i = 0; i < points.size(); ++i) points[i] = {out[2 * i], out[2 * i + 1]};
    return w.write_contour_gerber(static_cast<const gerber_out_params*>(record), out ? points.data() : nullptr, count,
                                  b, index, formatter, c);
}

}  // namespace

DOVA_EXPORT int32_t _d_select_netobj_s(void* work, int32_t index, void* record, int32_t op, double* out, double value,
                                       double b, double c2, double c3) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 0;
    if (op == netobj_contour_gerber)
        return guarded<int32_t>(contour_gerber_not_written,
                                [&] { return contour_gerber_op(*w, index, record, out, value, b, c2, c3); });
    return guarded<int32_t>(0, [&] { return netobj_dispatch(*w, index, record, op, out, value, c2, c3); });
}
BOARDCORE_CHECK_ROW(_d_select_netobj_s);

DOVA_EXPORT int32_t _all_funs_type(void* work, int32_t type, int32_t* ints, double* doubles, void* texts) noexcept {
    std::printf("all type :%d\r\n", type);
    std::fflush(stdout);
    progress_callback = no_host_progress;
    return guarded<int32_t>(0, [&] {
        pcb_work* w = work_of(work);
        if (type == funs_array_copy && w && ints && doubles)
            w->array_copy_selected(ints[0], doubles[0], doubles[1], doubles[2], doubles[3]);
        if (type == funs_part_array && w && ints && doubles)
            w->array_copy_selected_parts(ints[0], doubles[0], doubles[1], doubles[2], doubles[3]);
        if (type == funs_part_view && ints && doubles) {
            // The colours come as the first five int32 of the second record.
            std::array<int32_t, 5> colours{};
            std::memcpy(colours.data(), doubles, sizeof colours);
            for (size_t i = 0; i < part_view.switches.size(); ++i) part_view.switches[i] = ints[i];
            for (size_t i = 0; i < colours.size(); ++i) part_view.colours[i] = static_cast<uint32_t>(colours[i]);
        }
        if (type == funs_text_height && doubles) placement_text_height = doubles[0] * inches_per_mm;
        return w ? w->all_funs_type(type, ints, doubles, static_cast<const char* const*>(texts)) : 0;
    });
}
BOARDCORE_CHECK_ROW(_all_funs_type);

DOVA_EXPORT int32_t _select_test(void* work, int32_t op, const char* path, const void* params, int32_t, int32_t,
                                 void* record) noexcept {
    if (op == stepped_layer_op) {
        pcb_work* w = work_of(work);
        if (!w || !record) return 0;
        stepped_layer_params p;
        std::memcpy(&p, record, sizeof p);
        guarded([&] { w->make_stepped_layer(p); });
        return 0;
    }
    if (op == laser_program_op) {
        pcb_work* w = work_of(work);
        if (!w || !path || !params) return machine_file_not_written;
        stencil_job_params p;
        std::memcpy(&p, params, sizeof p);
        // The record carries the host's progress callback, as for the
        // conversions; its stop leaves any earlier file as it was.
        const host_progress_scope reporting(progress_in(record));
        return guarded<int32_t>(machine_file_not_written, [&] { return w->write_laser_program(path, p); });
    }
    if (op == read_lmd_op || op == read_stc_op || op == read_tcm_op) {
        pcb_work* w = work_of(work);
        if (!w || !path) return job_not_read;
        return guarded<int32_t>(job_not_read, [&] {
            if (op == read_lmd_op) return w->read_lmd_job(path);
            if (op == read_stc_op) return w->read_stc_job(path);
            return w->read_tcm_job(path);
        });
    }
    if (op == fit_arcs_op || op == clear_trace_names_op || op == name_traces_op) {
        pcb_work* w = work_of(work);
        if (!w) return 0;
        return guarded<int32_t>(0, [&] {
            if (op == fit_arcs_op) return w->fit_arcs_by_priority();
            if (op == name_traces_op)
                w->name_traces_by_placement();
            else
                w->clear_trace_attributes();
            return 0;
        });
    }
    for (const stencil_op& s : stencil_ops) {
        if (s.op != op) continue;
        pcb_work* w = work_of(work);
        stencil_job_format = s.format;
        int32_t result = stencil_job_not_written;
        if (w && params) {
            stencil_job_params p;
            std::memcpy(&p, params, sizeof p);
            // The record holds the job's texts: the progress callback is the
            // one the host set last, as for the checks.
            const host_progress_scope reporting(host_progress_callback.load());
            result = guarded<int32_t>(stencil_job_not_written, [&] {
                return w->write_stencil_job(path, p, static_cast<const char* const*>(record));
            });
        }
        // Every job, refused ones too, leaves the format at LMD, as the next
        // caller expects.
        stencil_job_format = stencil_format_lmd;
        return result;
    }
    return 0;
}
BOARDCORE_CHECK_ROW(_select_test);
