#pragma once

class QEvent;
class QObject;

namespace ui {

// A control that sees the keyboard and mouse input of itself and of its
// children before they do: after the controls between it and the receiver,
// before its dialog. True consumes the event.
class pre_translating {
public:
    virtual bool pre_translate(QEvent* event) = 0;

protected:
    ~pre_translating() = default;
};

// Installs, once per application object, the filter that offers keyboard
// and mouse input to the pre_translate of the receiver's controls and dialogs, from
// the receiver up to its window, before the receiver sees it.
void ensure_pre_translate_filter();

// The control the input now offered to pre_translate was sent to (a
// dialog's pre_translate sees its controls' input, not who got it); null
// outside an offer.
QObject* pre_translate_receiver();

// Whether an event is one pre_translate sees.
bool is_pre_translated(const QEvent& event);

}  // namespace ui
