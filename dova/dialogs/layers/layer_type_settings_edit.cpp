/*
 * Converts alias lists to and from the pattern box's lines, changes rows of the table in place,
 * and writes the table to the settings file. SaveRow and SetColour touch memory only; Save then
 * stores all rows together. Sections are numbered from 1 while rows count from 0.
 */
#include "dialogs/layers/layer_type_settings_edit.h"

#include <cstdlib>
#include <optional>

#include "services/gbk_text.h"

namespace {

constexpr char switches_section[] = "LAYER_TYPE_STRINGALL";

// Row 0 is stored in "LAYER_TYPE_STRING1", the numbering LoadLayerTypeTable reads back.
std::string section_of(int row) { return "LAYER_TYPE_STRING" + std::to_string(row + 1); }

}  // namespace

std::string LayerTypeRowText(const LayerTypeEntry& row) {
    return row.short_name + " (" + row.full_name + "): " + row.alias_list;
}

std::string AliasListToLines(std::string_view alias_list) {
    std::string out;
    // "GTO,TO," gives "GTO\nTO\n": removing the last comma empties the view and ends the loop. A
    // list without a final comma leaves through the break instead.
    while (!alias_list.empty()) {
        const std::size_t comma = alias_list.find(',');
        out += alias_list.substr(0, comma);
        out += '\n';
        if (comma == std::string_view::npos) break;
        alias_list.remove_prefix(comma + 1);
    }
    return out;
}

std::string LinesToAliasList(std::string_view text) {
    std::string out;
    while (true) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        line = line.substr(0, line.find('\r'));
        // Dropping blank lines keeps empty patterns out of the list: "GTO\r\n\r\nTO" becomes
        // "GTO,TO,". Empty text gives an empty list.
        if (!line.empty()) {
            out += line;
            out += ',';
        }
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return out;
}

void layer_type_settings_edit::SaveRow(int r, std::string short_name, std::string_view pattern_text) {
    if (!has_row(r)) return;
    LayerTypeEntry& entry = table_.rows[static_cast<std::size_t>(r)];
    entry.short_name = std::move(short_name);
    if (entry.type_code != board_material_type_code) entry.alias_list = LinesToAliasList(pattern_text);
}

void layer_type_settings_edit::SetColour(int r, bool second, int32_t colour) {
    if (!has_row(r)) return;
    LayerTypeEntry& entry = table_.rows[static_cast<std::size_t>(r)];
    (second ? entry.second_colour : entry.colour) = colour;
}

bool layer_type_settings_edit::Save(CIni& ini, const std::vector<bool>& draws, bool automatch,
                                    const text_lookup& lookup) {
    // Everything goes into one write: the save below, made while the batch
    // holds the writes back, leaves the batch nothing to save.
    ini_batch batch(ini);
    for (int r = 0; r < row_count(); ++r) {
        LayerTypeEntry& entry = table_.rows[static_cast<std::size_t>(r)];
        // A row beyond the end of draws keeps the flag it has.
        if (static_cast<std::size_t>(r) < draws.size()) entry.draw = draws[static_cast<std::size_t>(r)] ? 1 : 0;
        const std::string section = section_of(r);
        LookupText(lookup, GbkToWide(section), u"FULL_NAME", GbkToWide(entry.full_name));
        ini.WriteString(section, "NAMESTRING", entry.short_name);
        ini.WriteString(section, "NAMEMATCH", entry.alias_list);
        ini.WriteInt(section, "COLOR", entry.colour);
        ini.WriteInt(section, "DRAW", entry.draw);
        // The type code is not among the keys written, so an edit here cannot change a row's kind.
        ini.WriteInt(section, "COLORREF", entry.second_colour);
    }
    ini.WriteInt(switches_section, "AUTOMATCH", automatch ? 1 : 0);
    return ini.Save();
}

bool LayerTypeSwitch(const CIni& ini, std::string_view key) {
    const std::optional<std::string> v = ini.Lookup(switches_section, key);
    // atoi reads leading digits and gives 0 for other text, so "1" is on while "0" and "yes" are
    // off.
    return v && std::atoi(v->c_str()) != 0;
}
