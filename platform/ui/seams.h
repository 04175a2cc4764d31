#pragma once

#include <QString>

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
// when the dialog was cancelled.
class file_dialogs {
public:
    virtual ~file_dialogs() = default;
    virtual std::optional<QString> open_file(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) = 0;
    virtual std::optional<QString> save_file(QWidget* parent, const QString& caption, const QString& folder,
                                             const QString& filter) = 0;
    virtual std::optional<QString> choose_folder(QWidget* parent, const QString& caption,
                                                 const QString& folder) = 0;
};

// The program's runner and message box: the Qt ones unless replaced.
modal_runner& current_modal_runner();
message_box& current_message_box();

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

using scoped_modal_runner = scoped_seam<modal_runner>;
using scoped_message_box = scoped_seam<message_box>;

// The one way to open a dialog by its template id. Dialogs not built yet
// have no maker: the user is told once per request and the answer is Cancel.
class dialog_factory {
public:
    // Builds and runs the dialog (through the modal runner), giving its result.
    using maker = std::function<int(QWidget* parent)>;

    void add(int template_id, maker make);
    bool has(int template_id) const;
    int run(int template_id, const QString& caption, QWidget* parent = nullptr) const;

private:
    std::map<int, maker> makers_;
};

// The program's factory.
dialog_factory& dialogs();

}  // namespace ui
