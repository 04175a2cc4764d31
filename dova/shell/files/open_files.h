#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/files/import_file_list.h"

class QMimeData;

// Files named on the command line or dropped on the main window: one of
// them may be a project, which then opens alone; otherwise all are read as
// Gerber or drill layer files, in order.

inline constexpr int32_t open_queued_project_command = 62100;

struct file_name_split {
    // The text after the last '.' of the file name; the whole name without one.
    std::u16string extension;
    // The folder (without its final separator) when the name has a dot,
    // else the file name.
    std::u16string folder_or_name;
};
// The file name is what follows the last '/', or without one the last '\'.
file_name_split SplitFileName(std::u16string_view path);

// A project: the extension is exactly "dova" or "DOVA" and the first six
// bytes are one of the tags "GBR5.2" to "GBR5.6".
bool IsTaggedProject(const std::u16string& path);

// The path that command 62100 opens (code page 936).
std::string& open_project_path();

struct queued_file_links {
    std::function<void(int32_t)> do_command;
    // Stores the folder (code page 936) as the remembered Gerber read folder.
    std::function<void(const std::string&)> store_read_folder;
    std::function<void(const std::vector<import_file>&)> import_files;
};

// The first tagged project opens through command 62100 and nothing else
// does; without one the last file's folder is remembered and every file is
// read, in order.
void OpenQueuedFiles(const std::vector<std::u16string>& queued, const queued_file_links& links);

// The local files of a drop, in the drop's order; other URLs are left out.
std::vector<std::u16string> DroppedLocalFiles(const QMimeData& data);
