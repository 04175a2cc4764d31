#pragma once

#include <filesystem>

#include "services/dialog_texts.h"
#include "services/ini_store.h"

class CdovaDlg;
class command_dispatcher;
class edit_centre_launch;
struct main_settings;

// The maker of the replace-by-name dialog (template 164), modal, made anew
// for each run as a child of the parent the launcher gives. Its preview is
// the edit centre's object set; the shape libraries are the ".gsp" files of
// libraries_folder. The main window, its dispatcher, the edit centre's
// launcher, the settings and the settings file must outlive the maker.
void AddReplaceByNameDialog(CdovaDlg& window, command_dispatcher& commands, edit_centre_launch& centre,
                            main_settings& settings, CIni& env, std::filesystem::path libraries_folder,
                            text_lookup lookup);
void RemoveReplaceByNameDialog();
