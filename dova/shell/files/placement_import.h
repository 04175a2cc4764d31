#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "common/boardcore_api.h"
#include "services/bom_user_section.h"
#include "services/dialog_texts.h"

class QWidget;
class command_dispatcher;

// The hand-over of imported placement rows to the XY layers (command 20007
// runs the import dialog, which calls ImportXyPlacementRows per import).

inline constexpr int32_t import_xy_command = 20007;
inline constexpr int xy_import_template_id = 1379;
inline constexpr char placement_report_name[] = "report.txt";

struct placement_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    QWidget* parent = nullptr;
    text_lookup lookup;
    std::filesystem::path report_folder;  // the user-files folder
    // Shows the report (the desktop's text viewer); DOVA does not wait.
    std::function<void(const std::filesystem::path&)> open_report;
    std::function<void()> history_reset;
    // New layers registered, the view fitted and redrawn.
    std::function<void()> refresh_after_layer_change;
};

// Renames repeats, reports repeats and coinciding positions (appended to
// report.txt, shown when anything was written), and hands the rows to
// boardcore; reuse: refill the XY layers of the previous import.
void ImportXyPlacementRows(std::span<const PlacementRow> rows, int32_t reuse, std::span<const int32_t> discarded,
                           int32_t rows_to_read, const placement_links& links);

// The links of the import dialog being run, null at any other time: its
// maker hands them to ImportXyPlacementRows. While they are set the
// reference designator list does not open.
const placement_links* PendingPlacementLinks();

// The desktop's viewer for the report.
void OpenReportWithDesktop(const std::filesystem::path& report);

void AddPlacementImportCommand(command_dispatcher& commands, placement_links links);
