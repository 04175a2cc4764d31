#pragma once

#include <filesystem>
#include <memory>

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class edit_centre_launch;
class ShapeLibraryList;
struct main_settings;
struct PadEditorSettings;

// The makers of the component shape library (template 175, command 60056),
// which runs the library merge (201) itself, the named list (165, command
// 60047) and the choice of a named object (166, command 60048). Everything
// passed must outlive the makers. The libraries are the files of
// libraries_folder.
void AddShapeLibraryDialogs(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& centre,
                            main_settings& settings, CIni& env, const PadEditorSettings& pad_settings,
                            std::filesystem::path libraries_folder, text_lookup lookup);
void RemoveShapeLibraryDialogs();
