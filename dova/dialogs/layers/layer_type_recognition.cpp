#include "dialogs/layers/layer_type_recognition.h"

#include "dialogs/layers/layer_type_table.h"
#include "dialogs/layers/wildcard_match.h"
#include "services/gbk_text.h"

namespace {

// The score at which a row wins without the rows after it being tried.
constexpr int full_match_score = 3;

}  // namespace

file_name_parts SplitNameAndExtension(std::u16string_view path) {
    std::size_t cut = path.rfind(u'/');
    if (cut == std::u16string_view::npos) cut = path.rfind(u'\\');
    const std::u16string_view file = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
    const std::size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos) return {std::u16string(file), std::u16string(file)};
    return {std::u16string(file.substr(0, dot)), std::u16string(file.substr(dot + 1))};
}

int32_t RecognizeLayerType(const layer_type_table& table, std::string_view name, int32_t* colour,
                           int32_t* draw_flag) {
    // A name without extension is matched as "name.name": an alias naming
    // the whole of it then matches either part.
    const file_name_parts parts = SplitNameAndExtension(GbkToWide(name));
    const std::string match_text = WideToGbk(parts.name) + "." + WideToGbk(parts.extension);
    // Equal scores go to the longer alias ("SOLDERMASK_TOP" over "TOP"),
    // then to the row tried first.
    alias_match best;
    int32_t result = 0;
    for (std::size_t i = table.rows.size(); i-- > 1;) {
        const LayerTypeEntry& row = table.rows[i - 1];
        const alias_match m = BestAliasMatch(match_text, row);
        const int score = m.score;
        if (score < best.score || (score == best.score && m.length <= best.length)) continue;
        best = m;
        result = row.type_code;
        if (colour) *colour = row.colour;
        if (draw_flag) *draw_flag = row.draw;
        if (score >= full_match_score) break;
    }
    return result;
}

int32_t RecognizeLayerType(std::string_view name, int32_t* colour, int32_t* draw_flag) {
    return RecognizeLayerType(LayerTypeTable(), name, colour, draw_flag);
}
