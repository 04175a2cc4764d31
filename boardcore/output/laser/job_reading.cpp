/*
 * Supports the stencil job readers: it loads the file, turns machine arcs into arc_vertex angles
 * and gathers one read's paths into document layers. A job_reading must be made before the first
 * new layer is added; points and arcs then collect until flush makes one trace of them, and finish
 * ends the read. points_ and arcs_ stay equally long while only points arrive, which is how flush
 * chooses between a polyline and an arc path.
 */
#include "output/laser/job_reading.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "geometry/plane.h"
#include "model/gbr_item_trace.h"

namespace dova::boardcore {

namespace {

// Index 0 and 1 hold the document's two pad layers; a read never removes them.
constexpr int32_t first_removable_layer = 2;

std::shared_ptr<gbr_item_trace> dark_trace() { return std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0); }

}  // namespace

bool read_job_bytes(const char* path, std::string& bytes) {
    if (!path) return false;
    return platform::read_file_bounded(platform::path_from_gbk(path), job_file_max_bytes, bytes) ==
           platform::bounded_read::ok;
}

void job_trace(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

arc_vertex job_arc(geo_point centre, geo_point start, geo_point end, double diameter, bool clockwise,
                   clockwise_rule rule) {
    double a = point_direction_deg(centre, start);
    double b = point_direction_deg(centre, end);
    // From 350 to 10 degrees counter-clockwise becomes 350 to 370. Clockwise from 10 to 350
    // becomes 10 to -10 with lower_end and 370 to 350 with raise_start. Equal directions become a
    // full turn in each case.
    if (!clockwise) {
        if (b <= a) b += 360.0;
    } else if (rule == clockwise_rule::lower_end) {
        if (b >= a) b -= 360.0;
    } else if (a <= b) {
        // Both directions lie in [0, 360), so one turn puts start above end.
        a += 360.0;
    }
    return arc_vertex{0.0, centre.x, centre.y, diameter, a, b};
}

job_reading::job_reading(pcb_work& work) : work_(work), first_new_(work.layer_count()) {}

bool job_reading::add_layer(const std::string& name) {
    const int32_t index = work_.add_layer(name.c_str(), 0);
    if (index < 0) {
        job_trace("stencil job: no room for layer \"%s\" (%d layers), read ends\n", name.c_str(), max_layers);
        return false;
    }
    current_ = index;
    return true;
}

void job_reading::add_point(geo_point p) {
    points_.push_back(p);
    add_vertex(p);
}

void job_reading::add_vertex(geo_point p) { arcs_.push_back(arc_vertex{0.0, p.x, p.y, 0.0, 0.0, 0.0}); }

void job_reading::add_arc(const arc_vertex& arc) { arcs_.push_back(arc); }

void job_reading::add_circle(geo_point centre, double diameter) {
    auto trace = dark_trace();
    trace->shape.set_circle(centre, diameter);
    trace->update_bounds();
    circles_.push_back(std::move(trace));
}

void job_reading::drop_last_vertex_near(geo_point p) {
    if (arcs_.empty()) return;
    const arc_vertex& last = arcs_.back();
    if (last.diameter != 0.0 || std::hypot(last.x - p.x, last.y - p.y) > job_arc_joint_in) return;
    arcs_.pop_back();
    if (!points_.empty()) points_.pop_back();
}

void job_reading::flush(int32_t layer_index) {
    if (arcs_.empty()) return;
    auto trace = dark_trace();
    // Two points and an arc give sizes 2 and 3, so the arc path is used; a single point has equal
    // sizes but is too short for a polyline.
    if (points_.size() >= 2 && points_.size() == arcs_.size())
        trace->shape.set_polyline(points_.data(), static_cast<int32_t>(points_.size()), 0.0, 0, 0.0);
    else
        trace->shape.set_arc_polyline(arcs_.data(), static_cast<int32_t>(arcs_.size()), 0.0);
    trace->update_bounds();
    // Cleared before the layer is looked up, so the path does not run into the next one even when
    // there is no layer to take it.
    points_.clear();
    arcs_.clear();
    gbr_layer* layer = work_.layer(layer_index);
    if (!layer) {
        circles_.clear();
        return;
    }
    item_list added{std::move(trace)};
    added.insert(added.end(), circles_.begin(), circles_.end());
    circles_.clear();
    layer->first_sublayer().add_items(added);
}

int32_t job_reading::finish(int32_t result) {
    for (int32_t i = first_new_; i < work_.layer_count(); ++i) work_.layer(i)->visible = 1;
    // Runs downwards so that a removal does not shift layers still to be checked. A path not
    // flushed by now does not count as an item, so its layer may go.
    for (int32_t i = work_.layer_count() - 1; i >= first_new_ && i >= first_removable_layer; --i)
        if (work_.layer(i)->item_count() == 0) work_.remove_layer(i);
    return result;
}

}  // namespace dova::boardcore
