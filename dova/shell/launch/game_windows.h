#pragma once

#include "dialogs/games/board_games.h"
#include "services/dialog_texts.h"

class CdovaDlg;
namespace dova::tools {
class tool_manager;
}

// The two game windows' makers (templates 182 and 183) over the main window
// and its tools; the games are given to the window, which draws them. The
// window, the tools and the games must outlive the makers and the windows
// they make. The cells file is in the user-files folder.
void AddGameWindows(CdovaDlg& window, dova::tools::tool_manager& tools, dova::games::board_games& games,
                    text_lookup lookup);
void RemoveGameWindows();
