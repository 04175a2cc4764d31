/*
 * Finds the places in a picture that look like a template drawn in the mask. SearchSimilar traces
 * the template's pixels first, then the picture's black pixels that the board does not cover. Each
 * contour is reduced to an area, two sides, an angle and a centre, and these are compared under
 * bands that widen level by level. A single template region gives one place per match, while two
 * regions need matches lying at the template's own distance. The steps share the mask and repaint
 * it as they go, so their order matters.
 */
#include "dialogs/annotation/region_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tools/plane_geometry.h"
#include "tools/polygon_geometry.h"

namespace {

constexpr std::uint8_t mask_drawn = 255;
constexpr int walk_edge = 3;  // the walk keeps this far from the picture's border
constexpr int hole_passes = 20;
constexpr int hole_least_changes = 20;  // a pass changing fewer ends the hole closing
constexpr int hole_neighbours = 4;      // more candidate neighbours than this fill a pixel
// The bands grow with the level: areas may differ by 13 % at level 1, 39 % at level 3 and 52 % at
// level 4.
constexpr double area_band = 0.13;      // per level
constexpr double side_band = 0.10;      // per level
constexpr double no_difference = 1e10;
constexpr double pair_band = 0.06;
constexpr double equal_areas = 1e-5;
constexpr double full_turn = 360.0;
constexpr double least_angle = -0.01;
constexpr double most_angle = 359.5;
constexpr double unturned = 0.5;
constexpr int one_region_levels = 3;
constexpr int two_region_levels = 4;

// The directions run clockwise on the screen, as y grows downwards. Adding 1 modulo 4 is therefore
// a right turn and adding 3 a left turn.
constexpr std::array<int, 4> step_x{1, 0, -1, 0};  // right, down, left, up
constexpr std::array<int, 4> step_y{0, 1, 0, -1};
constexpr int moved_up = 3;

bool candidate(const std::uint8_t* p) { return p[0] == mask_candidate && p[1] == mask_candidate && p[2] == mask_candidate; }
void paint(std::uint8_t* p, std::uint8_t v) { p[0] = p[1] = p[2] = v; }

// CloseHoles reads max_x and max_y inclusively, so they must be valid pixel indexes. A box wholly
// outside the picture ends with a minimum above its maximum, and the loops over it do nothing.
void ClampBox(mask_box& b, const image24& m) {
    b.min_x = std::max(b.min_x, 0);
    b.min_y = std::max(b.min_y, 0);
    b.max_x = std::min(b.max_x, m.width - 1);
    b.max_y = std::min(b.max_y, m.height - 1);
}

// Neighbours beyond the border count as no candidates. A corner pixel thus has at most 3 and is
// never filled by CloseHoles.
int CandidateNeighbours(const image24& m, int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int cx = x + dx, cy = y + dy;
            if (cx < 0 || cy < 0 || cx >= m.width || cy >= m.height) continue;
            n += m.pixel(cx, cy)[0] == mask_candidate;
        }
    return n;
}

// Pixels mostly surrounded by candidates become candidates, so a pad's
// speckles do not split its outline. The rows are taken mirrored, as the
// box has always been read here.
void CloseHoles(image24& m, const mask_box& b) {
    for (int pass = 0; pass < hole_passes; ++pass) {
        int changed = 0;
        for (int y = b.min_y; y <= b.max_y; ++y) {
            const int row = m.height - 1 - y;
            for (int x = b.min_x; x <= b.max_x; ++x) {
                std::uint8_t* p = m.pixel(x, row);
                // Only empty pixels are filled, and only with 5 or more of the 8 neighbours being
                // candidates. Pixels filled earlier in the same pass count already, so a fill can
                // spread along the scan.
                if (p[0] != 0 || CandidateNeighbours(m, x, row) <= hole_neighbours) continue;
                paint(p, mask_candidate);
                ++changed;
            }
        }
        if (changed < hole_least_changes) break;
    }
}

