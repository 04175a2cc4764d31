#pragma once

#include <span>

#include "services/dialog_texts.h"
#include "services/shortcut_table.h"
#include "ui/dlg_base.h"

class CSheetPageTabCtrl;
class language_table;
namespace ui {
class report_list;
}

// What the shortcut dialogs show and change.
struct shortcut_dialog_sources {
    shortcut_tables& tables;        // changed in place by Create and Clear
    language_table& languages;      // texts of the built-in keys and menu names
    std::span<const dova_menu_item> menu;
    menu_label_function item_label;  // the main menu's label of a command
    text_lookup lookup;              // dialog texts; empty: languages
};

// A tab page: a child of the frame that leaves Enter and Escape to it.
class shortcut_page : public ui::dlg_base {
    Q_OBJECT
public:
    shortcut_page(const ui::dialog_template& tmpl, const shortcut_dialog_sources& sources, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void set_up_list(std::u16string_view page_section, const int (&widths)[3]);

    shortcut_dialog_sources sources_;  // a copy: the frame's goes before its children
};

// "System": the built-in keys, read only.
class CDialog_form_shortcur_sys : public shortcut_page {
    Q_OBJECT
public:
    static constexpr int template_id = 167;
    enum : int { id_list = 223 };

    CDialog_form_shortcur_sys(const shortcut_dialog_sources& sources, QWidget* parent);
    ui::report_list& list() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// "User": every menu command with its key combinations; Create binds a new
// one, Clear removes all of the marked command's.
class CDialog_form_shortcut_user : public shortcut_page {
    Q_OBJECT
public:
    static constexpr int template_id = 168;
    static constexpr int below_list_px = 155;  // room under the command list
    enum : int { id_list = 223, id_keys = 224, id_create = 1286, id_clear = 1274 };

    CDialog_form_shortcut_user(const shortcut_dialog_sources& sources, QWidget* parent);
    ui::report_list& list() const;

    // Shows the command's combinations in its row and in the key list.
    void RefreshCommandRow(int row);

protected:
    void on_command(int id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnCreateShortcut();
    void OnClearShortcuts();
    int marked_row() const;
};

// The frame: OK and the two pages under tabs. Every change is made in the
// tables at once; whoever opened the frame saves them after it closes,
// whatever way it closed.
class CDialog_form_shortcut : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 169;
    enum : int { id_tabs = 1208 };

    explicit CDialog_form_shortcut(shortcut_dialog_sources sources, QWidget* parent = nullptr);

    CSheetPageTabCtrl& tabs() const;
    // Null until the frame is first shown.
    CDialog_form_shortcur_sys* system_page() const { return system_; }
    CDialog_form_shortcut_user* user_page() const { return user_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnShortcutTabChanged();

    shortcut_dialog_sources sources_;
    CDialog_form_shortcur_sys* system_ = nullptr;
    CDialog_form_shortcut_user* user_ = nullptr;
};
