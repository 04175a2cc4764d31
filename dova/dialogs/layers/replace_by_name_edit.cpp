/*
 * Keeps the state of choosing a stored object and placing it over the selection. FillLibraries()
 * builds the library rows, ChooseLibrary() lists the entries of one, and FilterNames() or
 * ChooseName() settles the row; a usable choice ends in ShowPreview(), which has boardcore fit the
 * object to the selection. Move(), Turn() and AutoTurn() change only the preview's position and
 * angle, and Ok() reads these back for the replacement. The entry lists hold the whole library
 * while the row lists hold what is shown, tied together by the ids.
 */
#include "dialogs/layers/replace_by_name_edit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "common/part_template_summary.h"
#include "fs/fs.h"
#include "services/gbk_text.h"

namespace {

namespace keys = replace_by_name_keys;
namespace codes = replace_by_name_codes;

// The most entries a list of boardcore is taken with; a larger count is no
// list boardcore made.
constexpr int64_t most_entries = std::numeric_limits<int32_t>::max();

std::u16string u16(const char* gbk) { return gbk ? GbkToWide(gbk) : std::u16string(); }

}  // namespace

// The row for the board's named objects leads the list when the filter is empty or starts with an
// underscore: "_ab" keeps it, "ab" drops it.
std::vector<std::u16string> LibraryRows(const std::vector<std::u16string>& libraries, std::u16string_view filter) {
    std::vector<std::u16string> rows;
    if (filter.empty() || filter.front() == u'_') rows.emplace_back(named_objects_row);
    const std::vector<std::u16string> matching = NamesMatchingFilter(libraries, filter);
    rows.insert(rows.end(), matching.begin(), matching.end());
    return rows;
}

