#include "geometry/repeated_shapes.h"

#include <algorithm>
#include <cmath>

namespace dova::boardcore {

namespace {

constexpr double sort_band = 2e-4;
// Keys of shapes worth comparing differ by less than this: copies of a
// selection, glyphs.
constexpr double copy_key_reach = 1.0;
constexpr double glyph_key_reach = 2.0;
// Offsets of one copy agree within this [in]: copies of a selection
// (Euclidean), glyphs (in x and in y).
constexpr double copy_offset_same_in = 1e-6;
constexpr double glyph_offset_same_in = 3e-4;

bool has_copy_test(int32_t type) { return type >= SHAPE_RECT && type <= SHAPE_ARC_POLYGON; }

// NaN keys (from damaged coordinates) sort last, so the sort stays a strict
// ordering.
double sortable(double key) { return std::isnan(key) ? HUGE_VAL : key; }

std::vector<shape_sort_record> sort_records_of(const std::vector<const shape_value*>& shapes) {
    std::vector<shape_sort_record> records(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        records[i].index = static_cast<int32_t>(i);
        records[i].key = sortable(shapes[i]->get_sort_key());
    }
    sort_by_key(records);
    return records;
}

std::vector<const shape_value*> shapes_of(const Tbase_shapeEx& list) {
    std::vector<const shape_value*> out(static_cast<size_t>(list.size()));
    for (int32_t i = 0; i < list.size(); ++i) out[i] = &list.at(i);
    return out;
}

// The candidate scans follow a cursor into the sorted target records that
// moves with the growing keys of the sorted records asking: a run downward
// from the cursor over keys above key - reach, then a run upward over keys
// below key + reach. Together they hold every target within reach; the
// downward run may come twice, and the used marks keep a shape from serving
// twice. The cursor may pass the last record: the downward run then starts
// at the last one.
int32_t run_down(const std::vector<shape_sort_record>& target, double key, double reach, int32_t from,
                 std::vector<int32_t>& out) {
    int32_t pos = std::min(from, static_cast<int32_t>(target.size()) - 1);
    for (; pos >= 0 && target[pos].key - key > -reach; --pos) out.push_back(target[pos].index);
    return pos;
}

void run_up(const std::vector<shape_sort_record>& target, double key, double reach, int32_t from,
            std::vector<int32_t>& out) {
    for (int32_t pos = std::max(from, 0); pos < static_cast<int32_t>(target.size()) && target[pos].key - key < reach;
         ++pos)
        out.push_back(target[pos].index);
}

// Copies of a selection: the cursor moves to where the downward run stopped
// and the upward run starts there.
std::vector<int32_t> copy_candidates(const std::vector<shape_sort_record>& target, double key, int32_t& cursor) {
    std::vector<int32_t> out;
    cursor = run_down(target, key, copy_key_reach, cursor, out) + 1;
    run_up(target, key, copy_key_reach, cursor, out);
    return out;
}

// Glyphs: the upward run starts past the old cursor.
std::vector<int32_t> glyph_candidates(const std::vector<shape_sort_record>& target, double key, int32_t& cursor) {
    std::vector<int32_t> out;
    const int32_t stop = run_down(target, key, glyph_key_reach, cursor, out);
    run_up(target, key, glyph_key_reach, cursor + 1, out);
    cursor = stop + 1;
    return out;
}

bool same_copy_offset(geo_point a, geo_point b) {
    return (a.x == b.x && a.y == b.y) || std::hypot(a.x - b.x, a.y - b.y) < copy_offset_same_in;
}

bool same_glyph_offset(geo_point a, geo_point b) {
    return std::fabs(a.x - b.x) < glyph_offset_same_in && std::fabs(a.y - b.y) < glyph_offset_same_in;
}

// The matches of one glyph shape ordered by offset x, so that the partner
// of an offset is looked for in the band around it: a glyph met thousands
// of times would otherwise cost a scan of all its matches per occurrence.
class glyph_offset_index {
public:
    explicit glyph_offset_index(const std::vector<shape_match>& matches) : matches_(matches) {
        order_.resize(matches.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int32_t>(i);
        std::sort(order_.begin(), order_.end(), [&](int32_t a, int32_t b) {
            const double xa = sortable(matches[a].offset.x);
            const double xb = sortable(matches[b].offset.x);
            return xa != xb ? xa < xb : a < b;
        });
    }
    // The first match in list order that is not taken and has the offset
    // (within the glyph band); null when none.
    const shape_match* find(geo_point offset, const std::vector<uint8_t>& taken) const {
        // A window twice the band wide; the band itself is tested exactly.
        const double low = offset.x - 2.0 * glyph_offset_same_in;
        const double high = offset.x + 2.0 * glyph_offset_same_in;
        auto it = std::partition_point(order_.begin(), order_.end(),
                                       [&](int32_t i) { return sortable(matches_[i].offset.x) < low; });
        int32_t best = -1;
        for (; it != order_.end() && sortable(matches_[*it].offset.x) <= high; ++it) {
            const shape_match& m = matches_[*it];
            if (taken[m.index] || !same_glyph_offset(m.offset, offset)) continue;
            if (best < 0 || *it < best) best = *it;
        }
        return best < 0 ? nullptr : &matches_[best];
    }

private:
    const std::vector<shape_match>& matches_;
    std::vector<int32_t> order_;
};

}  // namespace

int32_t compare_sort_records(const shape_sort_record& a, const shape_sort_record& b) {
    const double d = a.key - b.key;
    if (d > sort_band) return 1;
    if (d >= -sort_band) return 0;
    return -1;
}

void sort_by_key(std::vector<shape_sort_record>& records) {
    std::sort(records.begin(), records.end(), [](const shape_sort_record& a, const shape_sort_record& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.index < b.index;
    });
}

std::vector<glyph_match>& glyph_match_list() {
    static std::vector<glyph_match> list;
    return list;
}

void Tbase_shapeEx::build_sort_keys(std::vector<shape_sort_record>& out) const {
    if (shapes_.empty()) return;
    out.resize(shapes_.size());
    for (size_t i = 0; i < shapes_.size(); ++i) {
        out[i].index = static_cast<int32_t>(i);
        out[i].key = sortable(shapes_[i].get_sort_key());
    }
    sort_by_key(out);
}

void Tbase_shapeEx::find_moved_copies(const Tbase_shapeEx& pattern, std::vector<geo_point>& out) const {
    if (pattern.size() < 1 || size() < pattern.size()) return;
    const std::vector<shape_sort_record> target = sort_records_of(shapes_of(*this));
    std::vector<shape_sort_record> wanted = sort_records_of(shapes_of(pattern));
    std::vector<uint8_t> used(shapes_.size(), 0);

    int32_t cursor = 0;
    for (shape_sort_record& rec : wanted) {
        const std::vector<int32_t> cands = copy_candidates(target, rec.key, cursor);
        if (cands.empty()) return;
        const shape_value& shape = pattern.at(rec.index);
        if (!has_copy_test(shape.type())) return;
        for (int32_t c : cands) {
            const shape_value& other = at(c);
            geo_point offset{};
            if (other.type() == shape.type() && shape.is_moved_copy_of(other, offset))
                rec.matches.push_back({c, offset});
        }
        if (rec.matches.empty()) return;
    }

    size_t pivot = 0;
    for (size_t r = 1; r < wanted.size(); ++r)
        if (wanted[r].matches.size() < wanted[pivot].matches.size()) pivot = r;

    std::vector<int32_t> taken;
    for (const shape_match& m : wanted[pivot].matches) {
        if (used[m.index]) continue;
        used[m.index] = 1;
        taken.assign(1, m.index);
        bool complete = true;
        for (size_t r = 0; r < wanted.size() && complete; ++r) {
            if (r == pivot) continue;
            complete = false;
            for (const shape_match& other : wanted[r].matches)
                if (!used[other.index] && same_copy_offset(other.offset, m.offset)) {
                    used[other.index] = 1;
                    taken.push_back(other.index);
                    complete = true;
                    break;
                }
        }
        if (complete)
            out.push_back(m.offset);
        else
            for (int32_t t : taken) used[t] = 0;
    }
}

void Tbase_shapeEx::group_repeated_shapes() {
    if (size() < 2) return;
    std::vector<glyph_match>& glyphs = glyph_match_list();

    // The glyph shapes flattened into one list; each glyph keeps its range.
    struct glyph_range {
        size_t first = 0;
        size_t end = 0;  // one past the last
    };
    std::vector<const shape_value*> flat;
    std::vector<glyph_range> ranges(glyphs.size());
    for (size_t g = 0; g < glyphs.size(); ++g) {
        ranges[g].first = flat.size();
        if (const Tbase_shapeEx* list = glyphs[g].shapes)
            for (int32_t i = 0; i < list->size(); ++i) flat.push_back(&list->at(i));
        ranges[g].end = flat.size();
    }
    if (flat.size() < 2) return;

    std::vector<shape_sort_record> layer = sort_records_of(shapes_of(*this));
    std::vector<shape_sort_record> wanted = sort_records_of(flat);
    int32_t cursor = 0;
    for (shape_sort_record& rec : wanted) {
        const shape_value& shape = *flat[rec.index];
        if (!has_copy_test(shape.type())) continue;
        for (int32_t c : glyph_candidates(layer, rec.key, cursor)) {
            geo_point offset{};
            if (at(c).type() == shape.type() && shape.is_moved_copy_of_loose(at(c), offset))
                rec.matches.push_back({c, offset});
        }
    }
    std::sort(wanted.begin(), wanted.end(),
              [](const shape_sort_record& a, const shape_sort_record& b) { return a.index < b.index; });

    std::vector<uint8_t> taken(shapes_.size(), 0);
    std::vector<int32_t> attempt;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const glyph_range range = ranges[g];
        if (range.first == range.end) continue;
        size_t fewest = range.first;
        for (size_t r = range.first + 1; r < range.end; ++r)
            if (wanted[r].matches.size() < wanted[fewest].matches.size()) fewest = r;
        std::swap(wanted[range.first], wanted[fewest]);
        std::vector<glyph_offset_index> partners;
        for (size_t r = range.first + 1; r < range.end; ++r) partners.emplace_back(wanted[r].matches);
        for (const shape_match& m : wanted[range.first].matches) {
            if (taken[m.index]) continue;
            taken[m.index] = 1;
            attempt.assign(1, m.index);
            bool complete = true;
            for (size_t r = 0; r < partners.size() && complete; ++r) {
                const shape_match* other = partners[r].find(m.offset, taken);
                complete = other != nullptr;
                if (complete) {
                    taken[other->index] = 1;
                    attempt.push_back(other->index);
                }
            }
            if (complete)
                glyphs[g].translations.push_back({-m.offset.x, -m.offset.y});
            else
                for (int32_t t : attempt) taken[t] = 0;
        }
    }

    // Taken shapes go with their tags; borrowed ones are handed back, not freed.
    const size_t tag_count = tags_.size();
    size_t kept = 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        if (taken[i]) {
            if (lent_[i]) shapes_[i].release();
            shapes_[i].clear();
            continue;
        }
        if (kept != i) {
            shapes_[kept] = std::move(shapes_[i]);
            lent_[kept] = lent_[i];
            if (i < tag_count) tags_[kept] = tags_[i];
        }
        ++kept;
    }
    size_t kept_tags = 0;
    for (size_t i = 0; i < std::min(shapes_.size(), tag_count); ++i)
        if (!taken[i]) ++kept_tags;
    // Tags beyond the shapes (a list record may carry more) stay after the kept ones.
    for (size_t i = shapes_.size(); i < tag_count; ++i) tags_[kept_tags++] = tags_[i];
    shapes_.resize(kept);
    lent_.resize(kept);
    tags_.resize(kept_tags);
}

}  // namespace dova::boardcore
