/*
 * Registers the function that builds the QR code text dialog over the main window and the
 * dispatcher's tools. The work, polarity and selection are asked for at each use, while the
 * decoder is fetched once for each dialog made.
 */
#include "shell/launch/qr_text_maker.h"

#include "dialogs/annotation/qr_text_dialog.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/launch/dialog_launchers.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"
#include "ui/seams.h"

static_assert(CCDialog_add_qrcode::template_id == launched_template::qr_code);

void AddQrTextDialog(CdovaDlg& window, command_dispatcher& commands, text_lookup lookup,
                     std::function<qrmaker_decode_fn()> decoder, std::filesystem::path user_files) {
    ui::dialogs().add_modeless(CCDialog_add_qrcode::template_id, [&window, &commands, lookup, decoder,
                                                                  user_files](QWidget* parent) -> QWidget* {
        qr_text_links l;
        l.core = &commands.tools().boardcore();
        l.work = [&window] { return window.Work(); };
        // With no binder the dialog gets null, the same value as when the library cannot be bound.
        l.decoder = decoder ? decoder() : nullptr;
        l.polarity = [&commands] { return commands.tools().add_polarity ? 1 : 0; };
        l.has_selection = [&commands] { return commands.tools().selected_count > 0; };
        l.user_files = user_files;
        // The dialog reports its changes through this and the next callback, so it needs no
        // knowledge of the main window.
        l.register_new_layers = [&window] { window.RegisterNewLayers(); };
        l.update_undo_redo = [&window] { window.UpdateUndoRedoItems(); };
        return new CCDialog_add_qrcode(std::move(l), lookup, nullptr, parent);
    });
}

void RemoveQrTextDialog() { ui::dialogs().add_modeless(CCDialog_add_qrcode::template_id, {}); }