geo_point Middle(geo_point a, geo_point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

bool TraceRegionContour(const image24& mask, int x0, int y0, contour& out) {
    out.clear();
    // Pixels outside this window count as not inside, so a region reaching further is cut off
    // along the window's edge.
    const int left = std::max(x0 - contour_reach, walk_edge), right = std::min(x0 + contour_reach, mask.width - walk_edge);
    const int top = std::max(y0 - contour_reach, walk_edge), bottom = std::min(y0 + contour_reach, mask.height - walk_edge);
    const auto inside = [&](int x, int y) {
        return x >= left && x <= right && y >= top && y <= bottom && x < mask.width && y < mask.height &&
               candidate(mask.pixel(x, y));
    };
    // The start moves to the right end of its run, so the pixel on its right is outside. That
    // suits the assumed upward heading, which makes the walk try right first and keep the outside
    // on its right hand.
    int x = x0;
    while (inside(x + 1, y0)) ++x;
    const pixel_point first{x, y0};
    out.push_back(first);
    pixel_point at = first;
    int last = moved_up;
    int rights = 0, lefts = 0;
    // The bound ends a walk that does not return to its start. As the size is tested before the
    // push, a contour can hold contour_max_points + 1 points.
    while (out.size() <= contour_max_points) {
        // A right turn, straight on, a left turn, then back.
        int chosen = -1;
        for (int turn : {1, 0, 3, 2}) {
            // With last = 0 (right) the tries are down, right, up and left.
            const int d = (last + turn) % 4;
            if (inside(at[0] + step_x[std::size_t(d)], at[1] + step_y[std::size_t(d)])) {
                chosen = d;
                rights += turn == 1;
                lefts += turn == 3;
                break;
            }
        }
        // No neighbour counts as inside. A lone pixel stays a contour of one point.
        if (chosen < 0) {
            if (at != first) out.push_back(at);
            break;
        }
        const pixel_point next{at[0] + step_x[std::size_t(chosen)], at[1] + step_y[std::size_t(chosen)]};
        if (next == first) break;
        out.push_back(next);
        at = next;
        last = chosen;
    }
    // Turning back counts as neither a left nor a right turn.
    return lefts < rights;
}

// Scans the box for candidates and appends one contour per region to out. Painting a traced region
// as drawn is what stops its other pixels from starting the same contour again.
void FindMaskRegions(pad_picture& picture, bool no_hole_closing, std::vector<contour>& out) {
    if (!picture.mask) return;
    image24& m = *picture.mask;
    ClampBox(picture.box, m);
    if (!no_hole_closing) CloseHoles(m, picture.box);
    contour c;
    for (int y = picture.box.min_y; y < picture.box.max_y && y < m.height; ++y)
        for (int x = picture.box.min_x; x < picture.box.max_x && x < m.width; ++x) {
            if (m.pixel(x, y)[0] != mask_candidate) continue;
            TraceRegionContour(m, x, y, c);
            // Contours that are too short are neither reported nor painted, so their pixels stay
            // candidates in the mask.
            if (c.size() < contour_min_points) continue;
            picture.DrawMaskPolygon(c);
            // The fill takes the pixels whose centres lie inside the outline
            // through the boundary pixels; the boundary itself is painted
            // too, or the bottom row and right column would be traced again
            // as regions of their own.
            for (const pixel_point& p : c) paint(m.pixel(p[0], p[1]), mask_drawn);
            out.push_back(c);
        }
}

// The area comes from the contour itself, the sides, angle and centre from the rectangle round its
// hull. A notched region can so share its sides with a full one and still differ in area. All
// values are in mask pixels, with y growing downwards.
RegionShape DescribeRegion(const contour& c) {
    std::vector<geo_point> points;
    points.reserve(c.size());
    for (const pixel_point& p : c) points.push_back({double(p[0]), double(p[1])});
    RegionShape r;
    r.area = dova::tools::calc_polygon_area(points);
    // The hull first: a contour may hold more points than the smallest
    // rectangle takes, and above that it would answer the axis box.
    const dova::tools::min_rect rect = dova::tools::MinAreaRect(dova::tools::ConvexHullOf(points));
    r.long_side = rect.width;
    r.short_side = rect.height;
    r.angle = rect.angle;
    r.centre = rect.centre;
    return r;
}

// Call this with rising levels: a candidate taken at a tighter level is skipped later, so its
// level records the tightest band that fitted.
void GroupSimilarRegions(std::vector<RegionShape>& templates, std::vector<RegionShape>& candidates, int level) {
    const double a = area_band * level, s = side_band * level;
    // Both bounds are exclusive. At level 2 a template area of 1000 takes areas above 740 and
    // below 1260.
    const auto within = [](double t, double v, double band) { return t * (1 - band) < v && v < t * (1 + band); };
    const auto fits = [&](const RegionShape& t, const RegionShape& c) {
        return within(t.area, c.area, a) && within(t.long_side, c.long_side, s) &&
               within(t.short_side, c.short_side, s);
    };
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        RegionShape& c = candidates[k];
        if (c.matched) continue;
        double difference = no_difference;
        for (const RegionShape& t : templates)
            if (fits(t, c)) difference = std::min(difference, std::abs(t.area - c.area));
        if (difference == no_difference) continue;
        c.level = level;
        c.matched = true;
        // The closest template region takes the candidate; of equal ones
        // (a chip's two pads) each does, or the second would never get a
        // member to pair with.
        for (RegionShape& t : templates) {
            if (!fits(t, c) || std::abs(t.area - c.area) > difference + equal_areas) continue;
            RegionShape copy = c;
            // In a member list matched means paired, so the copy starts unpaired although its
            // candidate is taken. The source index lets PairRegionMatches recognise copies of one
            // candidate under both templates.
            copy.matched = false;
            copy.source = int(k);
            t.members.push_back(std::move(copy));
        }
    }
}

