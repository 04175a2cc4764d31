#pragma once

#include <QPointer>

#include <functional>
#include <string_view>

#include "dialogs/pads/add_pad_width.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"

class QEvent;
class QWidget;

// The main window's side of the line-width panel: made on the first show
// and kept, placed beside the main window, and the bridge between its value
// (in the display unit) and the setting "DOVA_MAIN"/"default_addline_width"
// (inches) that the line tools draw with.
class add_line_width_panel {
public:
    struct links {
        QWidget* main_window = nullptr;           // the parent; nothing is shown without it
        std::function<bool(QEvent*)> router;      // the main window's input routing
        std::function<double()> unit_factor;      // display units per inch
        CIni* settings = nullptr;                 // holds section "DOVA_MAIN"; none: nothing stored
        text_lookup texts;                        // empty: the program's language table
    };

    explicit add_line_width_panel(links l) : links_(std::move(l)) {}
    links& connections() { return links_; }

    // Shows the panel for the line tools (made on first use), with the
    // stored width in the display unit and the width label; or hides it.
    void ShowAddLineWidthPanel(bool show);
    // The panel's width in inches (0 without the panel), stored as well.
    double ReadAddLineWidth();
    // A width in the display unit, stored in inches.
    void StoreAddLineWidth(double value);
    // The rotate tool's use: its label and value text. The value is then no
    // width, so it stops reaching the width setting.
    void ShowLabelAndValue(std::u16string_view label, std::u16string_view value);

    // Null until the first show.
    CDialog_addpad_or* panel() const { return panel_.data(); }

private:
    double unit_factor() const;

    links links_;
    QPointer<CDialog_addpad_or> panel_;
};
