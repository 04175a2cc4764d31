// The main window's side of the line-width panel: the tool host services
// the drawing and rotate tools reach it through.
#include "dialogs/annotation/add_text_panel.h"
#include "dialogs/pads/add_pad_width.h"
#include "services/main_settings.h"
#include "shell/window/main_window.h"

// Builds the panel's owner at the first call and returns the same object from then on. Code that
// must not create it tests line_width_ instead.
add_line_width_panel& CdovaDlg::LineWidthPanel() {
    if (!line_width_) {
        add_line_width_panel::links l;
        l.main_window = this;
        l.router = [this](QEvent* event) { return pre_translate(event); };
        // Asked at each use, so a changed unit setting is seen; without settings the factor is
        // 25.4.
        l.unit_factor = [this] { return unit_settings_ ? unit_settings_->DisplayUnitFactor : 25.4; };
        line_width_ = std::make_unique<add_line_width_panel>(std::move(l));
    }
    return *line_width_;
}

bool CdovaDlg::ToolOptionPanelExists() const { return line_width_ && line_width_->panel() != nullptr; }

void CdovaDlg::ShowToolOptionPanel(bool show) {
    add_line_width_panel& p = LineWidthPanel();
    p.ShowAddLineWidthPanel(show);
    // Taken after the show call, because panel() can be null while line_width_ exists. moveEvent
    // hands floating_ to the placing of the panels.
    floating_.line_width = p.panel();
}

double CdovaDlg::ReadToolOptionWidth() { return LineWidthPanel().ReadAddLineWidth(); }

void CdovaDlg::SetToolOptionPanel(std::u16string_view label, std::u16string_view value) {
    LineWidthPanel().ShowLabelAndValue(label, value);
}

double CdovaDlg::ReadToolOptionAngle() {
    // Reading the angle creates nothing: with no panel the answer is 0.0.
    const CDialog_addpad_or* p = line_width_ ? line_width_->panel() : nullptr;
    return p ? p->Value() : 0.0;
}

void CdovaDlg::ShowAddTextOptions(bool show) {
    auto* panel = qobject_cast<CDialog_addtext*>(floating_.add_text.data());
    if (panel == nullptr) return;
    if (show) panel->show();
    else if (panel->AutoHide()) panel->hide();
}
