#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class QWidget;
class folder_memory;
struct main_settings;

// What the output commands reach beyond boardcore. Everything given must
// outlive the commands; empty functions count as "nothing" (no layers, no
// project, no focus change).
struct export_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    const main_settings* main = nullptr;  // unit factor, the two Gerber output options
    CIni* settings = nullptr;             // the settings file
    folder_memory* folders = nullptr;     // the last save folder
    QWidget* parent = nullptr;            // owner of the boxes (the main window)
    text_lookup lookup;                   // empty: the program's language table
    std::function<std::string()> project_path;  // code page 936; empty when unnamed
    // The main window's layer records: their number and a record's item count.
    std::function<int32_t()> layer_count;
    std::function<int32_t(int32_t row)> layer_item_count;
    std::function<std::string(int32_t row)> layer_name;  // code page 936
    std::function<void()> focus_board_view;
    // New layers (a laser job's errors layer) coloured and listed.
    std::function<void()> refresh_layer_panel;
    // The laser jobs' header texts; empty: ReadLmdConfig().
    std::function<const char* const*()> lmd_header;
};

// Small steps every output command takes.
class export_steps {
public:
    explicit export_steps(const export_links& links) : l_(links) {}

    void* work() const { return l_.work ? l_.work() : nullptr; }
    const BoardcoreExportTable& core() const { return *l_.core; }
    int32_t layer_count() const { return l_.layer_count ? l_.layer_count() : 0; }
    std::u16string text(std::u16string_view section, std::u16string_view key, std::u16string_view def) const;

    // The save dialog from the last save folder (or start_folder when
    // given); the chosen path, empty when cancelled.
    std::string ChooseSaveFile(std::string_view title, std::u16string_view description,
                               std::u16string_view pattern, std::string_view default_name,
                               const std::string* start_folder = nullptr) const;
    // Remembers the folder of a chosen path as the last save folder.
    void RememberSaveFolder(std::string_view path) const;
    // The save dialog confirmed the name it showed; a name the program made
    // from it (an extension added) is asked about when such a file exists.
    // True when the path may be written.
    bool MayWrite(std::string_view path, std::string_view confirmed) const;
    // "Overwrite ?" (Yes/No) owned by the main window; true for Yes.
    bool AskOverwrite(std::string_view path) const;
    void ShowBox(std::u16string_view text, std::u16string_view caption) const;
    // Runs a boardcore writer off the window's thread behind the progress
    // strip titled title: the writer reports to, and stops through, the
    // progress callback the last read handed boardcore. Its result, or
    // nothing when the user stopped it before its file was whole (it wrote
    // nothing then, an earlier file stays, and no message is due). A stop
    // asked after the file was written is too late: the result stands.
    std::optional<int32_t> WriteAsLongWork(std::u16string_view title, const std::function<int32_t()>& write) const;

private:
    const export_links& l_;
};
