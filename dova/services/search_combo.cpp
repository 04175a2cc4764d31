/*
 * Narrows an editable combo box while the user types. pre_translate acts on key releases, when the
 * edit already holds the new text: filtering keys run filter(), Return takes the first item, and
 * no event is consumed. filter() rebuilds the list from a snapshot instead of the narrowed list,
 * so deleting characters brings items back.
 */
#include "services/search_combo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

#include <cstdio>

#include "ui/vk_map.h"

namespace {

constexpr int vk_clear = 12;
constexpr int vk_back = 8;
constexpr int vk_return = 13;

// Keys turned down here, such as the arrow keys, leave the list as it is, so the user can move
// through it.
bool filters(int vk) {
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || (vk >= 96 && vk <= 111) || vk == vk_back ||
           vk == vk_clear;
}

}  // namespace

QStringList filter_items(const QStringList& full, const QString& typed) {
    if (typed.isEmpty()) return full;
    const QLocale locale;
    const QString key = locale.toUpper(typed);
    QStringList prefix, inner;
    for (const QString& item : full) {
        const qsizetype at = locale.toUpper(item).indexOf(key);
        if (at == 0) prefix.push_back(item);
        else if (at > 0) inner.push_back(item);
    }
    return prefix + inner;
}

cs_combobox::cs_combobox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Qt's own completion and insertion would change the typed text and
    // the list behind the filter's back.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    ui::ensure_pre_translate_filter();
}

void cs_combobox::ResetItems() {
    own_items_.clear();
    clear();
}

void cs_combobox::open_list() {
    if (!view()->isVisible()) showPopup();
}

void cs_combobox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    open_list();
}

bool cs_combobox::pre_translate(QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) open_list();
        return false;
    }
    if (event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int vk = ui::vk_from_qt(key->key(), key->modifiers(), key->nativeScanCode(), ui::x_keycodes_in_use());
    if (vk == vk_return) select_first();
    else if (filters(vk)) filter();
    return false;
}

void cs_combobox::select_first() {
    if (count() == 0) return;
    setCurrentIndex(0);
    // Also when item 0 was current already: the typed text gives way to it.
    setEditText(itemText(0));
}

void cs_combobox::filter() {
    const QString typed = lineEdit()->text().left(max_typed_chars);
    // A trace line users and support rely on to see what was searched.
    std::printf("%d  %s\n", static_cast<int>(typed.size()), typed.toUtf8().constData());
    std::fflush(stdout);
    // Empty items are left out. A snapshot that stayed empty is taken again at the next filtering
    // key.
    if (own_items_.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            if (!itemText(i).isEmpty()) own_items_.push_back(itemText(i));
        }
    }
    const QStringList shown = filter_items(own_items_, typed);
    clear();
    addItems(shown);
    open_list();
    // Rebuilding the list can change the edit's text, so the typed text is put back with the
    // cursor at its end. Text beyond max_typed_chars is cut from the edit as well.
    lineEdit()->setText(typed);
    lineEdit()->end(false);
}
