#pragma once

#include <functional>
#include <span>
#include <vector>

#include "common/geo_types.h"
#include "dialogs/annotation/pad_image.h"
#include "dialogs/annotation/template_fit.h"

// Finding every place of the marked picture that looks like the template:
// the template and the picture's black regions become traced outlines in
// the pad mask, each outline is described by its area and smallest
// enclosing rectangle, and the picture's regions are grouped with the
// template's in rounds of growing tolerance. Mask values during a search:
// 0 nothing, 200 to be traced, 255 drawn or traced.

inline constexpr std::uint8_t mask_candidate = 200;
// A walk stays within this many pixels of its start, and ends past this many points.
inline constexpr int contour_reach = 150;
inline constexpr std::size_t contour_max_points = 8000;
// Shorter contours are no region.
inline constexpr std::size_t contour_min_points = 6;
// Regions lying within this many pixels of the picture's border are not searched.
inline constexpr int search_border = 5;

using contour = std::vector<pixel_point>;

// Walks the outline of the candidate pixels (three bytes 200) from the
// right end of the run through (x0, y0), keeping the region on its right
// hand. True when it turned right more often than left.
bool TraceRegionContour(const image24& mask, int x0, int y0, contour& out);

// Traces every candidate region inside the mask box (the box grows with
// what is filled); with hole closing first fills pixels mostly surrounded
// by candidates. Each region of 6 outline points or more is appended and
// painted 255, so it is traced once.
void FindMaskRegions(pad_picture& picture, bool no_hole_closing, std::vector<contour>& out);

struct RegionShape {
    double area = 0.0;
    double long_side = 0.0;
    double short_side = 0.0;
    double angle = 0.0;  // of the long side [degrees], rows counted downwards
    geo_point centre{};  // [pixels]
    bool matched = false;
    int level = 0;
    int source = -1;  // for a member: the index of the candidate it copies
    std::vector<RegionShape> members;
};
// Area of the outline, and the smallest rectangle enclosing its convex hull.
RegionShape DescribeRegion(const contour& c);

// The regions of `candidates` within the level's tolerance of a template
// region join the closest one in area (area within 13 % times the level,
// sides within 10 % times the level); template regions equally close
// (the two pads of a chip) each get the candidate.
void GroupSimilarRegions(std::vector<RegionShape>& templates, std::vector<RegionShape>& candidates, int level);

// Pairs the members of the two template regions whose centres lie the
// template's distance apart (within 6 %): each pair appends (x, y, angle)
// [board inches, degrees]. A picture region pairs once, whichever
// template region's members it is among.
void PairRegionMatches(std::vector<RegionShape>& templates, double distance, double angle, int image_height, int dpi,
                       std::vector<double>& out, int level);

struct similar_search {
    int template_regions = 0;  // outlines of the template
    std::vector<double> places;  // (x, y, angle) triples, the template's own first
    // Places to copy to.
    int found() const { return places.size() < 3 ? 0 : int(places.size() / 3) - 1; }
};
// The search over a prepared mask into which the template has been drawn
// (255): `draw_board_objects` draws the first layer's objects into the mask
// (their places are no candidates).
similar_search SearchSimilar(pad_picture& picture, const std::function<void()>& draw_board_objects);
