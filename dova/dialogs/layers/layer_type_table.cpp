#include "dialogs/layers/layer_type_table.h"

#include <string_view>

#include "services/gbk_text.h"
#include "services/language_table.h"
#include "services/settings_files.h"

namespace {

struct builtin_row {
    std::int32_t colour;
    std::int32_t type_code;
    std::u16string_view full_name;
    std::string_view short_name;
    std::string_view alias_list;
    std::int32_t second_colour;
};

// Every short name is its row's first alias; it shows beside each layer of
// the kind. The longer aliases are the layer names CAD tools write into
// file names (KiCad, Allegro, Altium, EasyEDA).
constexpr std::array<builtin_row, layer_type_row_count> builtin_rows{{
    {0xFF0080, 15, u"正面丝印层", "GTO", "GTO,TO,CK,SILK-TOP,SST001026,SILKTOP,TSS,F_SILKS,F_SILKSCREEN,SILK_SCREEN_TOP,SILKSCREEN_TOP,LEGEND_TOP,TOPSILKSCREENLAYER,TOPSILKLAYER", 0xFFFFFF},
    {0x800080, 25, u"反面丝印层", "GBO", "GBO,BO,SK,SILK-BOTTOM,SST004029,SILKBOT,BSS,B_SILKS,B_SILKSCREEN,SILK_SCREEN_BOTTOM,SILKSCREEN_BOTTOM,SILKSCREEN_BOT,LEGEND_BOT,LEGEND_BOTTOM,BOTTOMSILKSCREENLAYER,BOTTOMSILKLAYER", 0xFFFFFF},
    {0x00FF00, 14, u"正面贴片层", "GTP", "GTP,TP,SMD001023,PASTE-TOP,F_PASTE,PASTE_TOP,PASTEMASK_TOP,SOLDERPASTE_TOP,TOPPASTEMASKLAYER", 0x01BFDA},
    {0x000080, 24, u"反面贴片层", "GBP", "GBP,BP,SMD004022,PASTE-BOT,B_PASTE,PASTE_BOT,PASTE_BOTTOM,PASTEMASK_BOTTOM,SOLDERPASTE_BOTTOM,BOTTOMPASTEMASKLAYER", 0x01BFDA},
    {0xA00000, 12, u"正面阻焊层", "GTS", "GTS,TS,CM,SM001021,SOLDER_TOP,SOLDTOP,F_MASK,SOLDER_MASK_TOP,SOLDERMASK_TOP,TOPSOLDERMASKLAYER", 0x08869A},
    {0xC08000, 22, u"反面阻焊层", "GBS", "GBS,BS,SM,SOLDER-BOT,SOLDBOT,B_MASK,SOLDER_MASK_BOTTOM,SOLDERMASK_BOTTOM,SOLDERMASK_BOT,BOTTOMSOLDERMASKLAYER", 0x08869A},
    {0xFF80FF, 50, u"钻孔层", "DRL", "DRL,TXT,GD1,DRILL,NPTH,NCDRILL,DRILLLAYER", 0x0A0A0A},
    {0x67E01F, 60, u"外框层", "GKO", "GKO,KO,KK,GM1,DD001021,ROUT,OUTLINE,EDGE_CUTS,BOARD_SHAPE,PROFILE,BOARDOUTLINELAYER,BOARDOUTLINE", 0x67E01F},
    {0x80FF00, 11, u"正面线路层", "GTL", "GTL,TL,CS,TOP,F_CU,COPPER_SIGNAL_TOP,TOPLAYER", 0x187E1D},
    {0xC08080, 21, u"反面线路层", "GBL", "GBL,BL,SS,BOT,BOTTOM,B_CU,COPPER_SIGNAL_BOT,COPPER_SIGNAL_BOTTOM,BOTTOMLAYER", 0x187E1D},
    {0x0B6603, board_material_type_code, u"FR4", "FR4", "", 0x0B6603},
}};

// Rows that recognition and display names look at: all but board material.
constexpr std::size_t recognised_rows = layer_type_row_count - 1;

std::string section_name(int n) { return "LAYER_TYPE_STRING" + std::to_string(n); }

// A built-in row with the full name given (code page 936).
LayerTypeEntry builtin_entry(const builtin_row& b, std::string full_name) {
    LayerTypeEntry row;
    row.colour = b.colour;
    row.type_code = b.type_code;
    row.full_name = std::move(full_name);
    row.short_name = std::string(b.short_name);
    row.alias_list = std::string(b.alias_list);
    row.draw = 1;
    row.second_colour = b.second_colour;
    return row;
}

const builtin_row& builtin_row_of(int n) { return builtin_rows.at(static_cast<std::size_t>(n - 1)); }

}  // namespace

