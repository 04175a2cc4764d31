#pragma once

#include <QLineEdit>

#include <functional>

#include "ui/pre_translate_filter.h"

// The in-place editor of a list row's name. Its keys are offered to `keys`
// first (true consumes); the rest it keeps, as a plain edit control does:
// an ignored Up or Down would travel on to the list under it and move the
// selection.
class rename_editor : public QLineEdit, public ui::pre_translating {
public:
    using QLineEdit::QLineEdit;
    std::function<bool(QEvent*)> keys;

    bool pre_translate(QEvent* event) override { return keys && keys(event); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
