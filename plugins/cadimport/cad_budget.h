#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "dx_drawing.h"

// What an emission pass may hand to the host. The host keeps every point
// it is given, so the pass counts points, not entities: a 16 KB drawing
// that arrays one line a billion times must be refused before it is drawn.
namespace dova::cad {

// Points one pass may hand to the host, whatever the drawing: far beyond
// any board outline or panel drawing, and some 300 MB in the window when
// they all come as two-point lines (about 200 bytes a line).
inline constexpr uint64_t max_pass_points = 3'000'000;
// Points one entity may hold: an entity with more is skipped with a note
// and the rest of the drawing is read.
inline constexpr uint64_t max_entity_points = 100'000;

// The points one entity holds or hands to the host, whichever is more: a
// line's two ends, a solid's corners, a polyline's vertices and its closing
// point, a spline's control and fit points or its samples, one record for an
// arc, circle or text, the steps of an ellipse, a hatch's boundary vertices
// and edges (the points of its flattened curves are counted as they are
// sent). An insert holds none: its block is charged where it is placed.
uint64_t entity_points(const dxf::dxf_entity& entity);

// The cells of an insert's array (none when a count is not positive).
uint64_t insert_cells(const dxf::dxf_insert& insert);

// The points one placement of a block hands over at most: its entities'
// points, and for each insert in it the cells times the inserted block's
// points. Saturates at UINT64_MAX; a block met again inside itself, or
// deeper than the pass expands, counts nothing (the pass skips it too).
// Each block is counted once per counter, so under cycles or at the depth
// limit the figure may fall short: the pass's running count of what it
// hands over stays the bound.
class block_point_counter {
public:
    explicit block_point_counter(const dx_drawing& drawing) : drawing_(drawing) {}
    uint64_t points(const dx_ifaceBlock& block) { return count(block, 0); }

private:
    uint64_t count(const dx_ifaceBlock& block, std::size_t depth);

    const dx_drawing& drawing_;
    std::unordered_map<const dx_ifaceBlock*, uint64_t> known_;
    std::unordered_set<const dx_ifaceBlock*> counting_;
};

// a + b and a * b, held at UINT64_MAX instead of wrapping.
uint64_t saturating_add(uint64_t a, uint64_t b);
uint64_t saturating_mul(uint64_t a, uint64_t b);

}  // namespace dova::cad
