/*
 * Moves one number, the width of added lines, between the settings and a small panel that is
 * created once and then only shown or hidden. The setting is kept in inches while the panel shows
 * the display unit, so the value is multiplied by unit_factor() on the way out and divided by it
 * on the way back. An edit in the panel reaches the setting through the valueChanged callback,
 * which ShowAddLineWidthPanel connects and ShowLabelAndValue cuts.
 */
#include "shell/layers/line_width_panel.h"

#include <QGuiApplication>
#include <QLineEdit>

#include "dialogs/pads/add_pad_width.h"
#include "services/ini_store.h"
#include "shell/window/floating_panels.h"

namespace {

constexpr char settings_section[] = "DOVA_MAIN";
constexpr char width_key[] = "default_addline_width";
constexpr double default_unit_factor = 25.4;  // mm, the start-up unit

bool windows_placed_by_system() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

// The result is always above zero because ReadAddLineWidth and StoreAddLineWidth divide by it; a
// zero, negative or NaN factor gives way to 25.4.
double add_line_width_panel::unit_factor() const {
    const double f = links_.unit_factor ? links_.unit_factor() : default_unit_factor;
    return f > 0 ? f : default_unit_factor;
}

void add_line_width_panel::ShowAddLineWidthPanel(bool show) {
    if (links_.main_window == nullptr) return;
    if (!show) {
        if (panel_) panel_->hide();
        return;
    }
    if (!panel_) {
        panel_ = new CDialog_addpad_or(links_.main_window);
        panel_->lookup = links_.texts;
        panel_->main_router = links_.router;
    }
    CDialog_addpad_or& p = *panel_;
    // Shown first: its frame size is known only then.
    p.show();
    // A Wayland client cannot position its own top-level windows, so the place is computed only on
    // other platforms.
    if (!windows_placed_by_system()) {
        floating_panel_sizes sizes;
        sizes.line_width = p.frameGeometry().size();
        if (const auto at = FloatingPanelPlaces(links_.main_window->frameGeometry(), sizes).line_width) p.move(*at);
    }
    p.set_text(CDialog_addpad_or::id_label,
               QString::fromStdU16String(LookupText(links_.texts, u"CDialog_addpad_or", u"width_1", u"\u5bbd")));
    // The callback is set after the text, so showing the stored width does
    // not write it back rounded to four places.
    p.valueChanged = nullptr;
    const double width = links_.settings ? links_.settings->GetDouble(settings_section, width_key, 0.0) : 0.0;
    // A stored 0.01 inch shows as 0.254 with the factor 25.4.
    p.SetAddPadWidthText(width * unit_factor());
    p.valueChanged = [this](double v) { StoreAddLineWidth(v); };
}

double add_line_width_panel::ReadAddLineWidth() {
    const double v = panel_ ? panel_->Value() : 0.0;
    const double inches = v / unit_factor();
    if (links_.settings) links_.settings->WriteDouble(settings_section, width_key, inches);
    return inches;
}

void add_line_width_panel::StoreAddLineWidth(double value) {
    if (links_.settings) links_.settings->WriteDouble(settings_section, width_key, value / unit_factor());
}

void add_line_width_panel::ShowLabelAndValue(std::u16string_view label, std::u16string_view value) {
    if (!panel_) return;
    // The callback stays cut until ShowAddLineWidthPanel(true) sets it again, which also restores
    // the width label.
    panel_->valueChanged = nullptr;
    panel_->set_text(CDialog_addpad_or::id_label, QString::fromStdU16String(std::u16string(label)));
    panel_->value_edit().setText(QString::fromStdU16String(std::u16string(value)));
    panel_->value_edit().selectAll();
}
