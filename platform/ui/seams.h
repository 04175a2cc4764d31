#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

class QDialog;
class QWidget;

namespace ui {

// Results of a modal run and of message boxes.
enum dialog_result : int { id_ok = 1, id_cancel = 2, id_yes = 6, id_no = 7 };

// Runs a dialog modally and gives its result. Tests put in a runner that
// scripts the dialog instead of waiting for a user.
class modal_runner {
public:
    virtual ~modal_runner() = default;
    virtual int run(QDialog& dialog) = 0;
};

// The buttons a message box offers.
enum class box_buttons { ok, ok_cancel, yes_no, yes_no_cancel };

// Asks the user; answers id_ok, id_cancel, id_yes or id_no.
class message_box {
public:
    virtual ~message_box() = default;
    virtual int show(QWidget* parent, const QString& text, const QString& caption, box_buttons buttons) = 0;
};

// File and folder choice. Names come back as the user chose them, nothing
// when the dialog was cancelled. An empty folder leaves the dialog's own.
class file_dialogs {
public:
    virtual ~file_dialogs() = default;
    virtual std::optional<QString> open_file(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) = 0;
    // Several files of one folder, in the order the dialog lists them.
    virtual std::optional<QStringList> open_files(QWidget* parent, const QString& caption, const QString& folder,
                                                  const QString& filter) = 0;
    // file_name: the name proposed. The user is asked before an existing
    // file is chosen, so callers need not ask again for the name returned.
    virtual std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter, const QString& file_name = {}) = 0;
    virtual std::optional<QString> choose_folder(QWidget* parent, const QString& caption,
                                                 const QString& folder) = 0;
};

// Text put on the system clipboard. Tests put in one that keeps it.
class clipboard {
public:
    virtual ~clipboard() = default;
    virtual void set_text(const QString& text) = 0;
};

// The program's runner, message box, file dialogs and clipboard: the Qt
// ones unless replaced.
modal_runner& current_modal_runner();
message_box& current_message_box();
file_dialogs& current_file_dialogs();
clipboard& current_clipboard();

// Replaces the program's runner or message box for the object's lifetime.
template <class Seam>
class scoped_seam {
public:
    explicit scoped_seam(Seam& replacement) : previous_(slot()) { slot() = &replacement; }
    ~scoped_seam() { slot() = previous_; }
    scoped_seam(const scoped_seam&) = delete;
    scoped_seam& operator=(const scoped_seam&) = delete;

    static Seam& current() { return *slot(); }

private:
    static Seam*& slot();
    Seam* previous_;
};
template <>
modal_runner*& scoped_seam<modal_runner>::slot();
template <>
message_box*& scoped_seam<message_box>::slot();
template <>
file_dialogs*& scoped_seam<file_dialogs>::slot();
template <>
clipboard*& scoped_seam<clipboard>::slot();

using scoped_modal_runner = scoped_seam<modal_runner>;
using scoped_message_box = scoped_seam<message_box>;
using scoped_file_dialogs = scoped_seam<file_dialogs>;
using scoped_clipboard = scoped_seam<clipboard>;

// The one way to open a dialog by its template id. Dialogs not built yet
// have no maker: the user is told once per request and the answer is Cancel.
class dialog_factory {
public:
    // Builds and runs the dialog (through the modal runner), giving its result.
    using maker = std::function<int(QWidget* parent)>;

    void add(int template_id, maker make);
    bool has(int template_id) const;
    int run(int template_id, const QString& caption, QWidget* parent = nullptr) const;

    // Dialogs that stay once made (modeless): the maker builds one as a child
    // of parent, which owns it. The first request makes it, later ones give
    // the same dialog while it lives. Without a maker the user is told and
    // the answer is null.
    using modeless_maker = std::function<QWidget*(QWidget* parent)>;
    void add_modeless(int template_id, modeless_maker make);
    QWidget* modeless(int template_id, const QString& caption, QWidget* parent = nullptr);
    // A further dialog of a modeless template at every request, beside any
    // made before (windows the user may open several of, and dialogs built,
    // run and destroyed by their launcher). The factory keeps none of them:
    // the parent owns each, or the caller when it gives none. Without a
    // maker the user is told and the answer is null.
    QWidget* modeless_new(int template_id, const QString& caption, QWidget* parent = nullptr) const;
    // The dialog modeless() made for the template while it lives, else null;
    // never makes one.
    QWidget* existing(int template_id) const;

private:
    std::map<int, maker> makers_;
    std::map<int, modeless_maker> modeless_makers_;
    std::map<int, QPointer<QWidget>> modeless_made_;
};

// The program's factory.
dialog_factory& dialogs();

}  // namespace ui
