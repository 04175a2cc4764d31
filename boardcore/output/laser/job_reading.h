#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

class pcb_work;

// What a stencil job read answers: the whole job read; the file not
// opened (or too short to be a job); read only in part (a damaged or cut
// record, a character outside the format, or the layer list full). What
// was read stays on the board in every case but the second.
inline constexpr int32_t job_read_whole = 0;
inline constexpr int32_t job_not_opened = 2;
inline constexpr int32_t job_read_in_part = 4;

// The largest job file read into memory [bytes].
inline constexpr std::uintmax_t job_file_max_bytes = 512u << 20;

// Machine lengths into board inches: metres (LMD) and millimetres (STC,
// TCM after its 0.1 micrometre units); the formats negate x.
inline constexpr double job_inches_per_metre = 39.37007874015748;
inline constexpr double job_inches_per_mm = 0.03937007874015748;

// A plain vertex closer than this to an LMD arc's start [in] only repeats it.
inline constexpr double job_arc_joint_in = 1e-5;

// Reads the job's bytes; false when the file cannot be read or is larger
// than job_file_max_bytes.
bool read_job_bytes(const char* path, std::string& bytes);

// A trace line on standard output (printf form), flushed at once.
void job_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How a clockwise arc's angles are brought into order: the end angle
// lowered by 360 (LMD), or the start angle raised by 360 (STC, TCM).
enum class clockwise_rule { lower_end, raise_start };

// The arc around centre from start to end [in], the way the job runs it:
// angles are the directions from the centre [0, 360), one of them moved by
// 360 when they are not already in the arc's order (counter-clockwise:
// end above start, by raising the end).
arc_vertex job_arc(geo_point centre, geo_point start, geo_point end, double diameter, bool clockwise,
                   clockwise_rule rule);

// One read of a stencil job into the document: the layers it adds, the
// current one, and the path being gathered. Items are dark traces without
// aperture; nothing is recorded in the edit history.
class job_reading {
public:
    explicit job_reading(pcb_work& work);
    job_reading(const job_reading&) = delete;
    job_reading& operator=(const job_reading&) = delete;

    // A new last layer of kind 0, made current; false, with a trace line,
    // when the document holds as many layers as it can (nothing changes).
    bool add_layer(const std::string& name);
    int32_t current_layer() const { return current_; }

    // The path: a point goes to the point list and as a plain vertex to the
    // arc path; a vertex or an arc to the arc path only.
    void add_point(geo_point p);
    void add_vertex(geo_point p);
    void add_arc(const arc_vertex& arc);
    // A circle trace [in] that joins the layer at the next flush that makes
    // a trace.
    void add_circle(geo_point centre, double diameter);
    bool path_empty() const { return arcs_.empty(); }
    // When the arc path ends with a plain vertex within job_arc_joint_in of
    // p, that vertex and the last point go.
    void drop_last_vertex_near(geo_point p);

    // The path as one trace into the layer at index (its first sub-layer,
    // made when it has none): a polyline of width 0 when every entry is a
    // point (at least two), else the arc path of width 0; with it the
    // waiting circles. An empty path adds nothing and the circles wait on.
    void flush(int32_t layer_index);
    void flush() { flush(current_); }

    // The end of every read: the new layers shown; from the last down to
    // the first new one, a layer without items removed, except at index 0
    // or 1 (the two pad layers of the document). Returns result.
    int32_t finish(int32_t result);

private:
    pcb_work& work_;
    int32_t first_new_;  // the layer count before the read
    int32_t current_ = -1;
    std::vector<geo_point> points_;
    std::vector<arc_vertex> arcs_;
    item_list circles_;
};

}  // namespace dova::boardcore
