#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The layer export dialog without its window: one output name and one check
// per layer, the row whose name is being typed, and the folder check of OK.

// What the layer export dialog is given and gives back.
struct layer_export_form {
    int32_t layer_count = 0;  // given
    // Filled on OK: the output folder, one choice per layer (and five spare,
    // non-zero writes the layer) and one file name per layer.
    std::u16string folder;
    std::vector<int32_t> choices;
    std::vector<std::u16string> names;
};

// The keys that move the rename from row to row, acted on when let go.
enum class rename_key { down, up };

class layer_export_edit {
public:
    // The layers' names, all unchecked, none in edit.
    explicit layer_export_edit(std::vector<std::u16string> names);

    int row_count() const { return static_cast<int>(names_.size()); }
    const std::vector<std::u16string>& names() const { return names_; }
    bool checked(int row) const;
    void set_checked(int row, bool on);
    void set_all(bool on);

    // The row whose name the editor shows, -1 when none.
    int edit_row() const { return edit_row_; }
    // The editor's text becomes the name of the row in edit; checks stay.
    void commit(std::u16string_view editor_text);
    // The selection moved to row (-1: none): the rename in progress is
    // committed first, then the row goes into edit.
    void select(int row, std::u16string_view editor_text);
    // The row a key let go in the editor selects: Down one row on, none past
    // the last; Up one row back, staying on the first.
    int row_after(rename_key key, int selected) const;

    // OK: the open rename is committed, then the folder is checked. False
    // (the form untouched) when the folder is not an existing folder; else
    // the form gets the folder whole, the checks and the names.
    bool confirm(std::u16string_view editor_text, std::u16string_view folder, layer_export_form& form);

private:
    bool valid(int row) const { return row >= 0 && row < row_count(); }

    std::vector<std::u16string> names_;
    std::vector<bool> checks_;
    int edit_row_ = -1;
};

// True when the text names an existing folder (a file, or nothing, is not).
bool IsExistingFolder(std::u16string_view folder);
