#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/file_dialogs.h"

class QWidget;

// The program's open and save dialogs. Texts and paths on this side are
// code page 936; an empty start folder or default name is none. The owner,
// when the caller gives none, is the main window.
//
// A chosen name that code page 936 cannot hold is refused with a message
// naming it (writing it with '?' in its place would open or replace some
// other file), and the result is 0 as for Cancel. Results are left as they
// were unless the dialog gives a path.

// 1 and the chosen path in result; the user has already agreed to replace
// an existing file.
int ShowSaveFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::string& result,
                       std::string_view default_name = {});

// One existing file: 1 and its path in result.
int ShowOpenFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::string& result);

// Several files: their number, and their paths in results in the order the
// dialog lists them.
int ShowOpenFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::vector<std::string>& results);