// Reads the number at the start of the text and ignores the rest: " 2.5mm" gives 2.5, "-.5" gives
// -0.5 and "abc" gives 0. A step of 0 makes the buttons do nothing.
double StepNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        // A plus is skipped but not copied, because std::from_chars accepts only a minus in front.
        if (text[i] == u'-') number += '-';
        ++i;
    }
    // Advances the shared i and appends to number; the returned count lets a lone "-" or "." be
    // told from a number.
    auto digits = [&] {
        std::size_t n = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++n) number += static_cast<char>(text[i]);
        return n;
    };
    std::size_t count = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        count += digits();
    }
    if (count == 0) return 0.0;
    // An exponent counts only with a digit after it.
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // "2e1" gives 20, while "2e" and "2e+" give 2. The outer test makes text[j] readable here.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (text[j] == u'-' || text[j] == u'+') exponent += static_cast<char>(text[j++]);
        if (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            number += exponent;
            i = j;
            digits();
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large for a double, such as "1e999", also counts as 0.
    if (error != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

replace_by_name_edit::replace_by_name_edit(replace_by_name_links links) : links_(std::move(links)) {}

// Covers the exits that ran neither Ok() nor Cancel(); both clear previewing_, so nothing is
// repainted twice.
replace_by_name_edit::~replace_by_name_edit() {
    if (!previewing_) return;
    clear_preview();
    if (links_.repaint) links_.repaint();
}

void* replace_by_name_edit::work() const { return links_.work ? links_.work() : nullptr; }

// Move() divides by this factor, so a missing, zero, negative or non-finite one is replaced by
// 25.4.
double replace_by_name_edit::unit_factor() const {
    const double f = links_.unit_factor ? links_.unit_factor() : 25.4;
    return f > 0.0 && std::isfinite(f) ? f : 25.4;
}

void replace_by_name_edit::OnInit() {
    if (links_.settings) {
        move_step_text = GbkToWide(links_.settings->GetString(keys::section, keys::move_step, keys::move_step_default));
        turn_step_text = GbkToWide(links_.settings->GetString(keys::section, keys::turn_step, keys::turn_step_default));
    } else {
        move_step_text = GbkToWide(keys::move_step_default);
        turn_step_text = GbkToWide(keys::turn_step_default);
    }
    FillLibraries(library_filter);
}

std::u16string replace_by_name_edit::StoredLibraryFilter() const {
    if (!links_.settings) return {};
    const std::optional<std::string> v = links_.settings->Lookup(keys::section, keys::library_filter);
    return v ? GbkToWide(*v) : std::u16string();
}

void replace_by_name_edit::FillLibraries(std::u16string_view filter) {
    library_filter = std::u16string(filter);
    std::vector<std::u16string> offered;
    if (links_.libraries) {
        links_.libraries->Reset();
        links_.libraries->ListShapeLibraries();
        // Only names whose file stays in the libraries' folder.
        for (const std::u16string& name : links_.libraries->names())
            if (links_.libraries->LibraryPath(name)) offered.push_back(name);
    }
    library_rows_ = LibraryRows(offered, filter);
    // Drops the fit of the earlier object, so it can't linger if the new list yields no preview.
    fit_angle_ = 0.0;
    fit_pos_ = {};
    ChooseLibrary(library_rows_.empty() ? -1 : 0);
}

// Compares the row's text, not its index, because a filter can leave the named-objects row out and
// put a shape library at row 0.
bool replace_by_name_edit::named_library() const {
    return library_row_ >= 0 && library_row_ < static_cast<int>(library_rows_.size()) &&
           library_rows_[static_cast<std::size_t>(library_row_)] == named_objects_row;
}

// An invalid row sets library_row_ to -1 and leaves the names listed; chosen_id() then answers -1,
// so none of them can be previewed or placed.
void replace_by_name_edit::ChooseLibrary(int row) {
    library_row_ = row >= 0 && row < static_cast<int>(library_rows_.size()) ? row : -1;
    if (library_row_ < 0) return;
    entry_texts_.clear();
    entry_ids_.clear();
    if (named_library())
        list_named_objects();
    else
        list_shape_library(library_rows_[static_cast<std::size_t>(library_row_)]);
    show_names(entry_texts_, entry_ids_);
    ShowPreview();
}

// boardcore returns the count and points out at an array of names. The index in that array is the
// id that the later fit and replace calls pass back.
void replace_by_name_edit::list_named_objects() {
    if (!links_.core || !links_.core->_select_Named) return;
    void* out = nullptr;
    const int64_t n = links_.core->_select_Named(work(), codes::list, 0, 0, 0, nullptr, &out);
    const auto* names = static_cast<const char* const*>(out);
    if (!names || n < 1 || n > most_entries) return;
    for (int64_t i = 0; i < n; ++i) {
        entry_texts_.push_back(u16(names[i]));
        entry_ids_.push_back(static_cast<int>(i));
    }
}

// The name is resolved to a path again, and one that LibraryPath() refuses lists nothing.
// boardcore takes the path as code page 936 bytes.
void replace_by_name_edit::list_shape_library(const std::u16string& name) {
    if (!links_.core || !links_.core->_select_Named_Part || !links_.libraries) return;
    const std::optional<std::filesystem::path> path = links_.libraries->LibraryPath(name);
    if (!path) return;
    const std::string file = dova::platform::gbk_from_path(*path);
    void* out = nullptr;
    const int64_t n =
        links_.core->_select_Named_Part(work(), codes::list, 0, 0, 0, 0, 0, &out, file.c_str(), nullptr, nullptr, nullptr);
    const auto* records = static_cast<const PartTemplateSummary*>(out);
    if (!records || n < 1 || n > most_entries) return;
    const double f = unit_factor();
    for (int64_t i = 0; i < n; ++i) {
        char size[96];
        // Sizes are shown in the display unit: with a factor of 25.4, a 0.1 by 0.05 shape reads
        // "[2.540,1.270]". snprintf cuts off an extreme value instead of overrunning the buffer.
        std::snprintf(size, sizeof size, "  [%.3f,%.3f]", records[i].width * f, records[i].height * f);
        entry_texts_.push_back(u16(records[i].name) + GbkToWide(size));
        entry_ids_.push_back(static_cast<int>(i));
    }
}

void replace_by_name_edit::show_names(const std::vector<std::u16string>& texts, const std::vector<int>& ids) {
    name_rows_ = texts;
    row_ids_ = ids;
    name_row_ = name_rows_.empty() ? -1 : 0;
}

// Each filter searches the whole library, so shortening the text widens the list again. With
// entries A1, B1 and B2, the filter "B" leaves rows B1 and B2 with ids 1 and 2: row 0 then means
// id 1.
void replace_by_name_edit::FilterNames(std::u16string_view filter) {
    if (filter.empty()) return;
    std::vector<std::u16string> texts;
    std::vector<int> ids;
    for (std::size_t i = 0; i < entry_texts_.size() && i < entry_ids_.size(); ++i)
        if (StartsWithFolded(entry_texts_[i], filter)) {
            texts.push_back(entry_texts_[i]);
            ids.push_back(entry_ids_[i]);
        }
    show_names(texts, ids);
    ShowPreview();
}

void replace_by_name_edit::ChooseName(int row) {
    name_row_ = row >= 0 && row < static_cast<int>(name_rows_.size()) ? row : -1;
    ShowPreview();
}

// Translates the shown row to boardcore's id; -1 stands for no usable choice and stops both
// preview and replacement.
int replace_by_name_edit::chosen_id() const {
    if (library_row_ < 0 || name_row_ < 0 || name_row_ >= static_cast<int>(row_ids_.size())) return -1;
    const int id = row_ids_[static_cast<std::size_t>(name_row_)];
    return id >= 0 ? id : -1;
}

void replace_by_name_edit::ShowPreview() {
    const int id = chosen_id();
    if (id < 0 || !links_.core) return;
    // x, y of the selection's centre, the object's angle, the selection's.
    // boardcore measures the centre on the selection's traces only and
    // leaves it as given when the selection has none (a flashed pad): the
    // centre of the selection's box is given, or the object would be shown
    // and placed at the origin.
    double fit[4] = {};
    double box[4] = {};
    if (links_.core->_EDIT_sellecGetRect && links_.core->_EDIT_sellecGetRect(work(), box)) {
        // The box holds two opposite corners: 1, 2, 5, 4 gives the centre 3, 3.
        fit[0] = (box[0] + box[2]) / 2;
        fit[1] = (box[1] + box[3]) / 2;
    }
    void* out = nullptr;
    int64_t n = 0;
    if (named_library()) {
        if (!links_.core->_select_Named) return;
        n = links_.core->_select_Named(work(), codes::fit, id, 0, 0, fit, &out);
    } else {
        if (!links_.core->_select_Named_Part) return;
        n = links_.core->_select_Named_Part(work(), codes::fit, id, 0, 0, 0, 0, nullptr, nullptr, nullptr, fit, &out);
    }
    const auto* entries = static_cast<const TmpEditEntry*>(out);
    if (n < 1 || n > most_entries || !entries) return;
    // The turn that brings the object to the selection's angle: an object at 30 and a selection at
    // 90 give 60. It is only remembered for AutoTurn(); the preview starts unturned.
    fit_angle_ = fit[3] - fit[2];
    fit_pos_ = {fit[0], fit[1]};
    if (links_.preview) {
        // Copied deep: boardcore's buffer is overwritten by its next call
        // of the export while the preview still draws.
        links_.preview->Load(entries, static_cast<int32_t>(n));
        // Moves and turns made for the previously shown object are dropped here.
        links_.preview->position = fit_pos_;
        links_.preview->angle = 0.0;
        previewing_ = true;
    }
    if (links_.repaint) links_.repaint();
}

geo_point replace_by_name_edit::preview_position() const { return links_.preview ? links_.preview->position : fit_pos_; }

double replace_by_name_edit::preview_angle() const { return links_.preview ? links_.preview->angle : 0.0; }

// The step is typed in the display unit and divided back to board units: "2.54" with a factor of
// 25.4 moves by 0.1. The text is read at each press, so an edited step counts at once.
void replace_by_name_edit::Move(int dx, int dy) {
    if (!links_.preview) return;
    const double step = StepNumber(move_step_text) / unit_factor();
    links_.preview->position.x += dx * step;
    links_.preview->position.y += dy * step;
    if (links_.repaint) links_.repaint();
}

// Turns add up without wrapping: four steps of 90 leave the angle at 360.
void replace_by_name_edit::Turn() {
    if (!links_.preview) return;
    links_.preview->angle += StepNumber(turn_step_text);
    if (links_.repaint) links_.repaint();
}

// Sets position and angle outright, so pressing it twice changes nothing more and earlier moves by
// hand are undone.
void replace_by_name_edit::AutoTurn() {
    if (!links_.preview) return;
    links_.preview->position = fit_pos_;
    links_.preview->angle = fit_angle_;
    if (links_.repaint) links_.repaint();
}

// The steps are saved even when no object is chosen; the library filter is saved only after a
// replacement.
bool replace_by_name_edit::Ok() {
    if (links_.settings) {
        ini_batch batch(*links_.settings);
        links_.settings->WriteString(keys::section, keys::move_step, WideToGbk(move_step_text));
        links_.settings->WriteString(keys::section, keys::turn_step, WideToGbk(turn_step_text));
    }
    const int id = chosen_id();
    const bool replacing = id >= 0 && links_.core;
    if (replacing) {
        // Position and angle must be read before end(), which resets both in the preview.
        const geo_point at = preview_position();
        double position[2] = {at.x, at.y};
        double angle = preview_angle();
        if (named_library()) {
            // In this call the last argument, which receives a list in the other modes, carries
            // the address of the angle.
            if (links_.core->_select_Named)
                links_.core->_select_Named(work(), codes::replace_named, id, 0, 0, position,
                                           reinterpret_cast<void**>(&angle));
        } else if (links_.core->_select_Named_Part) {
            links_.core->_select_Named_Part(work(), codes::replace_part, id, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                            position, &angle);
        }
    }
    end();
    if (replacing && links_.settings)
        links_.settings->WriteString(keys::section, keys::library_filter, WideToGbk(library_filter));
    return replacing;
}

void replace_by_name_edit::Cancel() { end(); }

void replace_by_name_edit::clear_preview() {
    if (links_.preview) {
        links_.preview->Clear();
        links_.preview->position = {};
        links_.preview->angle = 0.0;
    }
    previewing_ = false;
}

// The preview is cleared first, so the redraw that follows shows the board without it.
void replace_by_name_edit::end() {
    clear_preview();
    if (links_.update_undo_redo) links_.update_undo_redo();
    if (links_.redraw_board) links_.redraw_board();
}
