#pragma once

#include <cstdint>
#include <functional>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The makers of the two dialogs that put drawings and layers at the right
// scale: the DXF unit dialog (template 195, run by the DXF read) and the
// layer pad resize dialog (template 196, run by command 60037).
struct scale_dialog_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    std::function<double()> unit_factor;  // display units per inch
    CIni* settings = nullptr;             // the resize dialog's section
    text_lookup lookup;                   // empty: the program's language table
    std::function<int32_t()> selected_row;
    // The DXF layers from first on read again: tidied, then registered
    // from first on and the board refreshed.
    std::function<void(int32_t first)> layers_read_again;
    // A resized copy added: registered, the history reset, the board redrawn.
    std::function<void()> layer_added;
};

// The links over the main window, its dispatcher and the settings (all of
// which must outlive the makers).
scale_dialog_links WindowScaleDialogLinks(CdovaDlg& window, command_dispatcher& commands, main_settings& settings,
                                          CIni& env, text_lookup lookup);

// The makers stay until removed, so the links must outlive them.
void AddScaleDialogs(scale_dialog_links links);
void RemoveScaleDialogs();
