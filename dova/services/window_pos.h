#pragma once

#include <string_view>

#include "services/ini_store.h"

class QWidget;

// Window rectangles are kept in section "all_win_pos" of the settings file
// as "<name>_L", "_R", "_T" and "_B": the frame rectangle in screen pixels,
// right and bottom exclusive. The name is the dialog's class name.

void SaveWindowPos(const QWidget& window, std::string_view name, CIni& ini);
// Puts the window where its keys say; a window seen for the first time
// stores its current rectangle and stays where it is. A stored rectangle
// narrower or lower than one pixel leaves the window as it is, and where the
// windowing system places windows itself (Wayland) only the size is taken.
void RestoreWindowPos(QWidget& window, std::string_view name, CIni& ini);

// Through the program's settings file.
void SaveWindowPos(const QWidget& window, std::string_view name);
void RestoreWindowPos(QWidget& window, std::string_view name);