void PairRegionMatches(std::vector<RegionShape>& templates, double distance, double angle, int image_height, int dpi,
                       std::vector<double>& out, int level) {
    if (templates.size() < 2 || dpi <= 0) return;
    std::vector<RegionShape>& first = templates[0].members;
    std::vector<RegionShape>& second = templates[1].members;
    // The picture regions paired so far, by candidate.
    std::vector<char> used;
    const auto note = [&](const RegionShape& r) {
        if (r.source < 0) return;
        if (used.size() <= std::size_t(r.source)) used.resize(std::size_t(r.source) + 1, 0);
        used[std::size_t(r.source)] = 1;
    };
    const auto taken = [&](const RegionShape& r) {
        return r.matched || (r.source >= 0 && std::size_t(r.source) < used.size() && used[std::size_t(r.source)]);
    };
    // The used list is rebuilt on each call, so pairs made at earlier levels are entered again
    // from their matched flags.
    for (const auto* list : {&first, &second})
        for (const RegionShape& r : *list)
            if (r.matched) note(r);
    for (RegionShape& u : first) {
        // Members of a higher level wait for a later call, which lets the closest matches pair
        // first.
        if (taken(u) || u.level > level) continue;
        for (RegionShape& v : second) {
            if (taken(v) || v.level > level || (u.source >= 0 && v.source == u.source)) continue;
            const double d = std::hypot(u.centre.x - v.centre.x, u.centre.y - v.centre.y);
            // For a template distance of 100 the pair must lie more than 94 and less than 106
            // apart.
            if (std::abs(distance - d) >= pair_band * distance) continue;
            u.matched = v.matched = true;
            note(u);
            note(v);
            const geo_point m = Middle(u.centre, v.centre);
            // The angle is the turn relative to the template pair, brought to about 0 to 359.5
            // degrees: -20 becomes 340.
            double a = dova::tools::LineAngleDeg(u.centre, v.centre) - angle;
            while (a < least_angle) a += full_turn;
            while (a > most_angle) a -= full_turn;
            // Turns of less than half a degree either way become exactly 0. For example, 359.7
            // leaves the loops as -0.3 and ends here as 0.
            if (std::abs(a) < unturned || std::abs(a - full_turn) < unturned) a = 0.0;
            // A place is three numbers: x and y in inches, then the angle. Rows count from the top
            // but y from the bottom, so row 199 of 1000 at 100 dpi gives 8.0.
            out.insert(out.end(), {m.x / dpi, (image_height - m.y - 1) / dpi, a});
            // The first partner that fits is taken, not the nearest, and each region is paired
            // once.
            break;
        }
    }
    // The other copies of the regions paired are paired too.
    for (auto* list : {&first, &second})
        for (RegionShape& r : *list)
            if (taken(r)) r.matched = true;
}

