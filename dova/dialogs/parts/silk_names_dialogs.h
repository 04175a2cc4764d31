#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/parts/silk_names_edit.h"
#include "services/dialog_texts.h"
#include "ui/dlg_base.h"

class QLineEdit;
class QTreeWidget;

// One layer as the size window's combo lists it.
struct silk_layer_choice {
    std::u16string name;
    bool visible = false;
};

// The size window: the silkscreen layer and the size of one character,
// typed or taken from a box dragged on the board. Floating, made once.
class CDialog_get_pn_from_silk : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 185;
    enum : int { id_layer = 1166, id_width = 1232, id_height = 1233 };

    // layers: the board's layers in order; show_characters: the character
    // window filled and shown after a search with candidates.
    CDialog_get_pn_from_silk(std::shared_ptr<silk_names_edit> edit, std::function<std::vector<silk_layer_choice>()> layers,
                             std::function<void()> show_characters, const text_lookup& lookup, QWidget* parent = nullptr);

public slots:
    // A box dragged on the board [in]; a click changes nothing.
    void SetCharSize(double width, double height);

protected:
    void on_ok() override;
    void on_cancel() override { hide(); }
    void showEvent(QShowEvent* event) override;

private:
    void fill_layers();

    std::shared_ptr<silk_names_edit> edit_;
    std::function<std::vector<silk_layer_choice>()> layers_;
    std::function<void()> show_characters_;
};

// The character window: each shape the search could not name, with its
// picture, the character glyphscan suggests and how often it occurs; the
// user names them row by row in an editor over column "C".
class CDialog_get_pn_from_s_cnf : public ui::dlg_base {
    Q_OBJECT
public:
    static constexpr int template_id = 186;
    enum : int { id_list = 223, id_editor = 1326, id_glyph_name = 1017, id_add = 1016, id_redraw = 1205 };
    enum : int { column_image = 0, column_char = 1, column_count = 2 };

    CDialog_get_pn_from_s_cnf(std::shared_ptr<silk_names_edit> edit, const text_lookup& lookup, QWidget* parent = nullptr);

    QTreeWidget& list() const;
    QLineEdit& editor() const;

public slots:
    void FillTemplates();

protected:
    void on_command(int id) override;
    void on_ok() override;
    void on_cancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_selection_changed();
    void open_editor();
    void select_row(int row);

    std::shared_ptr<silk_names_edit> edit_;
    bool filling_ = false;
};
