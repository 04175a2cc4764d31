#pragma once

class QEvent;

namespace ui {

// Installs, once per application object, the filter that offers keyboard
// and mouse input to dlg_base::pre_translate of the receiver's dialogs, from
// the receiver up to its window, before the receiver sees it.
void ensure_pre_translate_filter();

// Whether an event is one pre_translate sees.
bool is_pre_translated(const QEvent& event);

}  // namespace ui
