// Character finding: the regions of a layer's merged outline against the
// learned glyphs, and a picture of every distinct unmatched shape.
#include <cmath>
#include <cstdio>
#include <system_error>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fs/fs.h"
#include "model/char_search.h"
#include "model/gbr_layer.h"
#include "model/layer_regions.h"

namespace dova::boardcore {

namespace {

namespace fs = std::filesystem;

// Shapes larger than this many character sizes leave the outline; glyphs
// larger than the other factor are not looked for.
constexpr double outline_shape_max_factor = 1.5;
constexpr double glyph_max_factor = 1.3;
// Unnamed shapes span at least this share of the character size.
constexpr double shape_min_share = 1.0 / 150.0;
// Margin around a shape in its picture, per side, as a share of its size.
constexpr double picture_margin_share = 1.0 / 6.0;
// Boxes and offsets of one shape in two places agree this closely [in]:
// the band of the shape keys.
constexpr double shape_box_band = 2e-4;

constexpr uint32_t picture_ink = 0xFF;
constexpr uint32_t shape_colour = 0xFFFFFF;
constexpr uint32_t glyph_colour = 0xFF0000;

double width_of(const geo_rect& b) { return b.x2 - b.x1; }
double height_of(const geo_rect& b) { return b.y2 - b.y1; }

bool has_copy_test(int32_t type) { return type >= SHAPE_RECT && type <= SHAPE_ARC_POLYGON; }

char_candidate candidate_of(const Tbase_shapeEx& outline, int32_t index) {
    char_candidate c;
    outline.build_sort_keys(c.keys);
    outline.get_bounds(c.bounds);
    c.index = index;
    return c;
}

// Whether two regions of equal keys are one shape in two places: boxes of
// one size and every contour a moved copy of its partner by one offset.
bool same_region_shape(const char_candidate& a, const Tbase_shapeEx& ca, const char_candidate& b,
                       const Tbase_shapeEx& cb) {
    if (ca.size() != cb.size() || ca.size() == 0) return false;
    if (std::fabs(width_of(a.bounds) - width_of(b.bounds)) > shape_box_band ||
        std::fabs(height_of(a.bounds) - height_of(b.bounds)) > shape_box_band)
        return false;
    const geo_point shift{a.bounds.x1 - b.bounds.x1, a.bounds.y1 - b.bounds.y1};
    for (int32_t k = 0; k < ca.size(); ++k) {
        const shape_value& s = ca.at(k);
        const shape_value& t = cb.at(k);
        geo_point offset{};
        if (s.type() != t.type() || !has_copy_test(s.type()) || !s.is_moved_copy_of_loose(t, offset)) return false;
        if (std::fabs(offset.x - shift.x) > shape_box_band || std::fabs(offset.y - shift.y) > shape_box_band)
            return false;
    }
    return true;
}

// Keeps the shapes of the outline whose bounds fit in limit x limit, in
// order, each with its own tag.
void drop_large_shapes(Tbase_shapeEx& outline, double limit) {
    Tbase_shapeEx kept;
    const std::vector<int32_t>& tags = outline.tags();
    for (int32_t i = 0; i < outline.size(); ++i) {
        const geo_rect b = outline.at(i).get_bounds();
        if (width_of(b) > limit || height_of(b) > limit) continue;
        const size_t k = static_cast<size_t>(i);
        kept.set_current_tag(k < tags.size() ? tags[k] : outline.current_tag());
        kept.add_shape(outline.is_lent(i) ? outline.at(i).clone() : std::move(outline.at(i)));
    }
    kept.set_current_tag(outline.current_tag());
    outline = std::move(kept);
}

// The draw object of one search's result pictures, destroyed with the
// search: kept for the process it would outlive the drawing library.
class picture_canvas {
public:
    explicit picture_canvas(const boardpaint_table& t) : t_(t) {
        if (!t.getDrawObj || !t.DestroyDrawObj || !t.clearImage || !t.setC || !t.setDrawMode || !t.setLogicRec ||
            !t.drawObjLine || !t.saveToBmpFile)
            return;
        handle_ = t.getDrawObj(char_picture_size, char_picture_size);
    }
    ~picture_canvas() {
        if (handle_) t_.DestroyDrawObj(handle_);
    }
    picture_canvas(const picture_canvas&) = delete;
    picture_canvas& operator=(const picture_canvas&) = delete;
    boardpaint_api::draw_handle handle() const { return handle_; }

private:
    const boardpaint_table& t_;
    boardpaint_api::draw_handle handle_ = nullptr;
};

// The picture of one result: the outline filled in colour (clear shapes
// in 0) in its box widened by a sixth on every side, saved under path. A
// picture that cannot be made or written is reported; its result stays.
struct picture_writer {
    explicit picture_writer(const boardpaint_table& table) : t(table) {}
    const boardpaint_table& t;
    boardpaint_api::draw_handle o = nullptr;
    fs::path folder;
    bool folder_ready = false;

