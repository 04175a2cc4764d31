#pragma once

#include <cstdint>
#include <functional>

#include "services/definition_files.h"
#include "tools/tool_host.h"

// The unit button record changes the display unit when its state changes;
// store takes the new state (0 inch, 1 mil, 2 mm) and saves the settings.
struct unit_record_hook {
    const dova_instance_item* record = nullptr;
    std::function<void(int32_t state)> store;
};

// How a command's linked button changes and which command then runs: a
// three-state button cycles 0, 1, 2, a two-state one 0, 1, any other goes
// back to 0. A changed button of group 1 releases the other pressed group-1
// buttons; state 1 shows checked in both toolbars, 0 and 2 unchecked. The
// command is the button's own, except that a changed button released back
// to 0 runs the select command (1) unless it is of group 2.
int32_t ApplyToolbarToggleRules(dova_instance_item& button, dova::tools::tool_host& host,
                                const unit_record_hook& unit = {});

inline constexpr int32_t select_command = 1;
