/*
 * Drives boardcore's search for silkscreen characters and lets a caller correct the result, with
 * no window code of its own. run_search stores the typed size, searches one layer and keeps
 * boardcore's own array in rec_. The caller then uses fill, which marks the work as pending, and
 * the row methods write names straight into that array until finish closes the round. Rows count
 * from 0. Links are tested before use, so an absent one only skips its step.
 */
#include "dialogs/parts/silk_names_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/fs.h"
#include "services/gbk_text.h"

namespace {

// The most of a typed size that is read.
constexpr size_t size_text_max = 250;

// A missing, zero, negative, infinite or NaN factor becomes 1.0, because run_search divides by the
// result.
double unit(const silk_names_links& l) {
    const double f = l.unit_factor ? l.unit_factor() : 1.0;
    return f > 0 && std::isfinite(f) ? f : 1.0;
}

}  // namespace

std::pair<std::string, std::string> silk_names_edit::stored_size() const {
    if (!links_.settings) return {default_size, default_size};
    return {links_.settings->GetString(section, "ww", default_size), links_.settings->GetString(section, "hh", default_size)};
}

std::optional<std::pair<std::string, std::string>> silk_names_edit::size_texts(double width, double height) const {
    width = std::fabs(width);
    height = std::fabs(height);
    // Written as a negated test so that a NaN side also counts as a click; a plain "less than"
    // would let it through.
    if (!(width >= least_drag && height >= least_drag)) return std::nullopt;
    const double f = unit(links_);
    char w[64], h[64];
    std::snprintf(w, sizeof w, "%.6f", width * f);
    std::snprintf(h, sizeof h, "%.6f", height * f);
    return std::make_pair(std::string(w), std::string(h));
}

silk_names_edit::search_outcome silk_names_edit::run_search(const std::string& width_text,
                                                            const std::string& height_text, int32_t layer) {
    const std::string wt = width_text.substr(0, size_text_max);
    const std::string ht = height_text.substr(0, size_text_max);
    // Stored before the size is judged, so even a text that searches nothing is offered again next
    // time.
    if (links_.settings) {
        links_.settings->WriteString(section, "ww", wt);
        links_.settings->WriteString(section, "hh", ht);
    }
    // atof gives 0 for text that is no number, which ends as size_only. With a factor of 1000,
    // "50" and "80" become 0.05 and 0.08, and the larger, 0.08, is searched for.
    const double w = std::atof(wt.c_str()) / unit(links_);
    const double h = std::atof(ht.c_str()) / unit(links_);
    const double size = std::max(w, h);
    if (!(size > least_size) || layer < 0 || !links_.core) return search_outcome::size_only;

    int32_t count = 0;
    const char_hit_record* found = links_.core->_findChars(work(), layer, size, &count);
    if (links_.after_search) links_.after_search();
    // boardcore's array, written in place by the naming below.
    rec_ = {layer, reinterpret_cast<char_hit*>(const_cast<char_hit_record*>(found)), found ? count : 0};
    // Only fill sets pending_, so finish cannot be relied on here and the closing code is sent at
    // once. The zeroed count makes hit refuse any row.
    if (rec_.count <= 0 || !rec_.hits) {
        rec_.count = 0;
        links_.core->_findChars_set(work(), layer, code_finish, nullptr);
        return search_outcome::finished_at_once;
    }
    return search_outcome::candidates;
}

std::filesystem::path silk_names_edit::picture_path(int32_t row) const {
    const std::filesystem::path folder = links_.pictures_folder ? links_.pictures_folder() : std::filesystem::path{};
    return folder / ("ac" + std::to_string(row + 1) + ".bmp");
}

char_hit* silk_names_edit::hit(int32_t row) const {
    return rec_.hits && row >= 0 && row < rec_.count ? rec_.hits + row : nullptr;
}

