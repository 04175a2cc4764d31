#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "ui/print_device.h"

class CdovaDlg;
class command_dispatcher;
struct main_settings;

// The maker of the print dialog (template 208, command 20020) over the main
// window, whose page frames it fills, its dispatcher and the settings, all
// of which must outlive the maker. project_path gives the current project
// file (code page 936), empty without one.
struct printer_source {
    std::function<std::unique_ptr<ui::print_device>(QWidget* parent)> default_printer = ui::open_default_printer;
    std::function<std::unique_ptr<ui::print_device>(QWidget* parent)> choose_printer = ui::choose_printer;
};
void AddPrintDialog(CdovaDlg& window, command_dispatcher& commands, main_settings& settings, CIni& env,
                    text_lookup lookup, std::function<std::string()> project_path, printer_source printers = {});
void RemovePrintDialog();
