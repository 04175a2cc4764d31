#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"

namespace dova::boardcore {

// Arc fitting: a chain of points (a flattened outline, a polyline read from
// a file without arcs) described again as a path of plain vertices and arcs,
// so that machine output keeps true arcs. An outline is closed (its last
// point joins its first). A stroke is closed only when its ends coincide
// within the fit tolerance; otherwise it keeps its first and last points and
// every edge between them, and no closing edge is made up.

// Process-wide settings. A fit works on a clamped copy of each; the stored
// values change only through the setters.
// Most turn per chord [deg] a chain may have to count as a full circle
// (clamped into 3 ... 30 for a fit).
double arc_fit_max_angle();
void set_arc_fit_max_angle(double degrees);
// Largest deviation of a point from a fitted arc [in] (lowered for a fit to
// 0.2 of the larger side of the chain's box).
double arc_fit_tolerance();
void set_arc_fit_tolerance(double inches);

// How a chain is read.
enum class fit_chain : uint8_t {
    closed,  // an outline: the last point joins the first
    open,    // a stroke: closed only when its ends coincide
};

// One edge of the cleaned chain: segment i ends at point i, segment 0 is the
// closing edge from the last point to point 0 (of length 0 on an open chain,
// which has no such edge).
struct fit_segment {
    double length = 0.0;
    int32_t index = 0;
    int32_t arc_index = -1;  // into arc_fit_context::arcs, -1 outside every arc
};

// The state of one fit. The owner may reuse it: each fit rebuilds the
// segments, appends to the arcs and overwrites points, count and settings.
struct arc_fit_context {
    std::vector<fit_segment> segments;
    std::vector<arc_vertex> arcs;
    geo_point* points = nullptr;  // the caller's chain, cleaned (and, when closed, rotated) in place
    int32_t count = 0;
    double tolerance = 0.0;  // clamped settings in force for this fit
    double max_angle = 0.0;
    // The last fit read its chain as closed: an open stroke whose ends
    // coincided, or an outline. Its path then leaves out the closing edge.
    bool closed = true;

    // Frees the arrays and leaves them empty.
    void release();
};

// Fits the chain; the points are cleaned (and, when closed, rotated) in
// place. The elements found are written to out (replacing its contents) and
// their number returned; 0 when no description shorter than the input was
// found (out is then left as it was). A closed chain's path starts anywhere
// on it and leaves out the closing edge; an open chain's path starts at its
// first point and ends at its last.
int32_t fit_arcs_to_points(arc_fit_context& ctx, geo_point* points, int32_t count, std::vector<arc_vertex>& out,
                           fit_chain kind = fit_chain::closed);

// Removes repeated and needlessly collinear points; returns the new count.
// tolerance is the fit tolerance in force.
int32_t clean_point_chain(geo_point* points, int32_t count, double tolerance);
// The same for an open chain, which keeps its first and last point.
int32_t clean_open_chain(geo_point* points, int32_t count, double tolerance);
// Fills the segments and rotates points and segments so that the (first)
// longest edge is the closing one.
void build_fit_segments(geo_point* points, int32_t count, std::vector<fit_segment>& segments);
// The chain is one circle of this centre and radius.
bool fits_full_circle(const arc_fit_context& ctx, const geo_point* points, int32_t count, geo_point centre,
                      double radius);
// A rectangle (4 plain vertices) or a rectangle with rounded corners (4
// corner arcs) written to out; returns 4, or 0 with out untouched.
int32_t fit_rounded_rect(const geo_point* points, int32_t count, std::vector<arc_vertex>& out);
// The circle through three points, of radius at most 10 in. first and last
// may be swapped in place.
bool circle_through_points(geo_point& first, geo_point middle, geo_point& last, geo_point& centre, double& radius);
// Runs are segment indices first ... last, wrapping past the end when
// last <= first.
bool check_arc_run(const arc_fit_context& ctx, int32_t first, int32_t last, double& deviation);
bool run_ends_are_corners(const arc_fit_context& ctx, int32_t first, int32_t last);
bool commit_arc_run(arc_fit_context& ctx, int32_t first, int32_t last);

// The path flattened for a fit (the same points as arc_path_to_points);
// out is replaced.
int32_t arc_path_to_fit_points(const arc_vertex* vertices, int32_t count, std::vector<geo_point>& out);

}  // namespace dova::boardcore