similar_search SearchSimilar(pad_picture& picture, const std::function<void()>& draw_board_objects) {
    similar_search result;
    if (!picture.image || !picture.mask || picture.dpi <= 0) return result;
    image24& m = *picture.mask;
    // The loops below index the picture by the mask's width and height, so it must be at least as
    // large as the mask.
    const image24& image = *picture.image;
    const int dpi = picture.dpi;
    // The template's pixels become candidates and are traced alone.
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (std::uint8_t* p = m.pixel(x, y); p[0] == mask_drawn) paint(p, mask_candidate);
    std::vector<contour> template_contours;
    // The caller's box must enclose the template here. Hole closing is off, so the template is
    // traced just as it was drawn.
    FindMaskRegions(picture, true, template_contours);
    // Places the board covers already are no candidates: a second search
    // does not copy twice.
    if (draw_board_objects) draw_board_objects();
    // Drawn pixels, from the template and the board alike, are emptied even where the picture is
    // black. The other black pixels become candidates.
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            std::uint8_t* p = m.pixel(x, y);
            if (p[0] == mask_drawn) paint(p, 0);
            else if (const std::uint8_t* q = image.pixel(x, y); q[0] == 0 && q[1] == 0 && q[2] == 0)
                paint(p, mask_candidate);
        }
    picture.box = {search_border, m.width - search_border, search_border, m.height - search_border};
    std::vector<contour> candidate_contours;
    FindMaskRegions(picture, false, candidate_contours);
    // The count is stored before the early return, so the caller can tell a template without
    // regions, or with more than two, from a search that found nothing.
    result.template_regions = int(template_contours.size());
    if (result.template_regions == 0 || result.template_regions > 2) return result;

    std::vector<RegionShape> templates, candidates;
    for (const contour& c : template_contours) templates.push_back(DescribeRegion(c));
    for (const contour& c : candidate_contours) candidates.push_back(DescribeRegion(c));
    // The larger region comes first, which fixes the direction in which the pair's angle is
    // measured. Regions of equal area keep the order in which they were traced.
    std::stable_sort(templates.begin(), templates.end(),
                     [](const RegionShape& a, const RegionShape& b) { return a.area > b.area + equal_areas; });
    const int levels = templates.size() == 2 ? two_region_levels : one_region_levels;
    for (int level = 1; level <= levels; ++level) GroupSimilarRegions(templates, candidates, level);

    const int h = m.height;
    std::vector<double>& out = result.places;
    if (templates.size() == 2) {
        const RegionShape &a = templates[0], &b = templates[1];
        const double v = std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y);
        const double w = dova::tools::LineAngleDeg(a.centre, b.centre);
        const geo_point c = Middle(a.centre, b.centre);
        // The first place is the template itself, with its own angle. The places after it hold
        // turns relative to that angle.
        out.insert(out.end(), {c.x / dpi, (h - c.y - 1) / dpi, w});
        for (int level = 1; level <= two_region_levels; ++level) {
            PairRegionMatches(templates, v, w, h, dpi, out, level);
            std::printf("%d  %d \r\n", level, int(out.size()));
        }
    } else {
        const RegionShape& a = templates[0];
        // Again the template comes first with its absolute angle. The members follow with plain
        // angle differences, which can be negative.
        out.insert(out.end(), {a.centre.x / dpi, (h - a.centre.y - 1) / dpi, a.angle});
        for (const RegionShape& member : a.members)
            out.insert(out.end(), {member.centre.x / dpi, (h - member.centre.y - 1) / dpi, member.angle - a.angle});
    }
    return result;
}
