// The board view's scroll bars: ranges from the board's extents about the
// view centre, and a scroll step that moves the view by 30 pixels.
#include <QScrollBar>

#include "shell/window/main_window.h"
#include "shell/view/view_scrollbars.h"
#include "tools/tool_manager.h"

namespace {

void apply(QScrollBar& bar, const scroll_bar_state& s) {
    bar.setRange(0, std::max(s.maximum, 0));
    bar.setSliderPosition(s.position);
    bar.setValue(s.position);
}

scroll_action action_of(const QScrollBar& bar, int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub: return scroll_action::line_back;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd: return scroll_action::line_forward;
    case QAbstractSlider::SliderToMinimum: return scroll_action::to_start;
    case QAbstractSlider::SliderToMaximum: return scroll_action::to_end;
    // With tracking off, a thumb move reaches here only once it is let go.
    case QAbstractSlider::SliderMove: return bar.isSliderDown() ? scroll_action::other : scroll_action::thumb_released;
    default: return scroll_action::other;
    }
}

}  // namespace

void CdovaDlg::ConnectScrollBars() {
    // Qt has already moved the thumb for the action; the handler decides
    // where it ends, and the value follows.
    connect(horizontal_, &QAbstractSlider::actionTriggered, this, [this](int action) { OnHScroll(action); });
    connect(vertical_, &QAbstractSlider::actionTriggered, this, [this](int action) { OnVScroll(action); });
}

void CdovaDlg::UpdateScrollBars() {
    if (env_.core == nullptr || env_.core->_getPCBBodyRect == nullptr || env_.core->_DPtoLPex == nullptr) return;
    double extents[4] = {};
    env_.core->_getPCBBodyRect(work_, extents);
    const int32_t corners[4] = {0, 0, view_size_.width, view_size_.height};
    geo_point board[2];
    env_.core->_DPtoLPex(work_, corners, board, 2);
    const std::optional<scroll_bars_state> bars = ScrollBarsFor(extents, board[0], board[1], view_size_.width);
    if (!bars) return;
    apply(*horizontal_, bars->horizontal);
    apply(*vertical_, bars->vertical);
}

void CdovaDlg::OnHScroll(int action) { OnScroll(*horizontal_, action, 1); }
void CdovaDlg::OnVScroll(int action) { OnScroll(*vertical_, action, 2); }

bool CdovaDlg::OnScroll(QScrollBar& bar, int action, int axis) {
    const int32_t p = bar.value();
    const std::optional<int32_t> n = ScrollTarget(action_of(bar, action), p, bar.sliderPosition(), bar.maximum());
    if (!n) {
        bar.setSliderPosition(p);
        return false;
    }
    if (*n != p && env_.core != nullptr) {
        const int32_t moved = (*n - p) * scroll_step_px;
        // Right moves the board left; down moves it up.
        env_.core->_moveOffsetDP(work_, axis, axis == 1 ? -moved : moved);
        if (tools_ != nullptr) tools_->RedrawBoard();
        else SyncLayerList();
    }
    bar.setSliderPosition(*n);
    FocusBoardView();
    return true;
}
