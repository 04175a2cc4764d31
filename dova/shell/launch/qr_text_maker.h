#pragma once

#include <filesystem>
#include <functional>

#include "common/outside_entries.h"
#include "services/dialog_texts.h"

class CdovaDlg;
class command_dispatcher;

// The maker of the QR code text dialog (template 155, run by command
// 80004). decoder: asked each time the dialog is made, gives qrmaker's
// decoder (binding the library then), null when it cannot be bound;
// user_files: where the last text is kept. The window and dispatcher must
// outlive the maker.
void AddQrTextDialog(CdovaDlg& window, command_dispatcher& commands, text_lookup lookup,
                     std::function<qrmaker_decode_fn()> decoder, std::filesystem::path user_files);
void RemoveQrTextDialog();
