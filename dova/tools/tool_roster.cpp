#include "tools/tool_roster.h"

#include "tools/dova_doing_now.h"

namespace dova::tools {

namespace {

constexpr std::array<std::string_view, tool_count> class_names = {
    "dova_doing_select",          "dova_doing_addround2p",       "dova_doing_addround3p",
    "dova_doing_addroundww",      "dova_doing_addround_Gobang",  "dova_doing_Tetris",
    "dova_doing_addrect2p",       "dova_doing_recthome",         "dova_doing_addoblong2p",
    "dova_doing_addpolygon",      "dova_doing_addRoundLine",     "dova_doing_addRoundLinPs",
    "dova_doing_addRectLine",     "dova_doing_addarc3p",         "dova_doing_addarccenterangle",
    "dova_doing_addrect2pRound",  "dova_doing_measurepp",        "dova_doing_measurepp_addflg",
    "dova_doing_select_flg_rec",  "dova_doing_measureoo",        "dova_doing_select_byline",
    "dova_doing_ol_movevec",      "dova_doing_ol_moveline",      "dova_doing_ol_addvex",
    "dova_doing_ol_delvex",       "dova_doing_ol_linetoarc",     "dova_doing_move",
    "dova_doing_copy",            "dova_doing_rotate",           "dova_doing_mirror",
    "dova_doing_clip_paste",      "dova_doing_xy_paste",         "dova_doing_key_character",
    "dova_doing_IMG_PAD",         "dova_doing_addtext",
};

}  // namespace

std::string_view tool_class_name(tool_id id) { return class_names.at(static_cast<std::size_t>(id)); }

std::unique_ptr<dova_doing_now> make_tool(tool_id id, tool_manager& manager) {
    return std::make_unique<dova_doing_now>(manager, tool_class_name(id));
}

}  // namespace dova::tools
