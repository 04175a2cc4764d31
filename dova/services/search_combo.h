#pragma once

#include <QComboBox>
#include <QStringList>

#include "ui/pre_translate_filter.h"

// An editable combo box that narrows its list to the items containing the
// typed text: those that begin with it first, then those that contain it
// further on, each in list order. The full list it filters is a snapshot
// taken at the first filtering key after construction or ResetItems; items
// the owner adds later without ResetItems are never offered.
class cs_combobox : public QComboBox, public ui::pre_translating {
    Q_OBJECT
public:
    // At most this many typed characters take part [characters].
    static constexpr int max_typed_chars = 100;

    explicit cs_combobox(QWidget* parent = nullptr);

    // Empties the snapshot and the combo box; owners call it before refilling.
    void ResetItems();
    const QStringList& own_items() const { return own_items_; }

    bool pre_translate(QEvent* event) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void filter();
    void select_first();
    void open_list();

    QStringList own_items_;
};

// The items of full that contain typed, ignoring case by the locale's upper
// case: prefix matches first, then inner matches, each in list order. An
// empty typed text gives the whole list.
QStringList filter_items(const QStringList& full, const QString& typed);
