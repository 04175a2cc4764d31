#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/dialog_texts.h"
#include "services/progress_window.h"

class QWidget;
class folder_memory;
class long_work_thread;
struct OutsideEntryTable;
struct layer_type_table;

// Reading Gerber and drill files into the board: the detectors tell a drill
// file from a Gerber file, the layer-type table gives the new layers' kind,
// colour and draw flag by file name.

// One chosen, queued or dropped file in both its forms.
struct import_file {
    std::string path;     // code page 936: extension tests, messages, routes
    std::u16string wide;  // what the detectors and the readers open
};

// What the reading loop works with. Every function may be empty.
struct import_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    const OutsideEntryTable* outside = nullptr;
    const layer_type_table* types = nullptr;
    folder_memory* folders = nullptr;
    // The main window's layer count (its panel's records).
    std::function<int32_t()> layer_count;
    // Read first into a board without layers when it is a file.
    std::filesystem::path default_project;
    project_section_reader section_reader = nullptr;
    std::function<void(bool)> set_recolour_new_layers;
    std::function<void()> refresh_layer_panel;
    // After the last file: new layers registered, the view fitted.
    std::function<void()> register_new_layers;
    std::function<void()> repaint_view;
    text_lookup lookup;
    QWidget* main_window = nullptr;
    // The thread the files are read on, started ahead by its owner; without
    // one, each open starts a thread of its own.
    long_work_thread* reader = nullptr;
};

// The single-file roads of the automatic import. Other parts of the program
// fill them; a road nobody filled only traces.
enum class import_route { project, picture, dxf, lmd_job, stc_job, tcm_job };

class import_route_table {
public:
    using handler = std::function<void(const std::string& path)>;  // code page 936
    void set(import_route route, handler h) { routes_[static_cast<std::size_t>(route)] = std::move(h); }
    void run(import_route route, const std::string& path) const;

private:
    std::array<handler, 6> routes_;
};

// The board is the two empty pad layers every new board starts with.
bool OnlyEmptyPadLayers(const BoardcoreExportTable& core, void* work);

enum class layer_file_read {
    read,
    failed,        // the Gerber reader refused the file
    drill_failed,  // the drill reader refused it
    error_layer,   // read; traces with irregular apertures went to an error layer
};

// Reads one Gerber or drill file: _ZA decides (3 is drill; without _ZA
// every file is Gerber), _ZA2 fills the drill format when bound. Prints the
// detector's "end" trace line. progress goes to the read (the strip's
// callback by default; LongWorkProgress when the read runs as long work).
layer_file_read ReadLayerFile(const import_file& file, const import_links& links,
                              boardcore_progress_fn progress = ProgressCallback);

// The reading loop of queued and dropped files: a failed read shows its path
// at once and the loop goes on. With job_routes, a file named as a stencil
// job (.lmd, .tcm, .stc, any case) whose read added no layer goes the
// road of its job instead.
void ImportFileList(const std::vector<import_file>& files, const import_links& links,
                    const import_route_table* job_routes = nullptr);

// The file choice "Open Gerber File", starting in the last read folder,
// which becomes the chosen files' folder. Empty when cancelled.
std::vector<import_file> ChooseImportFiles(QWidget* owner, folder_memory* folders);

// Command 20005: one chosen project, picture or DXF file goes its own road;
// anything else is read by the loop, where a file that adds no layer may
// be a laser job.
void ImportFilesAuto(const import_links& links, const import_route_table& routes);

inline constexpr int32_t import_auto_command = 20005;
