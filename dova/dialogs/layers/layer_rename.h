#pragma once

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

#include "common/layer_para_ex.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class CVIEWBOX;
class QLineEdit;

// Renames every layer of the board in one list, editing the names in place
// over the rows. The check boxes switch the layers' visibility, and the
// selected row is the board's current layer. The dialog only edits the
// working names; the caller applies them after OK.
class LayerNamesChange2 : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 209;
    enum : int { id_list = 1000, id_edit = 1074 };

    // What the dialog reaches of the main window and the board.
    struct links {
        std::function<int()> layer_count;
        // The main window's record of a layer (colour, draw mode, visible
        // flag), null past the layers.
        std::function<const layer_para_ex*(int layer)> record;
        // The main window's selected layer row (-1: none).
        std::function<int()> selected_row;
        std::function<void(int row)> set_selected_row;
        std::function<void(int layer)> set_cur_layer;   // the board's current layer
        std::function<int(int layer)> get_layer_draw;   // the board's visibility of a layer
        // Sets the record's visible flag and the board's visibility.
        std::function<void(int layer, int on)> set_layer_draw;
        std::function<void()> redraw_board;
    };

    // working_names: one code page 936 name per layer in layer order; the
    // dialog changes the entries in place and must not outlive them.
    LayerNamesChange2(std::vector<std::string>& working_names, links l, QWidget* parent = nullptr);

    // The rename dialog shown last and not destroyed since, or null. The
    // list's left-button release reaches the dialog through it.
    static LayerNamesChange2* OpenDialog();

    text_lookup lookup;  // empty: the program's language table

    CVIEWBOX& list() const;
    QLineEdit& editor() const;
    // The row whose name the editor shows, -1 when none.
    int edit_row() const { return m_editRow; }
    // The list's selected row, -1 when none.
    int selected_row() const;

    // Stores the editor's text, then puts the editor over the row with its
    // name selected; a row that does not exist leaves it where it is.
    void BeginEdit(int row);
    // The editor's text becomes the working name of the row in edit.
    void CommitEdit();
    // The selection moved: the board's current layer follows, the layers
    // take their rows' checks, and the selected row goes into edit.
    void OnLbnSelchangeList();
    // Only the selected row's layer stays visible, unless the double click
    // was at the row's right end (pos in list viewport coordinates).
    void OnLbnDblclkList(QPoint pos);

protected:
    void showEvent(QShowEvent* event) override;
    void on_ok() override;

private:
    // The editor's keys, before the editor sees them; true consumes.
    bool EditorKey(QEvent* event);
    void SelectRow(int row);
    int layer_rows() const;  // rows that stand for layers of the board
    void RightClick(int row);

    std::vector<std::string>& names_;
    links links_;
    int m_editRow = -1;
    bool initialised_ = false;
};
