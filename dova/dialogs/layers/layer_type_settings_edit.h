#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/layers/layer_type_table.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

// The values and steps of the layer-type recognition settings, over the
// program's table, which they change in place. Texts are code page 936.

// One list row: short name, " (", full name, "): " and the alias list.
std::string LayerTypeRowText(const LayerTypeEntry& row);

// The alias list as the pattern box shows it: one pattern per line, each
// line ended by a line break (an empty pattern gives an empty line; a ','
// at the very end starts no further pattern).
std::string AliasListToLines(std::string_view alias_list);
// The pattern box back to an alias list: a line ends at a LF, a CR ends
// its line's text; non-empty lines each followed by ','.
std::string LinesToAliasList(std::string_view text);

class layer_type_settings_edit {
public:
    explicit layer_type_settings_edit(layer_type_table& table) : table_(table) {}

    int row_count() const { return static_cast<int>(table_.rows.size()); }
    bool has_row(int row) const { return row >= 0 && row < row_count(); }
    const LayerTypeEntry& row(int r) const { return table_.rows.at(static_cast<std::size_t>(r)); }

    // Stores the short name and the pattern box's text into the row; the
    // board-material row keeps its list. A row that does not exist: nothing.
    void SaveRow(int row, std::string short_name, std::string_view pattern_text);
    // A picked colour, at once.
    void SetColour(int row, bool second, int32_t colour);

    // Writes every row ("NAMESTRING", "NAMEMATCH", "COLOR", "DRAW",
    // "COLORREF" in section "LAYER_TYPE_STRING<n>") and "AUTOMATCH" in one
    // write, each row's draw flag taken from draws first; asks the language
    // table for each full name, which adds the ones it lacks. False when the
    // file could not be written (the table keeps the values).
    bool Save(CIni& ini, const std::vector<bool>& draws, bool automatch, const text_lookup& lookup);

private:
    layer_type_table& table_;
};

// The stored switch of section "LAYER_TYPE_STRINGALL" as a check box shows
// it, read without storing anything (0 when missing or not a number).
bool LayerTypeSwitch(const CIni& ini, std::string_view key);
