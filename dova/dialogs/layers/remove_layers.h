#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

namespace ui {
class check_list;
}

// Lists every layer with a check box and removes the checked ones on OK.
// The first two layers, the board's pad layers, can never be checked: the
// dialog itself is the confirmation, and a removal cannot be undone.
class CRemoveLayerForm : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 139;
    enum : int { id_list = 1030, id_check_all = 1029, id_check_empty = 1032 };

    // What the form asks of the board.
    struct board_access {
        std::function<int(int layer)> object_count;  // items of a layer
        std::function<void(int layer)> remove_layer;
    };

    // layer_names: the main layer list's layers in order, code page 936.
    // *removed is set true when at least one layer was removed.
    CRemoveLayerForm(std::vector<std::string> layer_names, bool* removed, board_access board,
                     QWidget* parent = nullptr);

    text_lookup lookup;  // empty: the program's language table

    ui::check_list& list() const;

protected:
    void showEvent(QShowEvent* event) override;
    void on_command(int id) override;
    void on_ok() override;

private:
    void uncheck_pad_layers();

    std::vector<std::string> layer_names_;
    bool* removed_;
    board_access board_;
    bool initialised_ = false;
};
