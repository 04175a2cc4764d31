#pragma once

#include "dialogs/layers/replace_by_name_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

// Replace the selection by a stored object chosen by name: a named object
// of the board or a shape of one of the user's shape libraries, shown over
// the board at the selection while the dialog is open, moved and turned by
// its buttons; OK has boardcore replace the selection there, as one undo
// step. Modal. Every way out (OK, Cancel, Esc, the close box, destruction)
// takes the preview away.
class CSelect_Aname_form : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 164;
    enum : int {
        id_library_filter = 1021,
        id_libraries = 1027,
        id_name_filter = 1022,
        id_names = 1166,
        id_move_step = 1259,
        id_turn_step = 1260,
        id_up = 1255,
        id_down = 1258,
        id_left = 1257,
        id_right = 1256,
        id_turn = 1261,
        id_auto_turn = 1262,
    };

    // lookup empty: the program's language table.
    CSelect_Aname_form(replace_by_name_links links, const text_lookup& lookup, QWidget* parent = nullptr);
    ~CSelect_Aname_form() override;

    const replace_by_name_edit& edit() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;

private:
    // The lists and the step fields from the edit object, and back.
    void load();
    void store();

    replace_by_name_links links_;
    replace_by_name_edit edit_;
    bool loading_ = false;
    bool shown_ = false;
};
