// The clearance check of pad separation: polycalc's gap query over the
// contours of a layer's regions, a separation line per close pair, and the
// contours cut apart along those lines.
#include "output/clearance_report.h"

#include <cmath>
#include <optional>

#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"
#include "geometry/stroke_outlines.h"
#include "output/calc_list_handle.h"
#include "output/calc_outline.h"
#include "output/calc_shape_adders.h"
#include "output/safety_report.h"

namespace dova::boardcore {

namespace {

// A line shorter than this is no line [in].
constexpr double shortest_line = 1e-10;
// The tag every record carries: the gap query is run for one purpose only.
constexpr int32_t record_tag = 0;
// Tags of the cut: the contour dark, the bands clear.
constexpr int32_t cut_contour_tag = 1;
constexpr int32_t cut_band_tag = -1;

struct contour_ref {
    size_t region = 0;
    int32_t index = 0;  // in its region's list
    geo_rect box{};
};

struct separation_line {
    geo_point a{};
    geo_point b{};
    double width = 0.0;
};

struct gap_line_group {
    uint32_t contour = 0;  // number from 1
    std::vector<separation_line> lines;
    Tbase_shapeEx pieces;
};

void gap_line_groups_add(std::vector<gap_line_group>& groups, uint32_t contour, const separation_line& line) {
    for (gap_line_group& g : groups) {
        if (g.contour != contour) continue;
        g.lines.push_back(line);
        return;
    }
    groups.push_back({contour, {line}, {}});
}

// The longest line from corner 0 of a valid marker to its corners 1 to 3,
// markers taken in order; nothing when no line is longer than shortest_line.
std::optional<separation_line> line_across_gap(const contour_ref& first, const contour_ref& second,
                                               const clearance_gap_record& r, double distance) {
    geo_point markers[2][4];
    const int32_t valid =
        segment_gap_markers(first.box, second.box, r.first_point, r.second_point, markers[0], markers[1], distance);
    double longest = 0.0;
    separation_line line;
    for (int m = 0; m < 2; ++m) {
        if (!(valid & (1 << m))) continue;
        for (int c = 1; c < 4; ++c) {
            const double len = std::hypot(markers[m][c].x - markers[m][0].x, markers[m][c].y - markers[m][0].y);
            if (len > longest) {
                longest = len;
                line = {markers[m][0], markers[m][c], distance};
            }
        }
    }
    if (!(longest > shortest_line)) return std::nullopt;
    return line;
}

// The contour minus the bands of its lines, as polycalc resolves them;
// false when a list could not be made or the resolution failed.
bool cut_contour(const polycalc_table& pc, const shape_value& contour, gap_line_group& group) {
    const auto resolve = reinterpret_cast<polycalc_api::polarity_fn>(pc.polarity);
    calc_list_handle source(pc);
    calc_list_handle result(pc);
    if (!resolve || !source.get() || !result.get()) return false;
    pc.set_tag(source.get(), cut_contour_tag);
    add_shape_to_calc(source.get(), contour);
    pc.set_tag(source.get(), cut_band_tag);
    for (const separation_line& l : group.lines) pc.insert_line(source.get(), &l.a, &l.b, l.width);
    if (resolve(source.get(), result.get(), ignore_progress, 0.0) != 1) return false;
    calc_list_read_outline(result.get(), group.pieces);
    return true;
}

int32_t tag_at(const Tbase_shapeEx& list, int32_t i) {
    const std::vector<int32_t>& tags = list.tags();
    return static_cast<size_t>(i) < tags.size() ? tags[static_cast<size_t>(i)] : list.current_tag();
}

// Rebuilds one region's list: the contours not cut, in order and with their
// tags, then the pieces of its cut contours, group by group.
void replace_cut_contours(Tbase_shapeEx& region, const std::vector<uint8_t>& cut,
                          std::vector<gap_line_group*>& groups) {
    Tbase_shapeEx rebuilt;
    for (int32_t i = 0; i < region.size(); ++i) {
        if (cut[static_cast<size_t>(i)]) continue;
        rebuilt.set_current_tag(tag_at(region, i));
        if (region.is_lent(i))
            rebuilt.add_lent(region.at(i));
        else
            rebuilt.add_shape(std::move(region.at(i)));
    }
    for (gap_line_group* g : groups) {
        for (int32_t i = 0; i < g->pieces.size(); ++i) {
            rebuilt.set_current_tag(tag_at(g->pieces, i));
            rebuilt.add_shape(std::move(g->pieces.at(i)));
        }
    }
    rebuilt.set_current_tag(region.current_tag());
    region = std::move(rebuilt);
}

}  // namespace

int32_t clearance_record_callback(int64_t context, uint32_t first, uint32_t second, const geo_point* first_point,
                                  const geo_point* second_point, double distance) {
    auto* sink = reinterpret_cast<clearance_gap_sink*>(context);
    if (!sink || !first_point || !second_point) return 1;
    clearance_gap_record r;
    r.tag = r.tag2 = sink->tag;
    r.first = static_cast<int32_t>(first);
    r.second = static_cast<int32_t>(second);
    r.first_point = *first_point;
    r.second_point = *second_point;
    r.distance = distance;
    sink->records.push_back(r);
    if (sink->file && std::fwrite(&r, sizeof r, 1, sink->file) != 1) sink->write_failed = true;
    return 1;
}

clearance_status clearance_check_report(int32_t op, double distance, std::span<Tbase_shapeEx* const> regions,
                                        std::vector<geo_point>& lines, const std::filesystem::path& folder) {
    if (!std::isfinite(distance) || !(distance > 0.0)) return clearance_status::failed;
    if (regions.empty()) return clearance_status::done;
    bind_polycalc();
    const polycalc_table& pc = polycalc();
    const auto gap_query = reinterpret_cast<polycalc_api::gap_max_fn>(pc.gap_max_by_attr);
    if (!pc.create || !pc.destroy || !pc.set_tag || !pc.set_attrs || !pc.insert_line || !gap_query)
        return clearance_status::failed;

    safety_report report{folder, {}, {}, {}, {}};
    clearance_gap_sink sink;
    sink.file = report.open();
    sink.tag = record_tag;
    std::vector<contour_ref> contours;
    {
        calc_list_handle list(pc);
        calc_list_handle first(pc);
        calc_list_handle second(pc);
        if (!list.get() || !first.get() || !second.get()) return clearance_status::failed;
        for (size_t r = 0; r < regions.size(); ++r) {
            // One data tag per region: the query never measures a region
            // against itself.
            pc.set_tag(list.get(), static_cast<int32_t>(r + 1));
            const Tbase_shapeEx& region = *regions[r];
            for (int32_t i = 0; i < region.size(); ++i) {
                contours.push_back({r, i, region.at(i).get_bounds()});
                pc.set_attrs(list.get(), 0, static_cast<uint32_t>(contours.size()));
                add_shape_to_calc(list.get(), region.at(i));
            }
        }
        if (gap_query(first.get(), second.get(), list.get(), distance, reinterpret_cast<int64_t>(&sink),
                      clearance_record_callback, ignore_progress) != 1)
            return clearance_status::failed;
    }
    const bool written = report.close() && !sink.write_failed;

    std::vector<gap_line_group> groups;
    for (const clearance_gap_record& r : sink.records) {
        if (r.tag2 < 0 || r.first < 1 || r.second < 1 || static_cast<size_t>(r.first) > contours.size() ||
            static_cast<size_t>(r.second) > contours.size())
            continue;
        const std::optional<separation_line> line = line_across_gap(
            contours[static_cast<size_t>(r.first - 1)], contours[static_cast<size_t>(r.second - 1)], r, distance);
        if (!line) continue;
        if (op == clearance_op_lines) {
            lines.push_back(line->a);
            lines.push_back(line->b);
        } else {
            gap_line_groups_add(groups, static_cast<uint32_t>(r.first), *line);
            gap_line_groups_add(groups, static_cast<uint32_t>(r.second), *line);
        }
    }
    const clearance_status ok = written ? clearance_status::done : clearance_status::report_not_written;
    if (op == clearance_op_lines || groups.empty()) return ok;

    // Every cut is computed before any contour changes, so a failed one
    // leaves all regions as they were.
    for (gap_line_group& g : groups) {
        const contour_ref& c = contours[g.contour - 1];
        if (!cut_contour(pc, regions[c.region]->at(c.index), g)) return clearance_status::failed;
    }
    std::vector<std::vector<uint8_t>> cut(regions.size());
    std::vector<std::vector<gap_line_group*>> by_region(regions.size());
    for (size_t r = 0; r < regions.size(); ++r) cut[r].assign(static_cast<size_t>(regions[r]->size()), 0);
    for (gap_line_group& g : groups) {
        const contour_ref& c = contours[g.contour - 1];
        cut[c.region][static_cast<size_t>(c.index)] = 1;
        by_region[c.region].push_back(&g);
    }
    for (size_t r = 0; r < regions.size(); ++r)
        if (!by_region[r].empty()) replace_cut_contours(*regions[r], cut[r], by_region[r]);
    return ok;
}

}  // namespace dova::boardcore
