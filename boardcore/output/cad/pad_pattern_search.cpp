// The pad pattern search: a first pass of pure translations over classes of
// equal size and angle, then, over the candidates it left, a pass of
// rotations over classes of equal size, anchored on the rarest class.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "geometry/plane.h"
#include "geometry/shape_measures.h"
#include "model/trace_signature.h"
#include "output/cad/pad_pattern_search.h"

namespace dova::boardcore {

namespace {

// Rotations at or below this are not applied [deg].
constexpr double least_turn_deg = 1e-5;

// Turns within 1e-5 degrees of zero give the point back bit for bit, so a pure translation picks
// up no rounding from the rotation.
geo_point turned(geo_point p, double angle) {
    if (std::fabs(angle) > least_turn_deg) rotate_points(&p, 1, angle);
    return p;
}

// Brought into [low, high] by whole turns.
double wrapped(double angle, double low, double high) {
    while (angle < low) angle += 360.0;
    while (angle > high) angle -= 360.0;
    // The interval may be shorter than a whole turn: with 0 to 359, an angle of 359.5 leaves as
    // -0.5, which off_period cuts to 0 and counts as no turn.
    return angle;
}

// A turn between two pad angles that a pad's symmetry cannot tell from no
// turn: the whole degrees of h modulo the period, 0 within 3 degrees of a
// period.
bool off_period(double h, int32_t period) {
    // The cast drops the fraction before the test. With period 90, 92.9 gives 2 and counts as no
    // turn, while 93.0 gives 3 and is off; below the period, 88.0 is the first value that passes.
    const int32_t n = static_cast<int32_t>(h) % period;
    return !(n < 3 || n > period - 3);
}

}  // namespace

// The order of the steps matters. Each search works on the classes the prepare step before it
// made, and set_marks has to run between the passes because it separates the candidates by what
// the translations matched. Both passes append to the same result lists, so these are emptied
// once, here, and not between the passes.
void pad_pattern_matcher::run() {
    compare_outlines = 1;
    placements.clear();
    matched_items.clear();
    unmatched_items.clear();
    prepare_by_shape_and_angle();
    search_translations();
    set_marks();
    prepare_by_shape();
    search_rotations();
}

// The mark lives in the items themselves, so it is first reset on every candidate; a mark left
// from earlier use would otherwise keep a pad out of unmatched_items. Null candidates are passed
// over and land in neither group.
void pad_pattern_matcher::set_marks() {
    for (gbr_item* item : candidate_items)
        if (item) item->mark = 0;
    for (gbr_item* item : matched_items) item->mark = 1;
    unmatched_items.clear();
    for (gbr_item* item : candidate_items)
        if (item && item->mark == 0) unmatched_items.push_back(item);
}

// --- Lookups in a class's candidate list, which runs in x.

int32_t pad_pattern_matcher::nearest_candidate(geo_point p, const pad_class& c) const {
    // NaN as expected angle switches the angle test off, leaving position alone to decide.
    return nearest_candidate_with_angle(p, std::numeric_limits<double>::quiet_NaN(), c);
}

// Returns a position in the class's candidate list, not an item number, or -1 when no free
// candidate is near enough. The binary search relies on the list being in x order; taking a
// candidate changes only its index, so the order survives a search.
int32_t pad_pattern_matcher::nearest_candidate_with_angle(geo_point p, double expected_angle,
                                                          const pad_class& c) const {
    const double s = match_tolerance();
    const auto& list = c.candidates;
    auto it = std::lower_bound(list.begin(), list.end(), p.x - s,
                               [](const candidate_point& q, double x) { return q.x < x; });
    int32_t best = -1;
    double best_d = s;
    for (; it != list.end() && it->x <= p.x + s; ++it) {
        if (it->taken()) continue;
        const pad_record& r = candidate_records[static_cast<size_t>(it->item)];
        if (!std::isnan(expected_angle) && !r.round) {
            const double h = wrapped(expected_angle - r.angle, 0.0, 359.0);
            // A square pad looks the same after each quarter turn and a rectangular one after each
            // half turn, so their angles are compared modulo 90 and 180. A pad with neither flag
            // is accepted at any angle.
            if (r.square ? off_period(h, 90) : (r.rectangular && off_period(h, 180))) continue;
        }
        // The distance is the sum of both axes and has to stay below the tolerance: with 0.001, a
        // candidate off by 0.0006 in x and 0.0006 in y gives 0.0012 and is refused. Of equally
        // near ones the first in x order wins.
        const double d = std::fabs(it->x - p.x) + std::fabs(it->y - p.y);
        if (d < best_d) {
            best_d = d;
            best = static_cast<int32_t>(it - list.begin());
        }
    }
    return best;
}

// Looks on a circle of radius r about p, in any direction, and returns the free candidate whose
// distance comes closest to r. From (0, 0) with r = 5, a candidate at (3, 4) is a perfect hit. The
// x window spans the whole circle plus the tolerance, so it scans far more entries than a lookup
// at a point.
int32_t pad_pattern_matcher::candidate_at_distance(geo_point p, double r, const pad_class& c) const {
    const double s = match_tolerance();
    const auto& list = c.candidates;
    auto it = std::lower_bound(list.begin(), list.end(), p.x - r - s,
                               [](const candidate_point& q, double x) { return q.x < x; });
    int32_t best = -1;
    double best_d = s;
    for (; it != list.end() && it->x <= p.x + r + s; ++it) {
        if (it->taken()) continue;
        const double d = std::fabs(std::hypot(it->x - p.x, it->y - p.y) - r);
        if (d < best_d) {
            best_d = d;
            best = static_cast<int32_t>(it - list.begin());
        }
    }
    return best;
}

bool pad_pattern_matcher::outlines_agree(int32_t template_index, int32_t candidate_index, double angle) const {
    if (!compare_outlines) return true;
    const pad_record& t = template_records[static_cast<size_t>(template_index)];
    const pad_record& c = candidate_records[static_cast<size_t>(candidate_index)];
    const gbr_item* template_item = template_items[static_cast<size_t>(template_index)];
    const gbr_item* candidate_item = candidate_items[static_cast<size_t>(candidate_index)];
    const shape_value* from = template_item ? template_item->own_shape() : nullptr;
    const shape_value* to = candidate_item ? candidate_item->own_shape() : nullptr;
    // A pad without a shape of its own cannot be compared and so never agrees.
    if (!from || !to) return false;
    shape_value placed;
    // The template pad's centre goes to the origin first, so that the turn leaves it there and the
    // last move puts it exactly on the candidate's centre. Only the outlines are compared here; a
    // position error between the pads is not seen.
    from->copy_moved_to({-t.x, -t.y}, placed);
    if (std::fabs(angle) > least_turn_deg) placed.rotate(angle);
    placed.move_by({c.x, c.y});
    const double common = shape_xor_area(*to, placed);
    const double a = match_area_tolerance.load();
    const auto within = [&](const pad_record& p) {
        if (!(p.width * p.height > 0.0)) return false;
        // The band is the tolerance times the sum of the sides, scaled by how much of its width by
        // height box the pad fills. A full rectangle of 0.1 by 0.05 with a tolerance of 0.0001
        // gets 0.000015. Both pads have to pass with their own band.
        const double band = (p.width + p.height) * a / (p.width * p.height) * p.area;
        return std::fabs(p.area - common) <= band;
    };
    return within(t) && within(c);
}

// --- Hypotheses.

void pad_pattern_matcher::release(const hypothesis& h, size_t from) {
    // Taking a candidate sets its index to -1 while item keeps the number, which is what makes the
    // restore possible. The pairs hold list positions, so a hypothesis is only good for the
    // classes it was built on. Entries before from stay taken.
    for (size_t i = from; i < h.taken.size(); ++i) {
        const auto [record, position] = h.taken[i];
        const int32_t k = template_records[static_cast<size_t>(record)].class_index;
        candidate_point& p = classes[static_cast<size_t>(k)].candidates[static_cast<size_t>(position)];
        p.index = p.item;
    }
}

// The candidates of h are left taken, so no later hypothesis of the same pass can use them again.
void pad_pattern_matcher::record_placement(double angle, geo_point offset, geo_point reference,
                                           const hypothesis& h) {
    placements.push_back({angle, angle});
    placements.push_back(offset);
    placements.push_back(reference);
    // In template item order, so that a package made from the matched pads
    // numbers its pins as the template's.
    std::vector<std::pair<int32_t, int32_t>> taken = h.taken;
    std::sort(taken.begin(), taken.end());
    for (const auto& [record, position] : taken) {
        const int32_t k = template_records[static_cast<size_t>(record)].class_index;
        const int32_t item = classes[static_cast<size_t>(k)].candidates[static_cast<size_t>(position)].item;
        matched_items.push_back(candidate_items[static_cast<size_t>(item)]);
    }
}

void pad_pattern_matcher::search_one_pad() {
    // Both passes come here for a template of one pad, where every free candidate of its class
    // whose outline agrees is a placement by itself.
    if (template_records.size() != 1 || classes.empty()) return;
    const pad_record& t = template_records.front();
    pad_class& c = classes[static_cast<size_t>(t.class_index)];
    for (size_t i = 0; i < c.candidates.size(); ++i) {
        candidate_point& p = c.candidates[i];
        if (p.taken()) continue;
        const pad_record& r = candidate_records[static_cast<size_t>(p.item)];
        const double angle = r.angle - t.angle;
        // The offset applies after the turn, so it is measured from the turned template pad: a pad
        // at (1, 0) turned by 180 goes to (-1, 0), and a candidate at (5, 5) then gives the offset
        // (6, 5).
        const geo_point at = turned({t.x, t.y}, angle);
        if (!outlines_agree(t.index, r.index, angle)) continue;
        p.index = -1;
        hypothesis h;
        h.taken.push_back({t.index, static_cast<int32_t>(i)});
        record_placement(angle, {p.x - at.x, p.y - at.y}, {p.x, p.y}, h);
    }
}

// --- First pass: translations.

void pad_pattern_matcher::anchor_class_offsets(std::vector<hypothesis>& out) {
    // The class holding template pad 0 supplies the offsets. Each of its pads is laid on each free
    // candidate, and the class's other pads must then be found at the same offset. A whole
    // hypothesis goes out with its candidates still taken, so another anchor pad does not find the
    // same placement again; the caller has to confirm or release it.
    const auto first = std::find_if(classes.begin(), classes.end(),
                                     [](const pad_class& c) { return c.first_template_index == 0; });
    if (first == classes.end()) return;
    pad_class& c = *first;
    // One attempt's scratch, kept between attempts: most attempts fail at
    // their first lookup.
    hypothesis h;
    for (const pad_record& anchor : c.pads) {
        for (size_t i = 0; i < c.candidates.size(); ++i) {
            candidate_point& p = c.candidates[i];
            if (p.taken()) continue;
            h.taken.clear();
            h.offset = {p.x - anchor.x, p.y - anchor.y};
            // Taken before the other pads are looked up, so that none of them can settle on the
            // anchor's own candidate.
            p.index = -1;
            h.taken.push_back({anchor.index, static_cast<int32_t>(i)});
            bool whole = true;
            for (const pad_record& other : c.pads) {
                if (other.index == anchor.index) continue;
                const int32_t k = nearest_candidate({other.x + h.offset.x, other.y + h.offset.y}, c);
                if (k < 0) {
                    whole = false;
                    break;
                }
                c.candidates[static_cast<size_t>(k)].index = -1;
                h.taken.push_back({other.index, k});
            }
            if (whole)
                out.push_back(h);
            else
                release(h);
        }
    }
}

bool pad_pattern_matcher::confirm_class_at_offset(const pad_class& c, hypothesis& h) {
    // On failure only what this class added is given back, and h is cut to its former length; the
    // caller decides about the rest.
    const size_t before = h.taken.size();
    // The position in classes is worked out from the address of c, so c must be an element of that
    // vector and not a copy.
    pad_class& own = classes[static_cast<size_t>(&c - classes.data())];
    for (const pad_record& t : c.pads) {
        const int32_t k = nearest_candidate({t.x + h.offset.x, t.y + h.offset.y}, own);
        if (k < 0) {
            release(h, before);
            h.taken.resize(before);
            return false;
        }
        own.candidates[static_cast<size_t>(k)].index = -1;
        h.taken.push_back({t.index, k});
    }
    return true;
}

void pad_pattern_matcher::search_translations() {
    if (template_records.empty()) return;
    if (template_records.size() == 1) {
        search_one_pad();
        return;
    }
    std::vector<hypothesis> live;
    anchor_class_offsets(live);
    // Each class thins out the live hypotheses. One that fails gives its candidates back at once,
    // which lets hypotheses later in the list use them for this class and the next ones.
    for (const pad_class& c : classes) {
        if (c.first_template_index == 0) continue;
        std::vector<hypothesis> kept;
        for (hypothesis& h : live) {
            if (confirm_class_at_offset(c, h))
                kept.push_back(std::move(h));
            else
                release(h);
        }
        live = std::move(kept);
    }
    for (const hypothesis& h : live) {
        // Outlines are compared only once every template pad has a place, and at turn 0, since
        // this pass only translates. A hypothesis that fails here is not recorded, so its pads
        // stay unmatched and are open to the rotation pass.
        const bool agree = std::all_of(h.taken.begin(), h.taken.end(), [&](const auto& pair) {
            const int32_t k = template_records[static_cast<size_t>(pair.first)].class_index;
            return outlines_agree(pair.first, classes[static_cast<size_t>(k)].candidates[static_cast<size_t>(pair.second)].item,
                                  0.0);
        });
        if (agree)
            record_placement(0.0, h.offset, h.offset, h);
        else
            release(h);
    }
}

// --- Second pass: rotations.

// A round anchor tells no turn by its angle: B's candidate is the one at
// B's distance from C, and the turn the direction to it.
void pad_pattern_matcher::second_pad_at_distance(const pad_record& a, const pad_record& b, const candidate_point& c,
                                                 std::vector<pad_choice>& out) {
    const pad_class& bc = classes[static_cast<size_t>(b.class_index)];
    const int32_t k = candidate_at_distance({c.x, c.y}, std::hypot(b.x - a.x, b.y - a.y), bc);
    if (k < 0) return;
    const candidate_point& q = bc.candidates[static_cast<size_t>(k)];
    // The turn is the direction between the two candidates less that between the two template
    // pads: 120 degrees against 30 gives 90. The pads' own angles play no part.
    const double angle = point_direction_deg({c.x, c.y}, {q.x, q.y}) - point_direction_deg({a.x, a.y}, {b.x, b.y});
    if (outlines_agree(a.index, c.item, angle) && outlines_agree(b.index, q.item, angle)) out.push_back({k, angle});
}

void pad_pattern_matcher::second_pad_candidates(const pad_record& a, const pad_record& b, const candidate_point& c,
                                                std::vector<pad_choice>& out) {
    const pad_class& bc = classes[static_cast<size_t>(b.class_index)];
    const pad_record& cr = candidate_records[static_cast<size_t>(c.item)];
    if (a.round || b.round) {
        second_pad_at_distance(a, b, c, out);
        return;
    }
    const double d = cr.angle - a.angle;
    const double turns[] = {d, d + 180.0, d - 180.0, d + 90.0, d - 90.0};
    // Only a square anchor can also sit a quarter turn off, so the last two turns are tried for it
    // alone. With a candidate at 90 and the anchor at 0 the list is 90, 270, -90, 180, 0. Half a
    // turn either way is the same rotation, so one partner can appear twice among the choices.
    for (const double angle : std::span(turns, a.square ? 5 : 3)) {
        const geo_point v = turned({b.x - a.x, b.y - a.y}, angle);
        const double expected = wrapped(angle + b.angle, 1.0, 359.0);
        const int32_t k = nearest_candidate_with_angle({c.x + v.x, c.y + v.y}, expected, bc);
        if (k < 0) continue;
        // Both pairs are compared at the turn itself: the pads' outlines are
        // turned about their own centres, so the template pad's angle has
        // no place in it.
        const int32_t item = bc.candidates[static_cast<size_t>(k)].item;
        if (outlines_agree(a.index, c.item, angle) && outlines_agree(b.index, item, angle)) out.push_back({k, angle});
    }
}

void pad_pattern_matcher::second_pad_candidates_same_class(const pad_record& a, const pad_record& b,
                                                           const candidate_point& c, std::vector<pad_choice>& out) {
    const pad_class& bc = classes[static_cast<size_t>(b.class_index)];
    const pad_record& cr = candidate_records[static_cast<size_t>(c.item)];
    const double ab = point_direction_deg({a.x, a.y}, {b.x, b.y});
    if (a.round) {
        second_pad_at_distance(a, b, c, out);
        return;
    }
    const double d = cr.angle - a.angle;
    const double turns[] = {d, d + 180.0, d - 180.0, d + 90.0, d - 90.0};
    for (const double guess : std::span(turns, a.square ? 5 : 3)) {
        const geo_point v = turned({b.x - a.x, b.y - a.y}, guess);
        const int32_t k = nearest_candidate_with_angle({c.x + v.x, c.y + v.y}, cr.angle, bc);
        if (k < 0) continue;
        const candidate_point& q = bc.candidates[static_cast<size_t>(k)];
        // The guess only serves to find the partner; the turn passed on is measured between the
        // two centres. This matters for pads far from the anchor: a guess off by 0.2 degrees would
        // misplace a pad 1 inch away by about 0.0035 inch.
        const double angle = point_direction_deg({c.x, c.y}, {q.x, q.y}) - ab;
        if (outlines_agree(a.index, c.item, angle) && outlines_agree(b.index, q.item, angle)) out.push_back({k, angle});
    }
}

bool pad_pattern_matcher::find_rotated_pad(const pad_record& a, const pad_record& t, const candidate_point& c,
                                           double angle, hypothesis& h) {
    pad_class& tc = classes[static_cast<size_t>(t.class_index)];
    // The place is worked out relative to the anchor, which lies exactly on c, so position errors
    // of the pads found before do not add up.
    const geo_point v = turned({t.x - a.x, t.y - a.y}, angle);
    const double expected = wrapped(angle + t.angle, 1.0, 359.0);
    const int32_t k = nearest_candidate_with_angle({c.x + v.x, c.y + v.y}, expected, tc);
    if (k < 0) return false;
    candidate_point& q = tc.candidates[static_cast<size_t>(k)];
    if (!outlines_agree(t.index, q.item, angle)) return false;
    // Taken only after all tests have passed, so a false return leaves both the class and h as
    // they were.
    q.index = -1;
    h.taken.push_back({t.index, k});
    return true;
}

void pad_pattern_matcher::search_rotations() {
    if (template_records.empty()) return;
    if (template_records.size() == 1) {
        search_one_pad();
        return;
    }
    if (template_order.size() < 2) return;
    const pad_record a = template_order[0];
    const pad_record b = template_order[1];
    pad_class& ac = classes[static_cast<size_t>(a.class_index)];
    std::vector<pad_choice> choices;
    for (size_t i = 0; i < ac.candidates.size(); ++i) {
        if (ac.candidates[i].taken()) continue;
        // Copied while still free; its item is what gives the anchor back its index when no choice
        // holds.
        const candidate_point c = ac.candidates[i];
        // The anchor is taken before the partner is sought, since both may come from the same
        // class and the lookup skips taken candidates.
        ac.candidates[i].index = -1;
        choices.clear();
        if (a.class_index == b.class_index)
            second_pad_candidates_same_class(a, b, c, choices);
        else
            second_pad_candidates(a, b, c, choices);
        // With two pads there is no third one to tell the possible turns apart, so the first
        // choice stands.
        if (template_order.size() == 2 && choices.size() > 1) choices.resize(1);
        bool held = false;
        for (const pad_choice& choice : choices) {
            candidate_point& q = classes[static_cast<size_t>(b.class_index)].candidates[static_cast<size_t>(choice.position)];
            if (q.taken()) continue;
            hypothesis h;
            h.taken.push_back({a.index, static_cast<int32_t>(i)});
            q.index = -1;
            h.taken.push_back({b.index, choice.position});
            bool whole = true;
            // The remaining pads are tried in template_order and the first one without a match
            // ends the attempt.
            for (size_t k = 2; k < template_order.size() && whole; ++k)
                whole = find_rotated_pad(a, template_order[k], c, choice.rotation, h);
            if (!whole) {
                // Entry 0 is the anchor, which the next choice needs again; only the partner and
                // the pads found after it are given back.
                release(h, 1);
                continue;
            }
            const geo_point at = turned({a.x, a.y}, choice.rotation);
            // Matched items in template order, as the anchor's pass took them.
            record_placement(choice.rotation, {c.x - at.x, c.y - at.y}, {c.x, c.y}, h);
            held = true;
            break;
        }
        // When no choice gave a whole placement the anchor becomes free again, so it can still
        // serve as another pad of a later placement.
        if (!held) ac.candidates[i].index = c.item;
    }
}

}  // namespace dova::boardcore
