#include <array>
#include <utility>

#include "tools/tool_manager.h"

// The commands that make a tool current. The dispatcher calls
// activate_tool_for with every command id; commands with steps of their own
// around the activation are added by the code that owns those steps.
namespace dova::tools {

namespace {

struct command_tool {
    int32_t command_id;
    tool_id tool;
};

constexpr int32_t cmd_add_rectangle = 60013;
constexpr int32_t cmd_add_rectangle_line = 60024;
constexpr int32_t cmd_measure_oo = 60030;

constexpr std::array<command_tool, 30> command_tools = {{
    {1, tool_id::select},                    // dv_do_select
    {20030, tool_id::recthome},              // dv_do_view_zoom_sel_recthome
    {30014, tool_id::select_byline},         // dv_do_edit_select_byline
    {50002, tool_id::move},                  // dv_do_edit_move
    {50003, tool_id::copy},                  // dv_do_edit_copy
    {50004, tool_id::rotate},                // dv_do_edit_rotate
    {50005, tool_id::mirror},                // dv_do_edit_mirror
    {60001, tool_id::ol_movevec},            // dv_do_edit_move_vex
    {60002, tool_id::ol_moveline},           // dv_do_edit_move_line
    {60003, tool_id::ol_addvex},             // dv_do_edit_add_vex
    {60004, tool_id::ol_delvex},             // dv_do_edit_del_vex
    {60005, tool_id::ol_linetoarc},          // dv_do_edit_line_to_arc
    {60010, tool_id::addround2p},            // dv_do_add_round_2p
    {60011, tool_id::addroundww},            // dv_do_add_round_ww
    {60012, tool_id::addround3p},            // dv_do_add_round_3p
    {cmd_add_rectangle, tool_id::addrect2p}, // dv_do_add_rectangle
    {60014, tool_id::addoblong2p},           // dv_do_add_oblong
    {60015, tool_id::addRoundLine},          // dv_do_add_line_round
    {60016, tool_id::addRoundLinPs},         // dv_do_add_line_rounPs
    {60017, tool_id::addRectLine},           // dv_do_add_line_rect
    {60018, tool_id::addarc3p},              // dv_do_add_arc_3p
    {60019, tool_id::addarccenterangle},     // dv_do_add_arc_centerangle
    {60020, tool_id::addpolygon},            // dv_do_add_polygon
    {60021, tool_id::addrect2pRound},        // dv_do_add_roundrectangle
    {60023, tool_id::addtext},               // dv_do_add_text_dodo
    {cmd_add_rectangle_line, tool_id::addrect2p},  // dv_do_add_rectangleline
    {60029, tool_id::measurepp},             // dv_do_measure_pp
    {cmd_measure_oo, tool_id::measureoo},    // dv_do_measure_oo
    {60050, tool_id::IMG_PAD},               // dv_do_img_get_pads
    {62113, tool_id::key_character},         // dv_do_part_Key_a_character
}};

}  // namespace

bool tool_manager::activate_tool_for(int32_t command_id) {
    if (auto it = registered_.find(command_id); it != registered_.end()) {
        const tool_command& c = it->second;
        if (c.before && !c.before()) return true;
        MakeCurrent(c.id);
        if (c.after) c.after();
        return true;
    }
    for (const command_tool& row : command_tools) {
        if (row.command_id != command_id) continue;
        if (command_id == cmd_measure_oo) measure_segments.clear();
        MakeCurrent(row.tool);
        if (row.tool == tool_id::addrect2p) rect_outline_only = command_id == cmd_add_rectangle_line;
        return true;
    }
    return false;
}

void tool_manager::add_tool_command(int32_t command_id, tool_id id, std::function<bool()> before,
                                    std::function<void()> after) {
    registered_[command_id] = tool_command{id, std::move(before), std::move(after)};
}

}  // namespace dova::tools
