// The main window's side of the board view: the view in place of control
// 1011, the host services the tool manager's redraw calls, and the floating
// panels that follow the window.
#include <QLabel>
#include <QMoveEvent>

#include "shell/view/board_redraw.h"
#include "shell/view/image_view.h"
#include "shell/window/main_window.h"

void CdovaDlg::CreateBoardView() {
    view_ = new CImageView(client_);
    // Its paints end the time a fresh fit follows the view's size.
    view_->installEventFilter(this);
    board_view_links links;
    links.core = env_.core;
    links.host = this;
    links.sync_layer_list = [this] { SyncLayerList(); };
    links.caption_text = [this] { return status_right_ ? status_right_->text().toStdU16String() : std::u16string(); };
    print_frames_ = std::make_unique<print_frame_drag>();
    links.frames = print_frames_.get();
    view_->Attach(std::move(links));
    overlays_ = std::make_unique<view_overlays>(*view_);
}

void CdovaDlg::AttachTools(dova::tools::tool_manager* tools) {
    tools_ = tools;
    keys_.links().tools = tools;
    view_->links().tools = tools;
    overlays_->set_tools(tools);
    layer_panel_->set_tools(tools);
}

std::vector<dova::tools::print_frame_point> CdovaDlg::PrintFrames() const {
    return print_frames_ ? print_frames_->frames : std::vector<dova::tools::print_frame_point>{};
}

bool CdovaDlg::RepaintEnabled() const { return view_->view_ready; }

void CdovaDlg::PaintBoardView() { view_->paint_now(); }

void CdovaDlg::ResetSeeThroughCounter() { view_->picture().pass_counter = 0; }

boardcore_layer_callback CdovaDlg::SeeThroughCallback() const { return &PartColourDrawCallback; }

void CdovaDlg::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    PlaceFloatingPanels(*this, floating_);
}
