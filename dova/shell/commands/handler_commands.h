#pragma once

#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "services/ini_store.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/launch/edit_centre.h"

class CdovaDlg;
class command_dispatcher;

// What the dialog and handler commands need beyond the main window and the
// dispatcher. Everything given must outlive the dispatcher.
struct handler_command_links {
    launcher_links launchers;
    edit_centre_links edit_centre;
    // Opens a help page; only http and https addresses reach it. Empty:
    // nothing opens.
    std::function<bool(const QUrl&)> open_url;
    // The user settings exchange; empty: the command does nothing.
    std::function<bool()> upload_settings;
    std::function<bool()> download_settings;
    // Reads the part display settings again after their dialog.
    std::function<void()> load_part_display_settings;
};

// The family's state, shared with its handlers.
struct handler_commands {
    std::unique_ptr<dialog_launchers> launchers;
    std::unique_ptr<edit_centre_launch> edit_centre;
};

// The commands that open a dialog or floating window, hand the work to a
// handler of another part or drive the edit centre, registered with the
// dispatcher: the add-layer prompt (30004), the launchers of the main
// window, the edit centre and its buttons, the part view's layer types,
// the help page and the settings exchange.
std::shared_ptr<handler_commands> AddHandlerCommands(command_dispatcher& commands, CdovaDlg& window,
                                                     handler_command_links links);

// Ids of the commands AddHandlerCommands registers, in id order.
const std::vector<int32_t>& HandlerCommandIds();

// The layer type a part-view command gives the selected layer; 0 for other ids.
int32_t PartViewLayerType(int32_t command);

// Whether a help page address may be opened: http and https only.
bool IsWebAddress(const QUrl& url);

inline constexpr int32_t add_layer_command = 30004;
inline constexpr int32_t help_page_command = 60059;
inline constexpr int32_t settings_download_command = 90061;
