#pragma once

#include <cstdint>
#include <functional>

#include "common/boardcore_api.h"
#include "dialogs/parts/library_windows.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class QListWidget;
class QLineEdit;

struct named_list_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    // The preview (named-object mode) made in place of the frame, and the
    // list index it paints (g_preview_index). Null maker: a plain frame.
    preview_maker make_preview;
    int32_t* preview_index = nullptr;
    text_lookup lookup;
};

// The named list (template 165), modal: the names of boardcore's named
// objects, newest first, with a preview of the current one; a name is
// renamed in place (Enter on the row, Enter again), one entry deleted or
// the whole library cleared. boardcore writes its file at every change.
class CDialog_Named_table : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 165;
    enum : int { id_list = 1263, id_preview = 1062, id_rename = 1081, id_delete = 1029, id_clear = 1030 };

    explicit CDialog_Named_table(named_list_links links, QWidget* parent = nullptr);

    QListWidget& list() const;
    QLineEdit& rename_edit() const;
    QWidget* preview() const { return preview_; }
    int rename_row() const { return rename_row_; }

    void OnLbnSelchangeList();
    void OnBnClickedDelete();
    void OnBnClickedClear();
    void CommitRename();

protected:
    void on_command(int id) override;
    void on_cancel() override;
    bool pre_translate(QEvent* event) override;

private:
    void fill_list();
    void refill_and_select();
    void paint_preview();
    void* work() const;
    int32_t preview_index() const;
    void set_preview_index(int32_t index);

    named_list_links links_;
    QWidget* preview_ = nullptr;
    int rename_row_ = -1;
    int32_t own_index_ = -1;  // without a program-wide index
};

// The choice of one named object (template 166), modal. Property "names"
// (QStringList) is read when it is shown; OK leaves the chosen entry in
// "chosen_index" (int, -1 for none).
class CDialog_sel_aname_only : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 166;
    enum : int { id_names = 1166 };

    explicit CDialog_sel_aname_only(const text_lookup& lookup, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void on_ok() override;

private:
    bool filled_ = false;
};
