/*
 * Keeps the export dialog's names and checks in two vectors of equal length, indexed by row. The
 * editor's text reaches the names through commit, which a row change and OK both run first, so a
 * rename still being typed lands on its own row.
 */
#include "dialogs/layers/layer_export_edit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

layer_export_edit::layer_export_edit(std::vector<std::u16string> names)
    : names_(std::move(names)), checks_(names_.size(), false) {}

bool layer_export_edit::checked(int row) const { return valid(row) && checks_[static_cast<std::size_t>(row)]; }

void layer_export_edit::set_checked(int row, bool on) {
    if (valid(row)) checks_[static_cast<std::size_t>(row)] = on;
}

void layer_export_edit::set_all(bool on) { std::fill(checks_.begin(), checks_.end(), on); }

void layer_export_edit::commit(std::u16string_view editor_text) {
    if (valid(edit_row_)) names_[static_cast<std::size_t>(edit_row_)] = std::u16string(editor_text);
}

void layer_export_edit::select(int row, std::u16string_view editor_text) {
    commit(editor_text);
    edit_row_ = valid(row) ? row : -1;
}

int layer_export_edit::row_after(rename_key key, int selected) const {
    if (!valid(selected)) return -1;
    if (key == rename_key::up) return selected > 0 ? selected - 1 : selected;
    return selected + 1 < row_count() ? selected + 1 : -1;
}

bool layer_export_edit::confirm(std::u16string_view editor_text, std::u16string_view folder,
                                layer_export_form& form) {
    commit(editor_text);
    if (!IsExistingFolder(folder)) return false;
    form.folder = std::u16string(folder);
    // Grows choices but never shrinks it: with 3 names and 8 entries, the first 3 are written
    // below and the other 5 keep their values.
    if (form.choices.size() < names_.size()) form.choices.resize(names_.size(), 0);
    for (std::size_t i = 0; i < names_.size(); ++i) form.choices[i] = checks_[i] ? 1 : 0;
    form.names = names_;
    return true;
}

bool IsExistingFolder(std::u16string_view folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    // The error_code overload answers false when the lookup fails, instead of throwing.
    return std::filesystem::is_directory(std::filesystem::path(std::u16string(folder)), ec);
}
