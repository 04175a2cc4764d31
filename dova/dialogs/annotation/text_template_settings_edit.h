#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dialogs/annotation/text_template_set.h"

// The template settings dialog without a window: the own-text rows it
// shows, the template list's additions, deletions and text changes, and
// what its close keeps.
class text_template_settings_edit {
public:
    static constexpr std::size_t own_text_rows = 20;
    static constexpr std::size_t builtin_own_text_count = 14;
    static const std::array<std::u16string_view, builtin_own_text_count>& BuiltinOwnTexts();

    // save: writes the set; empty writes the set's own file.
    explicit text_template_settings_edit(TextTemplateSet& set, std::function<bool(const TextTemplateSet&)> save = {});

    TextTemplateSet& set() { return set_; }

    // The 20 rows of own texts: the set's first 20, or while it has none
    // the built-in ones; the rest empty.
    std::vector<std::u16string> OwnTextRows() const;

    // A new template at the end; its row.
    std::size_t AddTemplate(std::u16string name, std::u16string text);
    // Removes the template of the row; the row to select afterwards (the
    // same place, or the one before when the last went), -1 for none or
    // when the row was no template.
    int DeleteTemplate(int row);
    // The text becomes the row's template text (cut at its first zero unit);
    // false for a row that is no template.
    bool SaveTemplateText(int row, std::u16string_view text);
    // The row's template text, nothing for a row without one.
    const std::u16string* TemplateText(int row) const;

    // The close: the non-empty rows in order become the own texts, followed
    // by the own texts beyond the rows shown; then the line strings, the
    // flags, and the file is written. False when it could not be written.
    struct closing_values {
        std::vector<std::u16string> rows;
        std::u16string centre_line_length;
        std::u16string angle_line_length;
        std::u16string line_distance;
        bool polish_centre_line = false;
        bool auto_layers = false;
    };
    bool SaveAll(const closing_values& values);

private:
    TextTemplateSet& set_;
    std::function<bool(const TextTemplateSet&)> save_;
};
