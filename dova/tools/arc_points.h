#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/geo_types.h"

// Arc paths as points on a fixed 5-degree grid (unlike boardcore's adaptive
// flattening), so that callers can size buffers by node count.
namespace dova::tools {

// Most points one node gives; a path of n nodes needs n times this.
inline constexpr std::size_t arc_node_max_points = 380;

// One node: a single point for a plain node, else its arc from start to
// end angle through every 5-degree grid angle between (1 to 380 points).
int ArcVertexToPoints(const arc_vertex& node, std::span<geo_point, arc_node_max_points> out);
// Every node's points in order (neighbours not merged); out must hold
// arc_node_max_points per node. Returns the total.
std::size_t ArcPathToPoints(std::span<const arc_vertex> nodes, std::span<geo_point> out);
// Start, middle and end of each arc node, then its centre; plain nodes give
// their point. At most 4 points per node.
std::size_t ArcNodesToArcPoints(std::span<const arc_vertex> nodes, std::vector<geo_point>& out);
// For each corner of the closed path (a plain node more than 1e-4 from the
// point before it): the corner, its predecessor and its successor. Arc nodes
// contribute their end points as neighbours only. Returns the triples
// appended; none when the path has fewer than two points.
int PathCornerTriples(std::span<const arc_vertex> nodes, std::vector<geo_point>& out);

// The scratch buffer shared by the drawing code of the user-interface
// thread, with room for at least n + 10 points; a larger request replaces
// it, so its contents do not survive that.
std::span<geo_point> ReservePointBuffer(std::size_t n);

}  // namespace dova::tools
