/*
 * Runs the export commands: each one asks for a file, calls a boardcore writer and reports the
 * outcome in a box or a pop-up. AddExportCommands binds the command ids to these functions and
 * shares one set of links among them. Most writers run behind a progress strip and can be stopped,
 * which ends the command without a message. The two families of boardcore calls report in opposite
 * ways: _select_test returns 0 for success, while the _si_out_ writers return 0 for failure.
 */
#include "shell/output/export_commands.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "common/stencil_job_params.h"
#include "dialogs/checks/laser_settings_edit.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/ini_numbers.h"
#include "services/lmd_config.h"
#include "services/long_work.h"
#include "services/main_settings.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_routines.h"
#include "shell/output/export_names.h"
#include "shell/output/gerber_output.h"
#include "shell/output/info_popup.h"
#include "shell/files/project_slots.h"
#include "ui/seams.h"

namespace {

// Millimetres to inches, and the laser program's diameter, which boardcore
// reads as the full kerf from twice the setting's radius-like value.
constexpr double mm_to_inch = 0.03937007874015748;
constexpr double mm_to_kerf_inch = 0.07874015748031496;
constexpr int32_t laser_program_op = 62;
constexpr int32_t picture_layer = 0;
constexpr int32_t pad_lines_layer = -1;
constexpr double pad_lines_pen_in = 0.0001;
// The ready-pads layer: the second of every board.
constexpr int32_t ready_pads_row = 1;
// _select_test's stencil job results: written, written with an errors layer.
constexpr int32_t job_written = 0;
constexpr int32_t job_written_with_errors = 3;

// The box caption comes from this section for the outputs that report through saved().
const std::u16string save_section = u"savegbr";
// boardcore's picture, PDF, DXF and CAM writers are optional exports:
// without one the output fails as if the writer had.

// Milliseconds since the writer started, for the trace lines.
class stopwatch {
public:
    // Counting starts when the object is constructed, so it is declared after the dialogs;
    // otherwise the trace would include the time the user spent in them.
    int elapsed_ms() const {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Without a project the title is taken from an empty path, and the result may be empty;
// ExportLaserJob puts its own name in that case.
std::string default_name(const export_links& l) {
    return GetProjectFileTitle(l.project_path ? l.project_path() : std::string());
}

// The save dialog of a writer and its extension: the path to write, or
// empty when the user cancelled or declined to replace a file the program's
// extension named.
std::string choose_output(const export_steps& s, std::string_view title, std::u16string_view description,
                          std::u16string_view pattern, std::string_view extension, const std::string& name) {
    const std::string chosen = s.ChooseSaveFile(title, description, pattern, name);
    if (chosen.empty()) return {};
    // The folder is remembered before the question about replacing a file, so it is kept even when
    // the user then declines.
    s.RememberSaveFolder(chosen);
    std::string path = WithExtension(chosen, extension);
    return s.MayWrite(path, chosen) ? path : std::string();
}

// The default key suits the outputs with a text section of their own; def is shown when the
// language table has no entry.
void saved(const export_steps& s, std::u16string_view section, std::u16string_view def,
           std::u16string_view key = u"savedinfo") {
    s.ShowBox(s.text(section, key, def), s.text(save_section, u"save", u"Save"));
}

// An existing file the PDF writer must not replace: a folder, or a file
// nobody may write (read-only also for a user the system lets write).
bool protected_file(const std::string& path) {
    const std::filesystem::path p = dova::platform::path_from_gbk(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(p, error);
    // A path that does not exist, or whose status cannot be read, does not count as protected; a
    // failure there is left for the writer to report.
    if (error || !std::filesystem::exists(status)) return false;
    if (std::filesystem::is_directory(status)) return true;
    using perms = std::filesystem::perms;
    const perms write_bits = perms::owner_write | perms::group_write | perms::others_write;
    // A file with mode 0444 stops here even for an administrator account, whose access check below
    // would succeed.
    if ((status.permissions() & write_bits) == perms::none) return true;
    // The permission bits may allow somebody else to write, so the last check asks about the
    // current user.
    return !QFileInfo(QString::fromStdU16String(p.u16string())).isWritable();
}

// The BMP as a PNG beside it, saved whole or not at all.
bool convert_to_png(const std::string& bmp_path, const std::string& png_path) {
    // Both pictures are held in memory: the BMP is decoded, encoded again as PNG, and only a
    // complete PNG reaches the disk. A failure at any step returns false and leaves the BMP in
    // place.
    const std::optional<std::string> bytes = dova::platform::read_file(dova::platform::path_from_gbk(bmp_path));
    QImage picture;
    if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()),
                                        "BMP"))
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return false;
    return dova::platform::save_file_atomically(dova::platform::path_from_gbk(png_path),
                                                std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

// What differs between the three stencil jobs. The op selects the job in _select_test,
// extension_section is the settings section whose "saveexname" can replace default_extension, and
// saved_section is the language section of the messages. The errors_text is shown only when the
// job was written with an errors layer.
struct laser_kind {
    const char* name;  // "lmd", "stc", "tcm"
    int32_t op;
    const char* extension_section;
    const char* default_extension;
    std::u16string_view saved_section;
    std::u16string_view saved_text;
    std::u16string_view errors_text;
    const char16_t* filter;
    const char16_t* pattern;
};

const laser_kind& kind_of(laser_job type) {
    static const laser_kind kinds[] = {
        {"lmd", 63, "OnTlBnSgbrLMD", ".LMD", u"savelmd", u"lmd files saved!", u"Errors on lmd errors layer!",
         u"lmf Files(*.lmd)", u"*.lmd"},
        {"stc", 6301, "OnTlBnSgbrSTC", ".STC", u"savestc", u"stc files saved!", u"Errors on stc errors layer!",
         u"stc Files(*.stc)", u"*.stc"},
        {"tcm", 6302, "OnTlBnSgbrTCM", ".tcm", u"savetcm", u"tcm files saved!", u"Errors on tcm errors layer!",
         u"tcm Files(*.tcm)", u"*.tcm"},
    };
    // The enum counts from 1 and the table from 0, so laser_job::lmd has to be 1 to find the first
    // row. A new kind needs its row in the same position as its enum value.
    return kinds[static_cast<int>(type) - 1];
}

// The stencil job record from the laser output settings, entered in the
// display unit stored with them; settings from before that unit was stored
// were entered in the unit shown now.
stencil_job_params laser_job_record(CIni& ini, double current_unit) {
    constexpr const char* section = laser_section;
    const auto number = [&ini, section](const char* key, const char* def) {
        return dova::services::leading_double(ini.GetString(section, key, def));
    };
    const std::optional<std::string> stored = ini.Lookup(section, laser_unit_key);
    double unit_factor = stored ? dova::services::leading_double(*stored) : 0.0;
    // The factor is a divisor below, so zero, negative and non-finite values are replaced. The
    // finiteness test is needed for NaN, which would pass the comparison with zero.
    if (!std::isfinite(unit_factor) || unit_factor <= 0.0) unit_factor = current_unit;
    stencil_job_params p;
    p.layer_index = ready_pads_row;
    // Lengths are divided once by the factor: 0.025 entered with the factor 25.4 becomes about
    // 0.000984.
    p.laser_dia = number("m_leaserdia", "0.025") / unit_factor;
    p.stick_len = number("m_sticklen", "0.01") / unit_factor;
    p.line_gap = number("m_linegap", "0.3") / unit_factor;
    // An area scales with the square of the factor: 0.06 at 25.4 is divided by 645.16 and becomes
    // about 0.000093.
    p.large_pad_area = number("m_largepad", "0.06") / (unit_factor * unit_factor);
    p.mark_type = ini.GetInt(section, "m_marktype", 0);
    p.calc_path = ini.GetInt(section, "m_calcpath", 1);
    return p;
}

}  // namespace

// The writer produces a BMP first, and the PNG is made from it when "changetopng" is 1. With
// another setting the BMP itself is the result.
void ExportPicture(const export_links& l) {
    const export_steps s(l);
    CIni& ini = *l.settings;
    const int dpix = ini.GetInt("exp_bmp_dpi", "dpix", 900);
    const int dpiy = ini.GetInt("exp_bmp_dpi", "dpiy", 900);
    const double side_setting = ini.GetDouble("exp_bmp_dpi", "sidesize", 0.3937007874015748);
    const bool to_png = ini.GetInt("exp_bmp_dpi", "changetopng", 1) == 1;

    const std::string chosen = s.ChooseSaveFile("Save png", u"png Files(*.png)", u"*.png", default_name(l));
    if (chosen.empty()) return;
    s.RememberSaveFolder(chosen);
    const std::string bmp = PictureBmpPath(chosen);
    const std::string png = PicturePngPath(bmp);
    // Both files are cleared with the user before anything is written, because the intermediate
    // BMP would replace an existing file just as the PNG would.
    if (!s.MayWrite(bmp, chosen) || (to_png && !s.MayWrite(png, chosen))) return;

    double unused = 0.0;
    // A negative or NaN setting becomes 0. The value sits in a local because the writer takes its
    // address.
    double side = side_setting > 0.0 ? side_setting : 0.0;
    int32_t width = 0, height = 0;
    const stopwatch watch;
    const int32_t result = s.core()._si_out_bp2
                               ? s.core()._si_out_bp2(s.work(), picture_layer, bmp.c_str(), dpix, dpiy, &unused,
                                                      &side, &width, &height)
                               : 0;
    std::printf("si_out_bmp2bit  %d\r\n", watch.elapsed_ms());
    // The conversion is tried only after the writer succeeded. When it fails the command ends
    // here, before the removal below, so the BMP remains.
    if (result == 0 || (to_png && !convert_to_png(bmp, png))) {
        ShowInfoPopup("PNG error", "Out Put PNG file error!");
        return;
    }
    if (to_png) {
        std::error_code ignored;
        // The PNG is already whole at this point, so a BMP that cannot be removed does not turn
        // the export into a failure.
        std::filesystem::remove(dova::platform::path_from_gbk(bmp), ignored);
    }
    saved(s, u"savebmp", u"PNG files saved!", u"savedinfopng");
}

void ExportCncFile(const export_links& l) {
    const export_steps s(l);
    CIni& ini = *l.settings;
    const std::string path =
        choose_output(s, "Save cnc", u"cnc Files(*.cnc)", u"*.cnc", ".cnc", default_name(l));
    if (path.empty()) return;
    stencil_job_params p;
    // The default 0.025 mm becomes 0.025 * 2 / 25.4, about 0.00197 inch. The two lengths below are
    // converted without doubling: 0.15 mm gives about 0.0059 inch.
    p.laser_dia = ini.GetDouble("LMD_EXPORT", "leaserdia_mm", 0.025) * mm_to_kerf_inch;
    p.stick_len = ini.GetDouble("LMD_EXPORT", "sticklen_mm", 0.15) * mm_to_inch;
    p.line_gap = ini.GetDouble("LMD_EXPORT", "linespace_mm", 0.04) * mm_to_inch;
    // The tour of a large layer takes a while: it runs off the window's
    // thread behind the progress strip, the progress callback handed over in
    // the record. A stopped write leaves any earlier file as it was and
    // needs no message; a stop asked after the file was whole is too late,
    // and the file is reported saved.
    const stopwatch watch;
    int32_t result = 0;
    // The call receives the address of this variable, and the lambda refers to the record and the
    // result on this stack as well. That relies on run_long_work returning only when the call has
    // ended.
    boardcore_progress_fn progress = LongWorkProgress;
    long_work_options options;
    options.title = u"Save cnc";
    const bool finished = run_long_work(
        [&] { result = s.core()._select_test(s.work(), laser_program_op, path.c_str(), &p, 0, 0, &progress); },
        options);
    std::printf("si_out_cnc  %d\r\n", watch.elapsed_ms());
    if (result != 0 && !finished) return;
    // A non-zero result after a run that was not stopped is a real failure and is reported.
    if (result != 0) {
        ShowInfoPopup("cnc error", "Out Put cnc file error!");
        return;
    }
    s.ShowBox(s.text(u"savecnc", u"savedinfo", u"cnc files saved!"), s.text(u"savecnc", u"save", u"Save"));
}

void ExportPdfFile(const export_links& l) {
    const export_steps s(l);
    const int dpi = l.settings->GetInt("exp_pdf_dpi", "dpixy", 96);
    const std::string chosen = s.ChooseSaveFile("Save pdf", u"pdf Files(*.pdf)", u"*.pdf", default_name(l));
    if (chosen.empty()) return;
    s.RememberSaveFolder(chosen);
    const std::string path = WithExtension(chosen, ".pdf");
    // Nothing is deleted first: the writer replaces the file only once the
    // new one is whole, so a failed write keeps the old one.
    if (protected_file(path) || !s.core()._si_out_pdf) {
        ShowInfoPopup("pdf error", "Out Put pdf file error!");
        return;
    }
    if (!s.MayWrite(path, chosen)) return;
    const std::optional<int32_t> result =
        s.WriteAsLongWork(u"Save pdf", [&] { return s.core()._si_out_pdf(s.work(), 0, path.c_str(), dpi); });
    // No value means the user stopped the writer, which differs from the value 0 for a failed one.
    if (!result) return;
    if (*result == 0) {
        ShowInfoPopup("pdf error", "Out Put pdf file error!");
        return;
    }
    saved(s, u"savepdf", u"pdf files saved!");
}

// Shared by the three stencil jobs, which read the ready-pads layer. The order is question, file
// name, settings dialog, then the job; leaving at any step before the job writes no file.
void ExportLaserJob(laser_job type, const export_links& l) {
    const export_steps s(l);
    // The ready pads are in row 1, so a board needs at least two layers.
    if (s.layer_count() <= 1) return;
    const laser_kind& k = kind_of(type);
    CIni& ini = *l.settings;
    // Without a counter the number is taken as 0, so the user is asked before going on.
    const int32_t ready_items = l.layer_item_count ? l.layer_item_count(ready_pads_row) : 0;
    if (ready_items < 1 &&
        ui::current_message_box().show(l.parent, QStringLiteral("No Pads on Ready Layer!   Continue ?"),
                                       QString::fromLatin1(k.name) + QStringLiteral(" info"),
                                       ui::box_buttons::yes_no) != ui::id_yes)
        return;
    std::string name = default_name(l);
    if (name.empty()) name = "ReadyPads";
    // The extension is a setting here, unlike the fixed ones of the cnc and PDF outputs, and falls
    // back to the kind's own.
    const std::string extension = ExtensionFromSaveName(ini.GetString(k.extension_section, "saveexname", k.default_extension));
    const std::string title = std::string("Save ") + k.name;
    const std::string path = choose_output(s, title, k.filter, k.pattern, extension, name);
    if (path.empty()) return;
    // A non-zero "m_unshownext" skips the settings dialog and uses the stored values; otherwise
    // anything but OK in the dialog ends the export.
    if (ini.GetInt("dialog_lmd_config_exp", "m_unshownext", 0) == 0 &&
        ui::dialogs().run(laser_output_template_id, QStringLiteral("LMD (ReadyPads Layer)"), l.parent) != ui::id_ok)
        return;
    const double factor = l.main ? l.main->DisplayUnitFactor : 1.0;
    // The settings are read after the dialog, so values it has stored take effect in this job. The
    // display factor matters only when no usable unit is stored with them.
    stencil_job_params p = laser_job_record(ini, factor);
    const char* const* header = l.lmd_header ? l.lmd_header() : ReadLmdConfig();
    // Off the window's thread behind the progress strip, as the laser
    // program: boardcore reports to the callback the reads handed it. A job
    // stopped before its file was whole wrote nothing and needs no message.
    const stopwatch watch;
    int32_t result = 0;
    long_work_options options;
    options.title = GbkToWide(title);
    const bool finished = run_long_work(
        [&] { result = s.core()._select_test(s.work(), k.op, path.c_str(), &p, 0, 0, const_cast<char**>(header)); },
        options);
    std::printf("si_out_lmf  %d\r\n", watch.elapsed_ms());
    // Result 3 is a success too: the file exists, and an errors layer came with it.
    const bool written = result == job_written || result == job_written_with_errors;
    if (!written && !finished) return;
    if (!written) {
        const std::string caption = std::string(k.name) + " error";
        const std::string text = std::string("Out Put ") + k.name + " file error!";
        ShowInfoPopup(caption, text);
        return;
    }
    // The caption is taken from "savelmd" for each of the three kinds; only the message text has
    // its own section.
    const std::u16string caption = s.text(u"savelmd", u"save", u"Save");
    s.ShowBox(s.text(k.saved_section, u"savedinfo", k.saved_text), caption);
    // The job may have added an errors layer, so the panel is refreshed before the message that
    // mentions it.
    if (l.refresh_layer_panel) l.refresh_layer_panel();
    if (result == job_written_with_errors) s.ShowBox(s.text(k.saved_section, u"savederrorinfo", k.errors_text), caption);
}

namespace {

// A writer of one file whose extension is its name ("dxf", "cam"): the save
// dialog, the call behind the progress strip, its trace line, and the box
// or pop-up by a non-zero result (nothing when the user stopped it).
void write_named_file(const export_links& l, const std::string& kind, std::u16string_view saved_section,
                      std::u16string_view saved_text, const std::function<int32_t(const char*)>& write) {
    const export_steps s(l);
    // The kind supplies the visible texts and the extension: "dxf" gives the title "Save dxf", the
    // filter "dxf Files(*.dxf)" and the extension ".dxf".
    const std::u16string wide = GbkToWide(kind);
    const std::string path = choose_output(s, "Save " + kind, wide + u" Files(*." + wide + u")", u"*." + wide,
                                           "." + kind, default_name(l));
    if (path.empty()) return;
    const stopwatch watch;
    const std::optional<int32_t> result = s.WriteAsLongWork(u"Save " + wide, [&] { return write(path.c_str()); });
    std::printf("si_out_%s  %d\r\n", kind.c_str(), watch.elapsed_ms());
    // A stopped write is silent, a 0 is reported as an error, and any other number counts as
    // saved.
    if (!result) return;
    if (*result == 0) {
        ShowInfoPopup(kind + " error", "Out Put " + kind + " file error!");
        return;
    }
    saved(s, saved_section, saved_text);
}

}  // namespace

void ExportDxfFile(const export_links& l) {
    const double factor = l.main ? l.main->DisplayUnitFactor : 1.0;
    write_named_file(l, "dxf", u"savedxf", u"dxf files saved!", [&l, factor](const char* path) {
        // A missing writer yields 0, so write_named_file shows its usual error. The links are
        // captured by reference, which holds because the write is over before this function
        // returns.
        return l.core->_si_out_dxf ? l.core->_si_out_dxf(l.work ? l.work() : nullptr, factor, path) : 0;
    });
}

void ExportCamFile(const export_links& l) {
    write_named_file(l, "cam", u"savecam", u"cam files saved!", [&l](const char* path) {
        return l.core->_si_out_cam ? l.core->_si_out_cam(l.work ? l.work() : nullptr, 0, path) : 0;
    });
}

// False is returned only when the writer failed. No layers, a cancelled dialog, a declined
// replacement and a stopped write all return true, so the command ends with the normal update.
bool ExportPadsToLines(const export_links& l) {
    const export_steps s(l);
    if (s.layer_count() <= 0) return true;
    CIni& ini = *l.settings;
    const std::string start = ini.GetString("DOVA_MAIN", "save_padline_path", "");
    const std::string chosen = s.ChooseSaveFile("Save pph", u"pph Files(*.pph)", u"*.pph", {}, &start);
    if (chosen.empty()) return true;
    // This output keeps a start folder of its own in the settings and does not touch the one that
    // RememberSaveFolder serves.
    ini.WriteString("DOVA_MAIN", "save_padline_path", GetFolderOfPath(chosen));
    const std::string path = WithExtension(chosen, ".pph");
    if (!s.MayWrite(path, chosen)) return true;
    double pen = pad_lines_pen_in;
    int32_t unused = 0;
    const std::optional<int32_t> result = s.WriteAsLongWork(u"Save pph", [&] {
        // This is the same entry point as the picture export, told apart by layer -1. The pen
        // width goes where the picture passes its horizontal resolution, and one variable serves
        // for both of the double pointers.
        return s.core()._si_out_bp2 ? s.core()._si_out_bp2(s.work(), pad_lines_layer, path.c_str(), pad_lines_pen_in,
                                                           0, &pen, &pen, &unused, &unused)
                                    : 0;
    });
    if (!result) return true;
    if (*result == 0) {
        ShowInfoPopup("pph error", "Out Put pph file error!");
        return false;
    }
    saved(s, u"savepph", u"pph files saved!");
    return true;
}

// These are the same ids that AddExportCommands registers, so a new export command has to be
// entered in both places.
const std::vector<int32_t>& ExportCommandIds() {
    static const std::vector<int32_t> ids{
        export_gerber_command,     export_cnc_command,     export_lmd_command,
        export_picture_command,    export_stc_command,     export_tcm_command,
        export_gerber_selected_command, export_gerber_to1_command, export_gerber_selected_to1_command,
        export_pdf_command,        export_dxf_command,     export_cam_command,
        export_pads_to_lines_command};
    return ids;
}

void AddExportCommands(command_dispatcher& commands, export_links links) {
    // The handlers share one constant copy of the links, which lives as long as one of them does.
    // The objects behind its raw pointers, such as the settings and boardcore's table, must
    // outlive the handlers.
    const auto l = std::make_shared<const export_links>(std::move(links));
    const auto run = [&commands](int32_t id, void (*writer)(const export_links&), std::shared_ptr<const export_links> k) {
        commands.add_handler(id, [writer, k](int32_t) {
            writer(*k);
            return command_end::update;
        });
    };
    run(export_picture_command, &ExportPicture, l);
    run(export_cnc_command, &ExportCncFile, l);
    run(export_pdf_command, &ExportPdfFile, l);
    run(export_dxf_command, &ExportDxfFile, l);
    run(export_cam_command, &ExportCamFile, l);
    const std::pair<int32_t, laser_job> jobs[] = {
        {export_lmd_command, laser_job::lmd}, {export_stc_command, laser_job::stc}, {export_tcm_command, laser_job::tcm}};
    for (const auto& [id, type] : jobs)
        commands.add_handler(id, [type, l](int32_t) {
            ExportLaserJob(type, *l);
            return command_end::update;
        });
    // The mode is a sum: 1 stands for selected and 2 for to1, so the command with both passes 3.
    const std::pair<int32_t, int32_t> gerber[] = {{export_gerber_command, 0},
                                                   {export_gerber_selected_command, 1},
                                                   {export_gerber_to1_command, 2},
                                                   {export_gerber_selected_to1_command, 3}};
    for (const auto& [id, mode] : gerber)
        commands.add_handler(id, [mode, l](int32_t) {
            ExportLayersToGerber(mode, *l);
            return command_end::update;
        });
    commands.add_handler(export_pads_to_lines_command, [l](int32_t) {
        // A failed write skips the update that otherwise follows a command; the other exports here
        // ask for it whatever their outcome.
        return ExportPadsToLines(*l) ? command_end::update : command_end::skip_update;
    });
}
