#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/char_hit.h"
#include "common/geo_types.h"
#include "geometry/repeated_shapes.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

// Character finding: a layer's connected outline regions are compared
// with learned glyphs; regions that match are glyph hits, every other
// distinct region shape becomes an unnamed result with a small picture the
// user names. The operations themselves are members of gbr_layer
// (model/char_finding.cpp, model/char_results.cpp, model/char_words.cpp).

// One learned glyph: its outline, its name and how often it was used.
// The library is a vector owned by the document, which also reads and
// writes its file.
struct glyph_entry {
    Tbase_shapeEx outline;
    std::string name;  // code page 936
    double value = 0.0;
    int32_t number = 0;
    int32_t use_count = 1;
};
using glyph_library = std::vector<glyph_entry>;

// One outline as the search compares it: its shape keys in key order, its
// bounds, the region (or glyph) index it stands for and the result it gave
// (-1 for none).
struct char_candidate {
    std::vector<shape_sort_record> keys;
    geo_rect bounds = geo_rect_empty;
    int32_t index = 0;
    int32_t result = -1;
};

// Keys within 2e-4 of each other count as equal. An empty candidate comes
// before everything, itself included; fewer keys come first; then the
// first pair of keys outside the band decides. Not a strict ordering: it
// is the equality test of neighbours, and sort_char_candidates sorts by the
// exact keys with ties by index.
int32_t char_candidate_compare(const char_candidate& a, const char_candidate& b);
// The same on pointers, two empty records equal.
int32_t char_candidate_ptr_compare(const char_candidate* a, const char_candidate* b);
void sort_char_candidates(std::vector<char_candidate>& list);

// The lists of the last search, kept for the result operations and the
// host until the next search. Glyph matches live in glyph_match_list()
// (geometry/repeated_shapes.h), parallel to signatures. One search at a
// time, on the thread that drives the documents.
struct char_search_state {
    std::vector<char_hit> results;  // unnamed shapes, then glyph hits
    int32_t boundary = 0;           // number of unnamed shapes
    std::vector<char_candidate> candidates;
    std::vector<char_candidate> signatures;
};
char_search_state& char_search();

// The side of a result picture [px].
inline constexpr int32_t char_picture_size = 38;

// Where the result pictures go: this run's own scratch folder below "tmps"
// of the user-files folder (the host finds the same folder). The picture of
// result position p (from 1) is "ac<p>.bmp" in it; the glyph reader of the
// host finds them by the same two functions.
std::filesystem::path char_pictures_folder();
std::filesystem::path char_picture_path(const std::filesystem::path& folder, int32_t position);

// A copy of the text made to fit a result (at most char_hit_text_max
// bytes and a terminator).
void set_char_hit_text(char_hit& hit, const std::string& text);

}  // namespace dova::boardcore
