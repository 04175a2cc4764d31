/*
 * Supplies the Qt-backed dialog runner, message box and clipboard, and the registry that opens
 * dialogs by template number. Each slot hands out a reference to a pointer that starts at the
 * standard object, so another implementation can be put in its place. The registry reports a
 * dialog it cannot make through the current message box.
 */
#include "ui/seams.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

namespace ui {

namespace {

class exec_runner final : public modal_runner {
public:
    int run(QDialog& dialog) override { return dialog.exec(); }
};

class qt_message_box final : public message_box {
public:
    int show(QWidget* parent, const QString& text, const QString& caption, box_buttons buttons) override {
        QMessageBox::StandardButtons set = QMessageBox::Ok;
        switch (buttons) {
        case box_buttons::ok: set = QMessageBox::Ok; break;
        case box_buttons::ok_cancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
        case box_buttons::yes_no: set = QMessageBox::Yes | QMessageBox::No; break;
        case box_buttons::yes_no_cancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        }
        QMessageBox box(QMessageBox::NoIcon, caption, text, set, parent);
        // Cancel has no case of its own: whatever is not Ok, Yes or No comes back as id_cancel.
        switch (box.exec()) {
        case QMessageBox::Ok: return id_ok;
        case QMessageBox::Yes: return id_yes;
        case QMessageBox::No: return id_no;
        default: return id_cancel;
        }
    }
};

class qt_clipboard final : public clipboard {
public:
    void set_text(const QString& text) override {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
    }
};

}  // namespace

template <>
clipboard*& scoped_seam<clipboard>::slot() {
    // Function statics are built at first use, so the slot is ready even when called while other
    // statics are still being set up.
    static qt_clipboard standard;
    static clipboard* current = &standard;
    return current;
}

template <>
modal_runner*& scoped_seam<modal_runner>::slot() {
    static exec_runner standard;
    static modal_runner* current = &standard;
    return current;
}

template <>
message_box*& scoped_seam<message_box>::slot() {
    static qt_message_box standard;
    static message_box* current = &standard;
    return current;
}

modal_runner& current_modal_runner() { return scoped_seam<modal_runner>::current(); }
message_box& current_message_box() { return scoped_seam<message_box>::current(); }
clipboard& current_clipboard() { return scoped_seam<clipboard>::current(); }

void dialog_factory::add(int template_id, maker make) { makers_[template_id] = std::move(make); }

bool dialog_factory::has(int template_id) const {
    const auto it = makers_.find(template_id);
    // An empty maker counts as none, by the same test as in run, so true here means run will call
    // the maker.
    return it != makers_.end() && it->second;
}

namespace {

void tell_not_available(QWidget* parent, const QString& caption) {
    current_message_box().show(parent, QStringLiteral("%1: not available in this version").arg(caption), caption,
                               box_buttons::ok);
}

}  // namespace

int dialog_factory::run(int template_id, const QString& caption, QWidget* parent) const {
    const auto it = makers_.find(template_id);
    // The maker's result is passed on unchanged. Without a maker the user is told and the caller
    // sees id_cancel, as if the dialog had been cancelled.
    if (it != makers_.end() && it->second) return it->second(parent);
    tell_not_available(parent, caption);
    return id_cancel;
}

void dialog_factory::add_modeless(int template_id, modeless_maker make) {
    modeless_makers_[template_id] = std::move(make);
    // Forgets the window of the former maker, so the next modeless() builds one with the new
    // maker. The old window is not closed here.
    modeless_made_.erase(template_id);
}

QWidget* dialog_factory::modeless(int template_id, const QString& caption, QWidget* parent) {
    // A window already made is returned as it is, and caption and parent go unused. The lookup
    // adds a null entry for a new template, which existing() also reports as null.
    if (QWidget* made = modeless_made_[template_id]) return made;
    const auto it = modeless_makers_.find(template_id);
    QWidget* made = it != modeless_makers_.end() && it->second ? it->second(parent) : nullptr;
    // A maker that gives null is treated like a missing one. Nothing is stored then, so the next
    // call tries again.
    if (!made) {
        tell_not_available(parent, caption);
        return nullptr;
    }
    modeless_made_[template_id] = made;
    return made;
}

// The window is not remembered: each call makes another, and existing() does not find it.
QWidget* dialog_factory::modeless_new(int template_id, const QString& caption, QWidget* parent) const {
    const auto it = modeless_makers_.find(template_id);
    QWidget* made = it != modeless_makers_.end() && it->second ? it->second(parent) : nullptr;
    if (!made) tell_not_available(parent, caption);
    return made;
}

// Looks without making anything, and gives null when no window is recorded for the template.
QWidget* dialog_factory::existing(int template_id) const {
    const auto it = modeless_made_.find(template_id);
    return it != modeless_made_.end() ? it->second.data() : nullptr;
}

dialog_factory& dialogs() {
    static dialog_factory factory;
    return factory;
}

}  // namespace ui
