/*
 * Runs modal file dialogs for opening, saving and choosing a folder, and hands back the chosen
 * paths or nothing. A request builds its dialog on the stack, sets it up through prepare(), gives
 * it to the current modal runner, and reads the selection only after an Accepted result and before
 * the dialog goes. Saving uses its own dialog class, whose accept() may hold the dialog open until
 * the user agrees to replace a file. The standard implementation keeps no state between calls and
 * is reached through a slot that can be pointed at another one.
 */
#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileInfo>

#include "ui/seams.h"

namespace ui {

namespace {

// Trims first, so " *.* " also becomes "*"; a blank pattern comes back empty and the caller drops
// it.
QString pattern_text(QStringView pattern) {
    const QString p = pattern.trimmed().toString();
    return p == u"*.*" ? QStringLiteral("*") : p;
}

// Options every file dialog of the program shares. A start folder that does
// not exist leaves the dialog's own.
void prepare(QFileDialog& dialog, const QString& folder, const QString& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty filter leaves the dialog's own default in place; choose_folder() relies on this.
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
}

class qt_file_dialogs final : public file_dialogs {
public:
    std::optional<QString> open_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) override {
        // The outer optional tells a cancelled dialog from an accepted one. An accepted dialog
        // with an empty selection is turned into nothing too, so front() has an element to read.
        const auto chosen = open(parent, caption, folder, filter, QFileDialog::ExistingFile);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        return chosen->front();
    }

    std::optional<QStringList> open_files(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter) override {
        return open(parent, caption, folder, filter, QFileDialog::ExistingFiles);
    }

    std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter, const QString& file_name) override {
        // The overwrite question is asked inside this dialog's accept(), so by the time the run
        // gives Accepted the user has already agreed to replace an existing file.
        save_file_dialog dialog(parent, caption, folder, filter);
        // Without a suggested name the name field stays as the dialog made it.
        if (!file_name.isEmpty()) dialog.selectFile(file_name);
        if (current_modal_runner().run(dialog) != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        return files.front();
    }

    std::optional<QString> choose_folder(QWidget* parent, const QString& caption, const QString& folder) override {
        QFileDialog dialog(parent, caption);
        prepare(dialog, folder, {});
        dialog.setFileMode(QFileDialog::Directory);
        // Qt honours this option only in the Directory file mode set just above.
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (current_modal_runner().run(dialog) != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.front();
    }

private:
    // Shared by the single and multiple open requests, which differ only in the file mode.
    // Cancelling gives nothing rather than an empty list.
    static std::optional<QStringList> open(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter, QFileDialog::FileMode mode) {
        QFileDialog dialog(parent, caption);
        prepare(dialog, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode);
        if (current_modal_runner().run(dialog) != QDialog::Accepted) return std::nullopt;
        return dialog.selectedFiles();
    }
};

}  // namespace

// An entry with description "Layers" and patterns "*.gbr; *.gtl" becomes "Layers (*.gbr *.gtl)".
// No usable entries give an empty text, which prepare() takes as no filter.
QString file_filter_text(std::span<const file_filter> filters) {
    QStringList lines;
    for (const file_filter& f : filters) {
        QStringList patterns;
        for (const QStringView p : QStringView(f.patterns).split(u';', Qt::SkipEmptyParts))
            if (const QString t = pattern_text(p); !t.isEmpty()) patterns.push_back(t);
        // Patterns such as ";;" or " ; " leave nothing after splitting and trimming, so the entry
        // gets no line.
        if (patterns.isEmpty()) continue;
        const QString description = QString::fromStdU16String(f.description).trimmed();
        const QString list = patterns.join(u' ');
        // Both values go in with one arg() call, so a "%2" inside a description stays as written.
        // Without a description the bare patterns form the line.
        lines.push_back(description.isEmpty() ? list : QStringLiteral("%1 (%2)").arg(description, list));
    }
    // Qt splits a name filter at line breaks when it holds no ";;".
    return lines.join(u'\n');
}

save_file_dialog::save_file_dialog(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter)
    : QFileDialog(parent, caption) {
    prepare(*this, folder, filter);
    setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type the name of a file that does not exist yet.
    setFileMode(QFileDialog::AnyFile);
    // The question below replaces Qt's own, which the program cannot answer
    // through its message box.
    setOption(QFileDialog::DontConfirmOverwrite);
}

// Qt calls this when the user confirms the choice. Returning without calling the base class leaves
// the dialog open with its result unset, so the modal run goes on.
void save_file_dialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo chosen(files.front());
        // A new name needs no question. A folder goes straight to Qt's accept(), which enters it
        // instead of choosing it.
        if (chosen.exists() && !chosen.isDir()) {
            const QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(chosen.fileName()));
            // An answer other than yes counts as a refusal.
            if (current_message_box().show(this, text, windowTitle(), box_buttons::yes_no) != id_yes) return;
        }
    }
    QFileDialog::accept();
}

// Returns the pointer by reference so that it can be redirected. Both statics are made on the
// first call, and the standard object lasts until the program ends.
template <>
file_dialogs*& scoped_seam<file_dialogs>::slot() {
    static qt_file_dialogs standard;
    static file_dialogs* current = &standard;
    return current;
}

file_dialogs& current_file_dialogs() { return scoped_seam<file_dialogs>::current(); }

}  // namespace ui