    void write(const Tbase_shapeEx& outline, const geo_rect& b, uint32_t colour, const char* err_prefix,
               int32_t position) {
        if (!o) return;
        t.clearImage(o);
        const double w = width_of(b);
        const double h = height_of(b);
        t.setLogicRec(o, b.x1 - w * picture_margin_share, b.y1 - h * picture_margin_share,
                      w * (1.0 + 2.0 * picture_margin_share), h * (1.0 + 2.0 * picture_margin_share));
        const std::vector<int32_t>& tags = outline.tags();
        for (int32_t i = 0; i < outline.size(); ++i) {
            const size_t k = static_cast<size_t>(i);
            if (k >= tags.size()) std::printf("%serr %d > %d \r\n", err_prefix, i, static_cast<int>(tags.size()));
            t.setC(o, k < tags.size() && tags[k] < 0 ? 0 : colour);
            t.drawObjLine(o, &outline.entry(i));
        }
        const fs::path path = char_picture_path(folder, position);
        if (!folder_ready || t.saveToBmpFile(o, platform::gbk_from_path(path).c_str()) != 1)
            std::printf("character picture %s not written\r\n", path.string().c_str());
    }
};

}  // namespace

const char_hit* gbr_layer::find_characters(double size, int32_t& count, std::vector<glyph_entry>& glyphs) {
    return find_characters(size, count, glyphs, char_pictures_folder());
}

const char_hit* gbr_layer::find_characters(double size, int32_t& count, std::vector<glyph_entry>& glyphs,
                                           const fs::path& pictures) {
    char_search_state& st = char_search();
    std::vector<glyph_match>& matches = glyph_match_list();
    st.results.clear();
    st.boundary = 0;
    st.candidates.clear();
    st.signatures.clear();
    matches.clear();
    count = 0;
    // Regions of an earlier search belong to another outline.
    regions.clear();

    drop_large_shapes(merged_outline, outline_shape_max_factor * size);

    const double glyph_limit = glyph_max_factor * size;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const Tbase_shapeEx& outline = glyphs[g].outline;
        if (outline.size() == 0) continue;
        geo_rect b;
        outline.get_bounds(b);
        if (width_of(b) > glyph_limit || height_of(b) > glyph_limit) continue;
        matches.push_back({static_cast<int32_t>(g), &outline, {}});
        st.signatures.push_back(candidate_of(outline, static_cast<int32_t>(g)));
    }

    // Glyphs spread over several regions are found shape by shape first.
    merged_outline.group_repeated_shapes();
    // The library may grow before the matches are read again.
    for (glyph_match& m : matches) m.shapes = nullptr;
    if (!outline_split_regions(merged_outline, regions, touching_grow_width, false))
        std::printf("character search: the outline could not be split into regions\r\n");

    picture_writer pictures_out(boardpaint_entries());
    const picture_canvas canvas(pictures_out.t);
    pictures_out.o = canvas.handle();
    if (pictures_out.o) {
        pictures_out.t.clearImage(pictures_out.o);
        pictures_out.t.setC(pictures_out.o, picture_ink);
        pictures_out.t.setDrawMode(pictures_out.o, DRAW_FILLED);
    }
    std::error_code ec;
    fs::create_directories(pictures, ec);
    pictures_out.folder = pictures;
    pictures_out.folder_ready = fs::is_directory(pictures, ec);

    std::vector<char_candidate>& candidates = st.candidates;
    for (size_t r = 0; r < regions.size(); ++r)
        candidates.push_back(candidate_of(regions[r]->contours, static_cast<int32_t>(r)));
    sort_char_candidates(candidates);

