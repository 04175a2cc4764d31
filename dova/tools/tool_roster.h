#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

// The interaction tools, one singleton each, in the order the manager builds
// and holds them.
namespace dova::tools {

enum class tool_id : std::size_t {
    select, addround2p, addround3p, addroundww, addround_Gobang, Tetris, addrect2p, recthome,
    addoblong2p, addpolygon, addRoundLine, addRoundLinPs, addRectLine, addarc3p, addarccenterangle,
    addrect2pRound, measurepp, measurepp_addflg, select_flg_rec, measureoo, select_byline, ol_movevec,
    ol_moveline, ol_addvex, ol_delvex, ol_linetoarc, move, copy, rotate, mirror, clip_paste, xy_paste,
    key_character, IMG_PAD, addtext,
};

inline constexpr std::size_t tool_count = 35;

// The class name of each tool, "dova_doing_" and its name.
std::string_view tool_class_name(tool_id id);

class dova_doing_now;
class tool_manager;

// Builds one tool: its own class, or, for a tool whose class is not written
// yet, a base tool under its class name.
std::unique_ptr<dova_doing_now> make_tool(tool_id id, tool_manager& manager);

}  // namespace dova::tools
