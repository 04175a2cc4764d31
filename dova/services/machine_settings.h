#pragma once

#include <string>
#include <string_view>

// The settings that belong to one machine and one user, not to the way the
// user works: the server account, the recent projects, the window
// positions and every folder or file path (the names of customers'
// projects). The settings exchange never sends them, and a download
// never replaces them.

// The settings file's text without the machine's own settings: the
// sections "[SETTINGS_SERVER]", "[DOVA_PRJ_RECENT]" and "[all_win_pos]"
// whole, and every key whose name holds "path" (in any case) or whose value
// is an absolute path ("/...", "\...", "C:\..."). Other lines stay byte for
// byte.
std::string settings_for_upload(std::string_view settings_text);

// A downloaded settings text with this machine's own settings from local
// put back: the downloaded text less any such settings it carries, each
// local path key at the end of its section (the section added when the
// download lacks it), then the local machine sections whole.
std::string with_machine_settings(std::string_view downloaded, std::string_view local);
