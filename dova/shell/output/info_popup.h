#pragma once

#include <string_view>

// Shows the message the mouse must close (c_show_info_only_mouse_can_close)
// modally over the main window, with the caption as its title; both texts
// code page 936. Gives the dialog's result.
int ShowInfoPopup(std::string_view caption, std::string_view text);
