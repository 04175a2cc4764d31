/*
 * Supplies the steps an export command strings together: choose a path, check that it may be
 * replaced, remember its folder, run the writer, report in a box. The steps keep no state of their
 * own and reach everything through the export_links reference, so those links must outlive them.
 * Paths travel as code page 936 bytes and are widened for display.
 */
#include "shell/output/export_links.h"

#include <QString>

#include <array>

#include "dialogs/layers/folder_memory.h"
#include "services/file_services.h"
#include "services/gbk_text.h"
#include "services/long_work.h"
#include "shell/commands/command_routines.h"
#include "shell/output/export_names.h"
#include "ui/seams.h"

std::u16string export_steps::text(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view def) const {
    return LookupText(l_.lookup, section, key, def);
}

std::string export_steps::ChooseSaveFile(std::string_view title, std::u16string_view description,
                                         std::u16string_view pattern, std::string_view default_name,
                                         const std::string* start_folder) const {
    // A given start_folder wins even when it is empty; with no folder memory either, the dialog
    // gets an empty start.
    const std::string start = start_folder ? *start_folder : l_.folders ? l_.folders->GetLastSavePath() : std::string();
    const std::array<ui::file_filter, 1> filter{ui::file_filter{std::u16string(description), std::u16string(pattern)}};
    std::string chosen;
    if (ShowSaveFileDialog(l_.parent, title, start, filter, chosen, default_name) <= 0) return {};
    return chosen;
}

void export_steps::RememberSaveFolder(std::string_view path) const {
    if (!l_.folders) return;
    const std::string folder = GetFolderOfPath(path);
    l_.folders->SetLastSavePath(folder, static_cast<int32_t>(2 * folder.size() + 2));
}

bool export_steps::MayWrite(std::string_view path, std::string_view confirmed) const {
    // The order matters: the confirmed name passes without a disk check. With "top" confirmed and
    // "top.gbr" made from it, an existing top.gbr brings up the box.
    return path == confirmed || !FileExistsCp936(path) || AskOverwrite(path);
}

bool export_steps::AskOverwrite(std::string_view path) const {
    const QString caption = QString::fromStdU16String(text(u"DOVA_MAINWINDOW", u"saveERR_2", u"Overwrite ?"));
    return ui::current_message_box().show(l_.parent, QString::fromStdU16String(GbkToWide(path)), caption,
                                          ui::box_buttons::yes_no) == ui::id_yes;
}

void export_steps::ShowBox(std::u16string_view message, std::u16string_view caption) const {
    ui::current_message_box().show(l_.parent, QString::fromStdU16String(std::u16string(message)),
                                   QString::fromStdU16String(std::u16string(caption)), ui::box_buttons::ok);
}

std::optional<int32_t> export_steps::WriteAsLongWork(std::u16string_view title,
                                                     const std::function<int32_t()>& write) const {
    int32_t result = 0;
    long_work_options options;
    options.title = std::u16string(title);
    const bool finished = run_long_work([&] { result = write(); }, options);
    // Zero counts as stopped only when the run did not finish; zero from a finished run goes back
    // as the writer's own answer.
    if (result == 0 && !finished) return std::nullopt;
    return result;
}
