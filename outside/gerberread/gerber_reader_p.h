#pragma once

// Inside the Gerber reader: the transform and object records that the
// interpreter keeps for step-and-repeat and block apertures.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"

namespace dova::gerber {

struct aperture_shape;

// Enough of a file's start to tell its kind and format.
inline constexpr std::size_t probe_bytes = 256 * 1024;

// A linear map written as scale * rotation(angle) * (mirror x -> -x or not).
struct similarity {
    double scale = 1;
    double angle = 0;  // degrees
    bool mirror_x = false;
};

// p' = (a x + b y + tx, c x + d y + ty).
struct affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    geo_point apply(geo_point p) const;
    affine then(const affine& next) const;  // this first, then next
    similarity decompose() const;
    static affine translation(double x, double y);
    static affine rotation(double angle_deg);
    static affine scaling(double sx, double sy);
};

// One graphics object in file order, in inches.
struct gobj {
    enum class kind : uint8_t { flash, line, arc, region };
    kind type = kind::flash;
    bool dark = true;
    int32_t aperture = -1;  // index of the interpreter's aperture, -1 undefined
    int32_t dcode = 0;      // the file's D-code, passed on when undefined
    affine m;               // mirror, rotation and scale of the aperture
    geo_point p0, p1;       // flash position; line and arc ends
    geo_point centre;       // arc
    double radius = 0;
    double start = 0;       // degrees
    double sweep = 0;       // degrees, negative clockwise
    uint32_t first = 0;     // region vertices in the recording's pool
    uint32_t count = 0;
};

// Objects kept for a step-and-repeat or a block aperture.
struct recording {
    std::vector<gobj> objs;
    std::vector<arc_vertex> verts;
};

// The object moved by t; region vertices go to verts_out.
gobj transformed_object(const gobj& o, std::span<const arc_vertex> verts, const affine& t,
                        std::vector<arc_vertex>& verts_out);
// The same with t.decompose() given.
gobj transformed_object(const gobj& o, std::span<const arc_vertex> verts, const affine& t, const similarity& s,
                        std::vector<arc_vertex>& verts_out);

// Arc from s to e with centre offsets (i, j). Multi-quadrant: signed offsets,
// equal ends make a full circle. Single quadrant: unsigned offsets, the
// centre that gives at most 90 degrees. False when there is no arc.
bool arc_geometry(geo_point s, geo_point e, double i, double j, bool cw, bool multi, geo_point& centre,
                  double& radius, double& start, double& sweep);

// The box of an aperture's dark primitives under the linear map m (its
// translation unused); empty for an aperture without dark primitives.
geo_rect aperture_extent(const aperture_shape& shape, const affine& m);

// The box an object covers: its path grown by the aperture's box (regions
// have none). Arcs count their ends and the quarter points they pass.
geo_rect object_extent(const gobj& o, std::span<const arc_vertex> verts, const geo_rect& aperture);

}  // namespace dova::gerber
