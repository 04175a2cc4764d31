#pragma once

#include <functional>

#include "dialogs/pads/edit_centre_dialog.h"
#include "dialogs/pads/pad_editor_settings.h"
#include "dialogs/pads/standard_shapes.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class edit_centre_launch;
struct main_settings;

// The standard shape table the edit centre's pages show, asked for each
// time the window is made: the program reads its files then, so a start
// that never opens the window never reads them. A table (or none) given
// as it is serves every window.
struct standard_shape_source {
    standard_shape_source(const StandardShapeTable* table = nullptr) : get([table] { return table; }) {}
    explicit standard_shape_source(std::function<const StandardShapeTable*()> source) : get(std::move(source)) {}
    std::function<const StandardShapeTable*()> get;
};

// The maker of the edit centre's window (template 170) over the main
// window, its dispatcher, the launcher whose objects it edits, the
// settings and the pad editor settings (loaded once before), all of which
// must outlive the maker. pages: the pages to show; empty, the program's
// (the pad page, and the pages not built yet).
void AddEditCentreDialog(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& launch,
                         main_settings& settings, CIni& env, PadEditorSettings& pad_settings,
                         standard_shape_source shapes, text_lookup lookup, edit_page_maker pages = {});
void RemoveEditCentreDialog();
