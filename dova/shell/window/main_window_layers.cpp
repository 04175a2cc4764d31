// The main window's side of the layer panel: the panel over control 1000
// and the host services that reach it.
#include <QCheckBox>

#include "dialogs/layers/layer_list_view_box.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"
#include "tools/tool_manager.h"

// Must run before the methods below that use layer_panel_, since they do not test it for null;
// layer_list_ must exist by then. Core, colours and types are taken from env_ as they stand now,
// while the work handle is asked for anew through its lambda.
void CdovaDlg::CreateLayerPanel() {
    layer_panel::links links;
    links.core = env_.core;
    links.work = [this] { return Work(); };
    links.host = this;
    links.colours = env_.colours;
    links.types = env_.layer_types;
    links.layout_panels = [this] {
        layer_count_ = layer_panel_->count();
        LayoutPanels();
    };
    links.focus_board_view = [this] { FocusBoardView(); };
    links.repaint_board_view = [this] { PaintBoardView(); };
    // Only a board with items leaves a fit waiting to be seen; fitting an empty one clears the
    // flag.
    links.view_fitted = [this] { fit_unseen_ = BoardHasItems(); };
    links.pick_colour = env_.pick_colour ? env_.pick_colour : SelectColorDlgPicker(this, env_.layer_types);
    layer_panel_ = std::make_unique<layer_panel>(*layer_list_, std::move(links));
}

void CdovaDlg::SyncLayerList() { layer_panel_->SyncLayerList(); }

void CdovaDlg::RegisterNewLayers() { layer_panel_->RegisterNewLayers(); }

void CdovaDlg::RefillLayerList() { layer_panel_->RefillLayerList(); }

int32_t CdovaDlg::SelectedLayerRow() const { return layer_panel_->selected_row(); }

std::vector<int32_t> CdovaDlg::LayerKinds() const {
    std::vector<int32_t> kinds;
    for (const layer_para_ex& r : layer_panel_->records()) kinds.push_back(r.kind);
    return kinds;
}

void CdovaDlg::SelectLayerRow(int32_t row) { layer_panel_->set_selected_row(row); }

// The flag gets its earlier value back instead of false, so a caller that had already set
// keep_view still has it set afterwards.
void CdovaDlg::RegisterNewLayersKeepingView() {
    const bool kept = layer_panel_->keep_view;
    layer_panel_->keep_view = true;
    layer_panel_->RegisterNewLayers();
    layer_panel_->keep_view = kept;
}

// Works before tools are attached: the list is refilled and the window repainted, and only the
// board redraw is left out.
void CdovaDlg::RedrawAll() {
    layer_panel_->RefillLayerList();
    if (tools_) tools_->RedrawBoard();
    update();
}

void CdovaDlg::RefreshAfterLayerChange() { layer_panel_->RefreshAfterLayerChange(); }

void CdovaDlg::FitViewToBoard() { layer_panel_->FitViewToBoard(); }

void CdovaDlg::FocusBoardView() { focus_box_->setFocus(Qt::OtherFocusReason); }
