#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "shell/files/import_file_list.h"

class CdovaDlg;
class LibraryBindings;
class command_dispatcher;
struct layer_type_table;

inline constexpr const char* default_project_name = "default.dova";

// The reading loop over the main window's board, panel and view, the bound
// readers, and "default.dova" of the user-files folder.
import_links WindowImportLinks(CdovaDlg& window, const LibraryBindings& bindings, const layer_type_table& types,
                               text_lookup lookup, const std::filesystem::path& user_files);

using queued_files_opener = std::function<void(const std::vector<std::u16string>&)>;

// Registers command 20005 over the routes and makes drops on the window
// open their files; gives the opener of queued files (the command line's).
// Everything passed must outlive the dispatcher and the window.
queued_files_opener AddOpenFilesCommands(command_dispatcher& commands, CdovaDlg& window, import_links links,
                                         const import_route_table& routes, CIni& env_ini);
