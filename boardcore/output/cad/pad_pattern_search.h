#pragma once

#include <cstdint>
#include <vector>

#include "common/geo_types.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

// The pad pattern search: where a template group of pads (one component's)
// occurs among candidate pads, moved and turned, within the process-wide
// match tolerances (size s: match_tolerance(), area factor a:
// match_area_tolerance). Pads are described by the pad parameters of their
// trace's shape; items that are not traces describe nothing and match
// nothing. Every pad pair found is confirmed by comparing outlines through
// the installed polygon operations: without them no outline agrees.

// A candidate pad of a class: its centre and item index; the index is -1
// while a hypothesis holds the candidate (the item index is kept apart so
// that it can be restored).
struct candidate_point {
    double x = 0.0;
    double y = 0.0;
    int32_t index = 0;
    int32_t item = 0;
    bool taken() const { return index < 0; }
};

// One pad described: item index, centre, size (width >= height), angle
// [deg], area and the shape flags; template records also name their class.
struct pad_record {
    int32_t index = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    double area = 0.0;
    uint8_t rectangular = 0;
    uint8_t square = 0;
    uint8_t round = 0;
    int32_t class_index = -1;  // template records only

    // Same flags, areas within 2 max((w + h) a) and sides within s.
    bool same_shape(const pad_record& q) const;
    // The same and angles within 0.1 degree.
    bool same_shape_and_angle(const pad_record& q) const;
};

// The template pads of one class and the candidates that equal its first
// pad, in position order.
struct pad_class {
    std::vector<pad_record> pads;
    std::vector<candidate_point> candidates;
    int32_t first_template_index = 0;  // keeps equal-count classes in template order
};

// Orders records by exact x, then y, then item index: a strict weak
// ordering. Tolerances are applied when neighbours are scanned, never here.
bool pad_position_less(const pad_record& p, const pad_record& q);

// The search context: filled by the caller, run once, then read. The
// items stay the caller's; the candidates' scratch marks are left at 0 or
// 1 (matched in the first pass).
class pad_pattern_matcher {
public:
    // The outline comparison; run() switches it on.
    uint8_t compare_outlines = 1;
    std::vector<gbr_item*> candidate_items;
    std::vector<gbr_item*> template_items;

    // Three pairs per placement found: the rotation [deg] twice; the
    // translation (template coordinates to board); a reference pair (the
    // anchor candidate's centre, or the translation again in the
    // translation search with several pads).
    std::vector<geo_point> placements;
    // The candidate items matched, placement by placement, each
    // placement's in the order of the template pads they match.
    std::vector<gbr_item*> matched_items;
    // Candidate items that no one-pad search matched.
    std::vector<gbr_item*> unmatched_items;

    int32_t placement_count() const { return static_cast<int32_t>(placements.size() / 3); }
    // The rotation and translation of placement k.
    double rotation(int32_t k) const { return placements[static_cast<size_t>(3 * k)].x; }
    geo_point translation(int32_t k) const { return placements[static_cast<size_t>(3 * k + 1)]; }

    void run();

    // Steps, public for the tests.
    void prepare_by_shape_and_angle() { prepare(true); }
    void prepare_by_shape() { prepare(false); }
    void search_translations();
    void search_rotations();

    std::vector<pad_record> template_records;   // by item index after preparing
    std::vector<pad_record> candidate_records;  // by item index
    std::vector<pad_class> classes;
    std::vector<pad_record> template_order;  // rarest class first

private:
    struct hypothesis {
        geo_point offset{};
        // (template record index, candidate list position) taken.
        std::vector<std::pair<int32_t, int32_t>> taken;
    };

    void prepare(bool with_angle);
    void describe(std::vector<gbr_item*>& items, std::vector<pad_record>& out, bool skip_marked);

    void search_one_pad();
    void anchor_class_offsets(std::vector<hypothesis>& out);
    bool confirm_class_at_offset(const pad_class& c, hypothesis& h);
    void record_placement(double angle, geo_point offset, geo_point reference, const hypothesis& h);
    void release(const hypothesis& h, size_t from = 0);
    void set_marks();

    struct pad_choice {
        int32_t position = -1;  // in B's class
        double rotation = 0.0;
    };
    void second_pad_at_distance(const pad_record& a, const pad_record& b, const candidate_point& c,
                                std::vector<pad_choice>& out);
    void second_pad_candidates(const pad_record& a, const pad_record& b, const candidate_point& c,
                               std::vector<pad_choice>& out);
    void second_pad_candidates_same_class(const pad_record& a, const pad_record& b, const candidate_point& c,
                                          std::vector<pad_choice>& out);
    bool find_rotated_pad(const pad_record& a, const pad_record& t, const candidate_point& c, double angle,
                          hypothesis& h);

public:
    // Lookups in a class's x-ordered list (positions, or -1).
    int32_t nearest_candidate(geo_point p, const pad_class& c) const;
    int32_t nearest_candidate_with_angle(geo_point p, double expected_angle, const pad_class& c) const;
    int32_t candidate_at_distance(geo_point p, double r, const pad_class& c) const;
    // Whether the template pad's outline, turned by angle about its centre
    // and set on the candidate's centre, covers the candidate's outline.
    bool outlines_agree(int32_t template_index, int32_t candidate_index, double angle) const;
};

}  // namespace dova::boardcore