    // Whole regions equal to a glyph.
    std::vector<uint8_t> matched(regions.size(), 0);
    for (const char_candidate& c : candidates) {
        const Tbase_shapeEx& contours = regions[static_cast<size_t>(c.index)]->contours;
        if (contours.size() == 0) continue;
        const shape_value& first = contours.at(0);
        for (size_t s = 0; s < st.signatures.size(); ++s) {
            if (char_candidate_compare(c, st.signatures[s]) != 0) continue;
            const shape_value& glyph_first = glyphs[static_cast<size_t>(st.signatures[s].index)].outline.at(0);
            geo_point offset{};
            if (glyph_first.type() != first.type() || !has_copy_test(first.type()) ||
                !first.is_moved_copy_of_loose(glyph_first, offset))
                continue;
            matches[s].translations.push_back(offset);
            matched[static_cast<size_t>(c.index)] = 1;
            break;
        }
    }
    std::vector<std::unique_ptr<outline_region>> unmatched;
    for (const char_candidate& c : candidates)
        if (!matched[static_cast<size_t>(c.index)]) unmatched.push_back(std::move(regions[static_cast<size_t>(c.index)]));
    regions = std::move(unmatched);

    candidates.clear();
    if (sublayers.empty()) add_sublayer(nullptr);
    current_item_tag = 1;

    std::vector<char_hit> glyph_hits;
    for (const glyph_match& m : matches) {
        if (m.translations.empty()) continue;
        const glyph_entry& glyph = glyphs[static_cast<size_t>(m.glyph_index)];
        char_hit hit;
        geo_rect b;
        glyph.outline.get_bounds(b);
        hit.x1 = b.x1;
        hit.y1 = b.y1;
        hit.x2 = b.x2;
        hit.y2 = b.y2;
        hit.count = static_cast<int32_t>(m.translations.size());
        hit.first = glyph.name.empty() ? 0 : glyph.name[0];
        set_char_hit_text(hit, glyph.name);
        hit.index = m.glyph_index;
        glyph_hits.push_back(hit);
    }

    for (size_t r = 0; r < regions.size(); ++r)
        candidates.push_back(candidate_of(regions[r]->contours, static_cast<int32_t>(r)));
    sort_char_candidates(candidates);

    const double shape_min = size * shape_min_share;
    // Equal keys only say the contours have as many vertices; a result
    // stands for one shape, so a candidate joins an earlier result of its
    // run only when its region is a moved copy of that result's region.
    size_t run_start = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        char_candidate& c = candidates[i];
        c.result = -1;
        if (i == 0 || char_candidate_compare(c, candidates[i - 1]) != 0) run_start = i;
        const double w = width_of(c.bounds);
        const double h = height_of(c.bounds);
        if (!(w <= size && h <= size && w >= shape_min && h >= shape_min)) continue;
        int32_t same = -1;
        for (size_t j = run_start; j < i && same < 0; ++j) {
            const char_candidate& o = candidates[j];
            if (o.result < 0 || st.results[static_cast<size_t>(o.result)].index != static_cast<int32_t>(j)) continue;
            if (same_region_shape(c, regions[static_cast<size_t>(c.index)]->contours, o,
                                  regions[static_cast<size_t>(o.index)]->contours))
                same = o.result;
        }
        if (same < 0) {
            c.result = static_cast<int32_t>(st.results.size());
            char_hit hit;
            hit.x1 = c.bounds.x1;
            hit.y1 = c.bounds.y1;
            hit.x2 = c.bounds.x2;
            hit.y2 = c.bounds.y2;
            hit.count = 1;
            hit.index = static_cast<int32_t>(i);
            pictures_out.write(regions[static_cast<size_t>(c.index)]->contours, c.bounds, shape_colour, "",
                               c.result + 1);
            st.results.push_back(hit);
        } else {
            c.result = same;
            ++st.results[static_cast<size_t>(same)].count;
        }
    }
    st.boundary = static_cast<int32_t>(st.results.size());

    for (const char_hit& hit : glyph_hits) {
        const geo_rect b{hit.x1, hit.y1, hit.x2, hit.y2};
        pictures_out.write(glyphs[static_cast<size_t>(hit.index)].outline, b, glyph_colour, "22 ",
                           static_cast<int32_t>(st.results.size()) + 1);
        st.results.push_back(hit);
    }

    show_glyph_library(glyphs);
    count = static_cast<int32_t>(st.results.size());
    return st.results.empty() ? nullptr : st.results.data();
}

}  // namespace dova::boardcore
