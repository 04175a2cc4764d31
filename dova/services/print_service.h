#pragma once

#include "common/boardcore_api.h"

// The print settings dialog as the print service drives it. The program
// keeps one, made on the first print, as a modeless dialog owned by the main
// window; its maker is registered with the dialog factory under
// print_dialog_template_id and must give a widget of this kind.
class print_setting_dialog {
public:
    virtual ~print_setting_dialog() = default;
    // Cleared while the service prepares the dialog: change handlers do
    // nothing meanwhile.
    virtual void set_layout_ready(bool ready) = 0;
    virtual void InitPrinter() = 0;
    virtual void LayoutPages() = 0;
};

inline constexpr int print_dialog_template_id = 208;
// Smaller boards count as empty [inch].
inline constexpr double print_min_extent_in = 1e-5;

// Shows the print settings dialog for the board of work: 1 when it was
// shown, 0 when the visible layers have (almost) no extent or the dialog is
// not available.
int PrintService(const BoardcoreExportTable& boardcore, void* work);