LayerTypeEntry builtin_layer_type(int n) {
    const builtin_row& b = builtin_row_of(n);
    return builtin_entry(b, WideToGbk(b.full_name));
}

void LoadLayerTypeTable(layer_type_table& table, CIni& ini, language_table& languages) {
    table.rows.clear();
    ini_batch batch(ini);  // missing keys are stored in one write
    for (int n = 1; n <= layer_type_row_count; ++n) {
        // The built-in name goes to code page 936 only when the language
        // file has none: the conversion's first use loads the system's
        // converter modules, which a start whose language file names every
        // row never needs.
        const builtin_row& b = builtin_row_of(n);
        const std::string section = section_name(n);
        const std::u16string wide_section = GbkToWide(section);
        LayerTypeEntry row = builtin_entry(b, WideToGbk(languages.GetString(wide_section, u"FULL_NAME", b.full_name)));
        row.short_name = ini.GetString(section, "NAMESTRING", row.short_name);
        row.alias_list = ini.GetString(section, "NAMEMATCH", row.alias_list);
        row.colour = ini.GetInt(section, "COLOR", row.colour);
        row.second_colour = ini.GetInt(section, "COLORREF", row.second_colour);
        row.draw = ini.GetInt(section, "DRAW", row.draw);
        row.type_code = ini.GetInt(section, "TYPEID", row.type_code);
        table.rows.push_back(std::move(row));
    }
    table.ShowLayerTypeName = ini.GetInt("LAYER_TYPE_STRINGALL", "SHOWTYPENAME", 1);
}

std::u16string LayerTypeDisplayName(const layer_type_table& table, int type_code) {
    if (type_code == board_material_type_code) return u"FR4";
    if (type_code == found_pads_type_code) return u"PadFind";
    const std::size_t count = std::min(table.rows.size(), recognised_rows);
    for (std::size_t i = 0; i < count; ++i)
        if (table.rows[i].type_code == type_code) return GbkToWide(table.rows[i].short_name);
    return {};
}

int CollectLayerTypeColours(const layer_type_table& table, std::array<std::int32_t, layer_type_colour_slots>& out) {
    // Row numbers from 1. Row 1 gives no colour.
    constexpr std::array<int, 6> even_group{2, 4, 6, 8, 9, 10};
    constexpr std::array<int, 4> odd_group{3, 5, 7, 11};
    int filled = 0;
    const auto add = [&](int n, bool second) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (i >= table.rows.size()) return;
        out[static_cast<std::size_t>(filled++)] = second ? table.rows[i].second_colour : table.rows[i].colour;
    };
    for (int n : even_group) add(n, false);
    for (int n : even_group) add(n, true);
    for (int n : odd_group) add(n, false);
    for (int n : odd_group) add(n, true);
    return filled;
}

CIni& GetLayerTypeIni() {
    static CIni ini;
    static bool loaded = false;
    const std::filesystem::path& user_files = process_settings_files().folders().user_files;
    if (!loaded && !user_files.empty()) {
        loaded = true;
        // The settings file makes the folder too; whichever saves first.
        ini.SetMakeFolderOnSave(true);
        ini.Load(user_files / "userfiles" / "lay_type.ini");
    }
    return ini;
}

layer_type_table& LayerTypeTable() {
    static layer_type_table table;
    return table;
}

void LoadLayerTypeTable() { LoadLayerTypeTable(LayerTypeTable(), GetLayerTypeIni(), GetLanguageTable()); }
