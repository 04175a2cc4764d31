/*
 * Runs the file dialogs for callers that keep their texts and paths in code page 936. Each
 * function settles the owner, converts its texts to UTF-16, asks the current dialog implementation
 * and converts the chosen paths back. The single-file functions share take_one, while the
 * multi-file one applies gbk_path to each name itself. A caller's result is assigned only after
 * every conversion has succeeded.
 */
#include "services/file_services.h"

#include <QDir>

#include <optional>

#include "text/text.h"
#include "ui/main_window.h"
#include "ui/seams.h"

namespace {

using dova::platform::gbk_to_utf16;
using dova::platform::utf16_to_gbk_exact;

QString qt_text(std::string_view gbk) { return QString::fromStdU16String(gbk_to_utf16(gbk)); }

// Called before anything is shown, so the dialog and a possible message from gbk_path get the same
// owner.
QWidget* owner_or_main(QWidget* owner) { return owner ? owner : ui::main_window(); }

// The code page 936 form of a chosen path, or nothing after telling the user.
std::optional<std::string> gbk_path(QWidget* owner, const QString& chosen, const QString& title) {
    // Callers receive forward slashes: on Windows C:\a\b.txt becomes C:/a/b.txt. Only the message
    // turns them back to the native form.
    const QString path = QDir::fromNativeSeparators(chosen);
    // The exact conversion is needed here: one that puts in '?' would yield the name of a
    // different file.
    std::optional<std::string> gbk = utf16_to_gbk_exact(path.toStdU16String());
    if (!gbk)
        ui::current_message_box().show(owner,
                                       QStringLiteral("The file name \"%1\" has characters this program cannot keep "
                                                      "in a path.\nRename the file or choose another.")
                                           .arg(QDir::toNativeSeparators(path)),
                                       title, ui::box_buttons::ok);
    return gbk;
}

// 1 and the path in result when one was chosen and code page 936 holds it.
int take_one(QWidget* owner, const QString& caption, const std::optional<QString>& chosen, std::string& result) {
    // No answer and an empty name both count as Cancel: 0 without a message.
    if (!chosen || chosen->isEmpty()) return 0;
    std::optional<std::string> path = gbk_path(owner, *chosen, caption);
    if (!path) return 0;
    result = std::move(*path);
    return 1;
}

}  // namespace

int ShowSaveFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::string& result, std::string_view default_name) {
    owner = owner_or_main(owner);
    // The caption is the title of the dialog and also of the message about a name that cannot be
    // kept.
    const QString caption = qt_text(title);
    return take_one(owner, caption,
                    ui::current_file_dialogs().save_file(owner, caption, qt_text(start_folder),
                                                         ui::file_filter_text(filter), qt_text(default_name)),
                    result);
}

int ShowOpenFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::string& result) {
    owner = owner_or_main(owner);
    const QString caption = qt_text(title);
    return take_one(
        owner, caption,
        ui::current_file_dialogs().open_file(owner, caption, qt_text(start_folder), ui::file_filter_text(filter)),
        result);
}

int ShowOpenFileDialog(QWidget* owner, std::string_view title, std::string_view start_folder,
                       std::span<const ui::file_filter> filter, std::vector<std::string>& results) {
    owner = owner_or_main(owner);
    const QString caption = qt_text(title);
    const std::optional<QStringList> chosen =
        ui::current_file_dialogs().open_files(owner, caption, qt_text(start_folder), ui::file_filter_text(filter));
    if (!chosen || chosen->isEmpty()) return 0;
    // Paths are gathered aside, so a refused name leaves results as it was. If the second of three
    // names cannot be converted, the user sees one message, the third is not looked at, and the
    // call gives 0.
    std::vector<std::string> paths;
    for (const QString& name : *chosen) {
        std::optional<std::string> path = gbk_path(owner, name, caption);
        if (!path) return 0;
        paths.push_back(std::move(*path));
    }
    // Replaces what results held; nothing is appended to it.
    results = std::move(paths);
    return static_cast<int>(results.size());
}
