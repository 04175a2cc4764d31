#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "common/host_primitive.h"

// The objects being edited: boardcore's records of the selection, copied
// deep, and the entries the editor pages compute from them. Lengths are
// inches, angles degrees.

// One primitive with boardcore's tag: the 100-byte record both sides read.
using TmpEditEntry = host_primitive;

// Which list of a set is shown and handed back as the edited result.
enum class working_list { none, sources, single, derived, results };

// One set of objects being edited. It owns every point and arc array its
// entries point to, so it is movable but not copyable (a copy would point
// into the original's arrays).
class TmpEditObjSet {
public:
    TmpEditObjSet() = default;
    TmpEditObjSet(const TmpEditObjSet&) = delete;
    TmpEditObjSet& operator=(const TmpEditObjSet&) = delete;
    TmpEditObjSet(TmpEditObjSet&&) = default;
    TmpEditObjSet& operator=(TmpEditObjSet&&) = default;

    // Takes the records as the sources, their arrays copied (boardcore's
    // arrays are overwritten by its next export), working = the sources,
    // place and angle reset. Null records or a count below 1 load nothing.
    // The arrays of the sources loaded before are freed; those of computed
    // entries stay until Clear.
    void Load(const TmpEditEntry* records, int32_t count);
    // Empties the lists and frees the arrays this set made; markers, place,
    // angle and the corner fields stay.
    void Clear();

    // Copies of the points or arcs owned by this set until Clear; null for none.
    geo_point* OwnPoints(std::span<const geo_point> points);
    arc_vertex* OwnArcs(std::span<const arc_vertex> arcs);

    std::span<const TmpEditEntry> Working() const;
    std::span<const TmpEditEntry> Sources() const { return sources; }
    int32_t sourceCount() const { return static_cast<int32_t>(sources.size()); }

    bool hasSingle = false;
    TmpEditEntry single{};
    bool hasDerived = false;
    std::vector<TmpEditEntry> derived;
    std::vector<TmpEditEntry> results;
    std::vector<TmpEditEntry> sources;
    working_list working = working_list::none;

    static constexpr std::size_t marker_count = 52;
    bool showMarkers = false;
    std::array<geo_point, marker_count> markers{};  // width marker, then height marker, as point pairs
    geo_point position{};
    double angle = 0.0;
    bool cornerPreview = false;
    int32_t cornerCount = 0;
    double cornerSize = 0.0;

private:
    // Deques keep the addresses of their vectors, and a vector's buffer
    // stays put while it is not resized, so the pointers handed out hold.
    std::deque<std::vector<geo_point>> point_blocks_;
    std::deque<std::vector<arc_vertex>> arc_blocks_;
    std::deque<std::vector<geo_point>> source_points_;
    std::deque<std::vector<arc_vertex>> source_arcs_;
};

// The bounding box (min x, min y, max x, max y) by |kind|; the empty box
// for other kinds and for polygons under three vertices.
geo_rect GetBounds(const TmpEditEntry& obj);

// Angles of sizes live in -0.01 .. 179.99 degrees.
double FoldSizeAngle(double angle);

// Counter-clockwise about the origin, skipped for |angle| up to 1e-5, then moved.
geo_point TurnAndMove(geo_point p, double angle, geo_point offset);
