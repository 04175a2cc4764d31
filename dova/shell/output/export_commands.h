#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/output/export_links.h"

class command_dispatcher;

// The commands that write the board to files other than the project: a
// picture, a CNC laser program, PDF, laser stencil jobs, DXF, a CAM text
// file and the pad-to-lines Gerber, each through the save dialog, one
// boardcore writer, and a box on success or the failure pop-up. The Gerber
// outputs are registered here too.

inline constexpr int32_t export_picture_command = 20031;
inline constexpr int32_t export_cnc_command = 20014;
inline constexpr int32_t export_pdf_command = 62001;
inline constexpr int32_t export_lmd_command = 20015;
inline constexpr int32_t export_stc_command = 20032;
inline constexpr int32_t export_tcm_command = 20034;
inline constexpr int32_t export_dxf_command = 62003;
inline constexpr int32_t export_cam_command = 62007;
inline constexpr int32_t export_pads_to_lines_command = 81012;

// The laser output settings dialog, made by the dialog factory under this id.
inline constexpr int laser_output_template_id = 194;

enum class laser_job { lmd = 1, stc = 2, tcm = 3 };

// A BMP of the visible board (dots per inch from "exp_bmp_dpi"), turned
// into a PNG when "changetopng" is 1; the BMP goes only once the PNG is
// saved.
void ExportPicture(const export_links& links);
// The laser program of the first layer; boardcore answers 0 for success.
void ExportCncFile(const export_links& links);
// An existing file of the name that is a folder or may not be written fails
// before anything is written; the writer replaces the file.
void ExportPdfFile(const export_links& links);
// A stencil job of the ready-pads layer, on a board of more than one layer.
void ExportLaserJob(laser_job type, const export_links& links);
void ExportDxfFile(const export_links& links);
void ExportCamFile(const export_links& links);
// The pad-to-lines Gerber (".pph") from the folder of "save_padline_path",
// which then holds the chosen folder. False when the writer failed.
bool ExportPadsToLines(const export_links& links);

// Registers the output commands (Gerber included) with the dispatcher.
void AddExportCommands(command_dispatcher& commands, export_links links);
const std::vector<int32_t>& ExportCommandIds();

class CdovaDlg;

// The links of the main window: its board, layer records, focus and layer
// panel, the program's save folder memory; project_path gives the current
// project's path.
export_links WindowExportLinks(CdovaDlg& window, const BoardcoreExportTable& core, const main_settings& settings,
                               CIni& env_ini, text_lookup lookup, std::function<std::string()> project_path);