void silk_names_edit::fill() {
    pending_ = true;
    const glyphscan_file_fn read = links_.glyph_reader ? links_.glyph_reader() : nullptr;
    if (read) {
        // A count above 0 implies a non-null array, since run_search zeroes the count otherwise.
        // Only the first byte of a suggestion is taken; a null or empty one keeps boardcore's
        // character.
        for (int32_t row = 0; row < rec_.count; ++row) {
            const char* text = read(dova::platform::gbk_from_path(picture_path(row)).c_str());
            if (text && text[0] != 0) rec_.hits[row].first = text[0];
        }
    }
    if (links_.core && rec_.layer >= 0) links_.core->_findChars_set(work(), rec_.layer, 0, nullptr);
}

std::u16string silk_names_edit::character_cell(int32_t row) const {
    const char_hit* h = hit(row);
    if (!h) return {};
    // Bounded by the field's size, because a name may fill it with no terminating zero.
    const size_t n = strnlen(h->text, sizeof h->text);
    if (n > 0) return GbkToWide(std::string_view(h->text, n));
    return h->first ? GbkToWide(std::string(1, h->first)) : std::u16string{};
}

void silk_names_edit::select_row(int32_t row) {
    const char_hit* h = hit(row);
    if (!h) return;
    if (links_.set_mark_lines)
        links_.set_mark_lines({{h->x1, h->y1}, {h->x2, h->y1}, {h->x2, h->y1}, {h->x2, h->y2},
                               {h->x2, h->y2}, {h->x1, h->y2}, {h->x1, h->y2}, {h->x1, h->y1}});
    if (links_.core) {
        links_.core->_moveLPtoMiddle(work(), h->x1, h->y1, h->x2, h->y2);
        links_.core->_cf_drawRect(work(), h->x1, h->y1, h->x2, h->y2);
    }
    if (links_.redraw_board) links_.redraw_board();
}

std::string silk_names_edit::cut_gbk(const std::string& gbk, size_t max_bytes) {
    size_t end = 0;
    while (end < gbk.size()) {
        // A lead byte above 0x80 starts a two-byte character.
        const size_t width = static_cast<unsigned char>(gbk[end]) > 0x80 ? 2 : 1;
        // Stops before a character that would pass the limit or lacks its second byte. Eleven
        // two-byte characters cut to 21 bytes leave ten, which is 20 bytes.
        if (end + width > max_bytes || end + width > gbk.size()) break;
        end += width;
    }
    return gbk.substr(0, end);
}

bool silk_names_edit::name_row(int32_t row, std::u16string_view text) {
    char_hit* h = hit(row);
    if (!h) return false;
    // The whole field is cleared first, so a shorter name leaves no tail of the old one.
    std::memset(h->text, 0, sizeof h->text);
    if (text.empty()) {
        h->first = 0;
    } else {
        const std::string name = cut_gbk(WideToGbk(text), name_max_bytes);
        std::memcpy(h->text, name.data(), name.size());
    }
    // The row itself is the code here. hit has refused negative rows, so it cannot collide with
    // code_finish or code_add_glyph.
    if (links_.core) links_.core->_findChars_set(work(), rec_.layer, row, nullptr);
    if (links_.redraw_board) links_.redraw_board();
    return true;
}

void silk_names_edit::add_glyph(std::u16string_view text) {
    if (text.empty() || !links_.core) return;
    const std::string gbk = WideToGbk(text);
    links_.core->_findChars_set(work(), rec_.layer, code_add_glyph, gbk.c_str());
}

void silk_names_edit::redraw() {
    if (rec_.count > 0 && links_.redraw_board) links_.redraw_board();
}

void silk_names_edit::finish() {
    if (!pending_) return;
    // Cleared first: whatever the steps below set off, they run once.
    pending_ = false;
    if (links_.core) links_.core->_findChars_set(work(), rec_.layer, code_finish, nullptr);
    // Emptied before the redraw, so the view is painted without the marks.
    if (links_.set_mark_lines) links_.set_mark_lines({});
    if (links_.redraw_board) links_.redraw_board();
    if (links_.clear_pictures) links_.clear_pictures();
}
