#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "services/ini_store.h"

class language_table;

// The kinds of Gerber layer DOVA recognises by file name: one row per kind,
// stored in "userfiles/lay_type.ini" with the full names in the language
// table. Texts are code page 936 bytes.
struct LayerTypeEntry {
    std::int32_t colour = 0;         // 0x00BBGGRR, key "COLOR"
    std::int32_t type_code = 0;      // Gerber layer-type code, key "TYPEID"
    std::string full_name;           // language table, key "FULL_NAME"
    std::string short_name;          // key "NAMESTRING"
    std::string alias_list;          // comma-separated patterns, key "NAMEMATCH"
    std::int32_t draw = 1;           // key "DRAW"
    std::int32_t second_colour = 0;  // simulation colour, key "COLORREF"
};

// Rows in file order (row n in section "LAYER_TYPE_STRING<n>"). The last
// row, board material, is neither recognised nor named by type code.
struct layer_type_table {
    std::vector<LayerTypeEntry> rows;
    int ShowLayerTypeName = 1;  // show the short name beside a layer's name
};

constexpr int layer_type_row_count = 11;
constexpr int board_material_type_code = 41;
constexpr int found_pads_type_code = 75;
constexpr int layer_type_colour_slots = 160;

// The built-in row n (1 to 11): every key's default.
LayerTypeEntry builtin_layer_type(int n);

// Rebuilds the table from the layer-type file and the language table; keys
// missing or empty in either are stored with the built-in values.
void LoadLayerTypeTable(layer_type_table& table, CIni& layer_type_ini, language_table& languages);

// "FR4" for board material, "PadFind" for found pads, else the short name
// of the first recognisable row with the code, else empty.
std::u16string LayerTypeDisplayName(const layer_type_table& table, int type_code);

// The rows' colours for the colour dialog's custom colours, in its order,
// duplicates kept; returns how many were filled (20 for a full table).
int CollectLayerTypeColours(const layer_type_table& table, std::array<std::int32_t, layer_type_colour_slots>& out);

// The program's layer-type file below the user-files folder, loaded at the
// first call that knows that folder and never again.
CIni& GetLayerTypeIni();
// The program's table, empty until LoadLayerTypeTable() runs at start-up.
layer_type_table& LayerTypeTable();
void LoadLayerTypeTable();
