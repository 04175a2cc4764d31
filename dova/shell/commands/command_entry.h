#pragma once

class CdovaDlg;
class command_dispatcher;

// The file copy and paste keep the selection in, in the user-files folder.
inline constexpr char clipboard_file_name[] = "toclipboard.bn";

// Makes the dispatcher run what the window's items and buttons choose, and
// keeps the items of commands without a handler greyed as handlers
// register.
void ConnectCommandEntry(CdovaDlg& window, command_dispatcher& commands);
