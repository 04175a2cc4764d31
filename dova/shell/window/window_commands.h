#pragma once

#include <cstdint>
#include <functional>

// What the window itself, its command entry and its input routing share:
// the handler every chosen item, button and shortcut hands its command to,
// and the unit button (its command and its control).

// Runs one command of the main window; set once by the start-up.
using window_command_handler = std::function<void(int32_t)>;

// The display-unit command; its built-in record is the unit button's.
inline constexpr int32_t unit_command = 60067;
// The unit button's control id.
inline constexpr int32_t unit_button_control = 1002;
