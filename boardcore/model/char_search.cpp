// The character search's lists, its candidate order and its picture paths.
#include "model/char_search.h"

#include <algorithm>
#include <cstring>

#include "fs/fs.h"
#include "fs/run_folder.h"

namespace dova::boardcore {

namespace {

// Keys this close belong to equal shapes [in].
constexpr double candidate_key_band = 2e-4;

}  // namespace

// The band makes equality non-transitive: single keys 1.0, 1.00015 and 1.0003 compare equal as
// neighbours, yet the first against the last gives -1. So 0 means close enough, not
// interchangeable.
int32_t char_candidate_compare(const char_candidate& a, const char_candidate& b) {
    if (a.keys.empty()) return -1;
    if (b.keys.empty()) return 1;
    if (a.keys.size() != b.keys.size()) return a.keys.size() < b.keys.size() ? -1 : 1;
    for (size_t i = 0; i < a.keys.size(); ++i) {
        const double d = a.keys[i].key - b.keys[i].key;
        if (d > candidate_key_band) return 1;
        if (d < -candidate_key_band) return -1;
    }
    return 0;
}

int32_t char_candidate_ptr_compare(const char_candidate* a, const char_candidate* b) {
    // Without this test two empty records would give -1 in either order, since the value
    // comparison looks at a first.
    if (a->keys.empty() && b->keys.empty()) return 0;
    return char_candidate_compare(*a, *b);
}

void sort_char_candidates(std::vector<char_candidate>& list) {
    if (list.size() < 2) return;
    // std::sort needs a strict weak ordering, so keys are compared exactly here, without the band.
    // It is not stable either; the index settles ties and keeps the order repeatable.
    std::sort(list.begin(), list.end(), [](const char_candidate& a, const char_candidate& b) {
        if (a.keys.size() != b.keys.size()) return a.keys.size() < b.keys.size();
        for (size_t i = 0; i < a.keys.size(); ++i)
            if (a.keys[i].key != b.keys[i].key) return a.keys[i].key < b.keys[i].key;
        return a.index < b.index;
    });
}

char_search_state& char_search() {
    // Built on the first call and shared by every caller, so a reference taken earlier sees later
    // changes.
    static char_search_state state;
    return state;
}

std::filesystem::path char_pictures_folder() {
    return platform::run_scratch_folder(platform::user_files_folder() / "tmps");
}

std::filesystem::path char_picture_path(const std::filesystem::path& folder, int32_t position) {
    return folder / ("ac" + std::to_string(position) + ".bmp");
}

void set_char_hit_text(char_hit& hit, const std::string& text) {
    // The cap keeps the terminator at or before index char_hit_text_max. Bytes after it keep their
    // old content.
    const size_t n = std::min(text.size(), char_hit_text_max);
    std::memcpy(hit.text, text.data(), n);
    hit.text[n] = 0;
}

}  // namespace dova::boardcore
