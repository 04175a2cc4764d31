#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/polycalc_api.h"
#include "geometry/shape.h"
#include "output/calc_shape_adders.h"
#include "output/calc_switches.h"

namespace dova::boardcore {

class Tbase_shapeEx;

// The bridge between shape lists and polycalc's object lists. Every object
// carries the tag of the shape it came from (its sign is the polarity), and
// shapes read back carry their object's tag. polycalc must be bound.

// One object as polycalc's sequential reader gives it.
struct calc_object {
    int32_t kind = polycalc_api::read_end;
    geo_point a{};
    geo_point b{};
    double va = 0.0;
    double vb = 0.0;
    int32_t tag = 0;
    void* data = nullptr;  // points or vertices, owned by the list
    int32_t count = 0;
};
// The object at the list's read cursor, the cursor advanced; false at the
// end of the list (or when the reader is not bound).
bool calc_read_next(polycalc_api::list list, calc_object& out);

// polycalc's connected groups of the list: for every group the separation
// numbers (a run of consecutive shapes with one tag, so a stroke of several
// segments is one entry), its tag and its group number, in list order.
// False, out empty, when the separation or the reader is not bound or the
// separation failed.
struct calc_tag_group {
    int32_t tag = 0;
    uint32_t group = 0;
};
bool calc_list_tag_groups(polycalc_api::list list, std::vector<calc_tag_group>& out);
// The group of each tag 1..count (entry tag - 1), from the first run with
// that tag; 0 for a tag without a run.
std::vector<uint32_t> groups_of_tags(const std::vector<calc_tag_group>& runs, size_t count);

// Loading an outline: each shape goes in as add_grown_shape_to_calc adds it
// (growth 0), under its own tag, so every object can be traced back to its
// shape; polycalc treats a negative tag as clear. Shapes that produce no
// object are dropped from the outline (lent ones left to their owner), and
// every kept shape then carries the outline's current tag. capacity is 100
// plus one per shape offered: the size of the group array a separation of
// the list fills. has_clear is set when a kept shape has a negative tag.
// Returns the number of kept shapes. Without polycalc's inserts, or without
// a list, 0 with the outline untouched.
int32_t calc_list_add_outline(Tbase_shapeEx& outline, polycalc_api::list list, int32_t& capacity, bool& has_clear);
// The same after dropping duplicate shapes (Tbase_shapeEx::remove_duplicates).
int32_t calc_list_add_outline_normalized(Tbase_shapeEx& outline, polycalc_api::list list, int32_t& capacity,
                                         bool& has_clear);
// Each shape grown by grow_width; the objects carry the tags 1, 2, 3 ... of
// the kept shapes, so tag k names the k-th shape of the outline afterwards.
// has_clear stays false.
int32_t calc_list_add_outline_numbered(Tbase_shapeEx& outline, polycalc_api::list list, double grow_width,
                                       int32_t& capacity, bool& has_clear);

// Appends the list's objects to the outline, from the start of the list,
// each with its object's tag: rounds as circles, polygons, lines as
// round-pen tracks, rectangles, arc polygons and arcs (width 0). Under
// calc_read_as_regions rounds and lines come as arc polygons and rectangles
// as polygons. Arc polylines and other objects are skipped.
void calc_list_read_outline(polycalc_api::list list, Tbase_shapeEx& outline);
// The same read, each object appended to the outline route gives for the
// object's tag, under the current tag route leaves set; an object whose
// route is null is skipped. One list can so fill many outlines.
using calc_object_route = std::function<Tbase_shapeEx*(int32_t tag)>;
void calc_list_read_routed(polycalc_api::list list, const calc_object_route& route);

// Runs one polycalc operation over the outline: its shapes go into a new
// list as calc_list_add_outline_normalized loads them, op(source, result)
// fills a second list and returns the operation's result code, and on 1 the
// result's objects replace the outline's shapes with the tags polycalc gave
// them. False, the outline untouched, when the list entries are not bound, a
// list cannot be made or the operation reports failure (0). The caller binds
// polycalc first and checks the operation's own slot.
using calc_operation = std::function<int32_t(polycalc_api::list source, polycalc_api::list result)>;
bool calc_outline_apply(Tbase_shapeEx& outline, const calc_operation& op);

}  // namespace dova::boardcore
