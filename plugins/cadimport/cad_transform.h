#pragma once

#include <span>
#include <vector>

#include "common/geo_types.h"

// The placement of entities while a drawing is emitted: the unit record of
// the pass at the bottom (millimetres to inches, or the user's scale), one
// record per block insert being expanded above it. Applied from the top
// (innermost insert) down. An empty stack is the identity.
namespace dova::cad {

struct transform_record {
    double x = 0.0;         // translation
    double y = 0.0;
    double rotation = 0.0;  // [radians] counter-clockwise
    double scale_x = 1.0;
    double scale_y = 1.0;
};

// The record's rotation in degrees as it is applied: a turn just above 360
// is taken back once, a negative one brought into [0, 360), and one within
// a thousandth of a degree of a full turn is no turn.
double applied_rotation_deg(double radians);

// p turned about the origin by the record's rotation as it is applied
// (quarter turns exact), without its scale or translation.
geo_point turn_by_record(const transform_record& r, geo_point p);

// An arc of an entity whose extrusion lies along x or y: mirrored in place
// across the y axis when |extrusion x| > 0.1 (angles 180 - end, 180 - start,
// centre x negated), then across the x axis when |extrusion y| > 0.1.
// Applied after the transforms.
void mirror_arc_by_extrusion(arc_vertex& arc, double extrusion_x, double extrusion_y);

class cad_transform_stack {
public:
    void push(const transform_record& r) { records_.push_back(r); }
    void pop() { records_.pop_back(); }
    void clear() { records_.clear(); }
    bool empty() const { return records_.empty(); }
    std::size_t size() const { return records_.size(); }
    transform_record& top() { return records_.back(); }

    // Maps every point in place: scale, turn, then move, per record.
    void transform_points(std::span<geo_point> points) const;
    // Scales a length (radius, half width, text height) by each scale x whose
    // magnitude is above 1e-6; the sign is kept, callers take the size.
    double transform_length(double value) const;
    // Maps an arc's angles [degrees] as transform_points maps its points.
    void transform_arc_angles(double& start, double& end) const;
    // True when the stack turns the drawing over (an odd number of negative
    // scales): bulges change sign then.
    bool transform_mirrors() const;
    // A line width in inches after the stack: scaled by each scale x whose
    // magnitude is above 1e-8.
    double transform_width(double width) const;

private:
    std::vector<transform_record> records_;
};

}  // namespace dova::cad
