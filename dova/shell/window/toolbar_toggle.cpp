/*
 * Advances a button's state, reports it to the unit hook, mirrors it into both toolbars and picks
 * the command to run.
 */
#include "shell/window/toolbar_toggle.h"

#include "tools/tool_manager.h"

namespace {
constexpr auto left_bar = dova::tools::toolbar_side::left;
constexpr auto top_bar = dova::tools::toolbar_side::top;
}  // namespace

int32_t ApplyToolbarToggleRules(dova_instance_item& button, dova::tools::tool_host& host,
                                const unit_record_hook& unit) {
    bool changed = false;
    if (button.three_state) {
        button.state = button.state + 1 > 2 ? 0 : button.state + 1;
        changed = true;
    } else if (button.two_state()) {
        button.state = button.state + 1 > 1 ? 0 : button.state + 1;
        changed = true;
    } else {
        button.state = 0;
    }
    // Matched by address, so a copy of the unit record would not reach store.
    if (unit.record == &button && unit.store) unit.store(button.state);

    const int32_t id = button.command_id;
    // Unchecking both toolbars first leaves only state 1 needing another call.
    host.CheckToolbarButton(left_bar, id, false);
    host.CheckToolbarButton(top_bar, id, false);
    if (!changed) return id;

    if (button.group == 1) dova::tools::ReleaseGroupButtons(host, &button);
    if (button.state == 1) {
        host.CheckToolbarButton(left_bar, id, true);
        host.CheckToolbarButton(top_bar, id, true);
    }
    // A group-1 button going from 1 to 0 returns 1, the select command; a group-2 button still
    // returns its own id.
    return button.group == 2 || button.state != 0 ? id : select_command;
}
