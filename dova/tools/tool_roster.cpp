/*
 * Maps each tool id to its class name and builds the matching tool object. Both functions start
 * from the same tool_id: tool_class_name() uses its number as an index into a table, while
 * make_tool() switches on it. The two meet in the default case, where an id without a class of its
 * own becomes a plain base tool carrying the name from the table. There is no shared mutable
 * state, so the calls can come in any order.
 */
#include "tools/tool_roster.h"

#include "tools/arc_tools.h"
#include "tools/dova_doing_now.h"
#include "tools/game_tools.h"
#include "tools/image_pad_tool.h"
#include "tools/line_tools.h"
#include "tools/measure_tools.h"
#include "tools/move_tools.h"
#include "tools/outline_edit_tools.h"
#include "tools/select_tools.h"
#include "tools/text_tool.h"
#include "tools/two_point_tools.h"

namespace dova::tools {

namespace {

// The position is the key, so the entries must stay in the order of the tool_id enumerators:
// addrect2p has the value 6 and finds its name in the seventh entry. An id inserted in the middle
// of the enum needs its name inserted at the same place here, and tool_count raised with it. One
// name too few would still compile and leave an empty name at the end, while one too many is a
// compile error.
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

// at() checks the range, so a number cast to tool_id beyond the table throws std::out_of_range.
// The returned view points at a string literal and stays valid for the whole run.
std::string_view tool_class_name(tool_id id) { return class_names.at(static_cast<std::size_t>(id)); }

// Ownership passes to the caller through a base class pointer. The order of the cases has no
// effect, unlike the order of the name table.
std::unique_ptr<dova_doing_now> make_tool(tool_id id, tool_manager& manager) {
    switch (id) {
    case tool_id::select: return std::make_unique<dova_doing_select>(manager);
    case tool_id::measureoo: return std::make_unique<dova_doing_measureoo>(manager);
    case tool_id::key_character: return std::make_unique<dova_doing_key_character>(manager);
    case tool_id::move: return std::make_unique<dova_doing_move>(manager);
    case tool_id::copy: return std::make_unique<dova_doing_copy>(manager);
    case tool_id::rotate: return std::make_unique<dova_doing_rotate>(manager);
    case tool_id::mirror: return std::make_unique<dova_doing_mirror>(manager);
    case tool_id::clip_paste: return std::make_unique<dova_doing_clip_paste>(manager);
    case tool_id::xy_paste: return std::make_unique<dova_doing_xy_paste>(manager);
    case tool_id::measurepp: return std::make_unique<dova_doing_measurepp>(manager);
    case tool_id::select_byline: return std::make_unique<dova_doing_select_byline>(manager);
    case tool_id::addround2p: return std::make_unique<dova_doing_addround2p>(manager);
    case tool_id::addroundww: return std::make_unique<dova_doing_addroundww>(manager);
    case tool_id::addround3p: return std::make_unique<dova_doing_addround3p>(manager);
    case tool_id::addrect2p: return std::make_unique<dova_doing_addrect2p>(manager);
    case tool_id::recthome: return std::make_unique<dova_doing_recthome>(manager);
    case tool_id::addoblong2p: return std::make_unique<dova_doing_addoblong2p>(manager);
    case tool_id::addrect2pRound: return std::make_unique<dova_doing_addrect2pRound>(manager);
    case tool_id::addpolygon: return std::make_unique<dova_doing_addpolygon>(manager);
    case tool_id::addRoundLine: return std::make_unique<dova_doing_addRoundLine>(manager);
    case tool_id::addRoundLinPs: return std::make_unique<dova_doing_addRoundLinPs>(manager);
    case tool_id::addRectLine: return std::make_unique<dova_doing_addRectLine>(manager);
    case tool_id::addarc3p: return std::make_unique<dova_doing_addarc3p>(manager);
    case tool_id::addarccenterangle: return std::make_unique<dova_doing_addarccenterangle>(manager);
    case tool_id::addtext: return std::make_unique<dova_doing_addtext>(manager);
    case tool_id::ol_movevec: return std::make_unique<dova_doing_ol_movevec>(manager);
    case tool_id::ol_moveline: return std::make_unique<dova_doing_ol_moveline>(manager);
    case tool_id::ol_addvex: return std::make_unique<dova_doing_ol_addvex>(manager);
    case tool_id::ol_delvex: return std::make_unique<dova_doing_ol_delvex>(manager);
    case tool_id::ol_linetoarc: return std::make_unique<dova_doing_ol_linetoarc>(manager);
    case tool_id::IMG_PAD: return std::make_unique<dova_doing_IMG_PAD>(manager);
    case tool_id::addround_Gobang: return std::make_unique<dova_doing_addround_Gobang>(manager);
    case tool_id::Tetris: return std::make_unique<dova_doing_Tetris>(manager);
    // Reached by measurepp_addflg and select_flg_rec, and by a new enumerator until it gets a case
    // above. An id outside the table throws in tool_class_name() before a tool is built.
    default: return std::make_unique<dova_doing_now>(manager, tool_class_name(id));
    }
}

}  // namespace dova::tools
