/*
 * Draws lists as grids and turns mouse releases over their headers into a stored column, a role
 * menu or a callback. Both list classes inspect the release in pre_translate and find the column
 * through section_at and role_section_at. CxyListCtrl objects share one menu, so the list that
 * opened it is kept beside it as the target, and a chosen entry is emitted from that list.
 * SetGridColumns and FilterListWindowKeys are helpers for the windows that hold such lists.
 */
#include "services/xy_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <memory>

namespace {

// Text sits this far right of the cell's left edge and this far above its
// bottom [px].
constexpr int text_left_px = 3;
constexpr int text_bottom_px = 2;

class grid_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        const QRect cell = option.rect;
        // From (left - 1, top - 1) to the cell's own right and bottom edge:
        // the frame's left and top lines fall on the previous cell's right
        // and bottom lines, so neighbours share one grey line.
        const QRect frame(cell.left() - 1, cell.top() - 1, cell.width() + 1, cell.height() + 1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(frame, selected ? palette.highlight() : palette.base());
        // Width 0 is a cosmetic pen: one pixel wide whatever the painter's scale.
        painter->setPen(QPen(QColor(QRgb(xy_grid_list::grid_grey)), 0));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so both shrink by 1. A cell at x 10 of width 50 gets lines at 9 and 59, and the
        // next cell, at 60, draws its left line at 59 again.
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRect(QPoint(cell.left() + text_left_px, cell.top()),
                                QPoint(cell.right(), cell.bottom() - text_bottom_px)),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
};

// The one role menu of the process and the list it was last opened for.
struct role_menu_state {
    std::unique_ptr<QMenu, void (*)(QMenu*)> menu{nullptr, [](QMenu* m) {
        // Widgets may be deleted only while the application object lives;
        // at process exit after it the memory goes with the process.
        if (QApplication::instance()) delete m;
    }};
    // Becomes null when that list is deleted, so a choice made afterwards is dropped instead of
    // reaching a dead object.
    QPointer<CxyListCtrl> target;
};

role_menu_state& role_menu_slot() {
    static role_menu_state state;
    return state;
}

}  // namespace

std::vector<std::u16string>& xy_column_role_names() {
    static std::vector<std::u16string> names;
    return names;
}

xy_grid_list::xy_grid_list(QWidget* parent) : ui::report_list(parent) {
    column_roles.fill(-1);
    // The view does not own its delegate; the list as parent deletes it.
    setItemDelegate(new grid_delegate(this));
    ui::ensure_pre_translate_filter();
}

int xy_grid_list::section_at(QPoint global) const {
    const QHeaderView* head = header();
    if (head->count() < 1) return -1;
    // Section positions are relative to the header's viewport, so the global point is converted
    // before the test and the lookup.
    const QPoint pos = head->viewport()->mapFromGlobal(global);
    if (!head->viewport()->rect().contains(pos)) return -1;
    // Gives the logical column, which stays the same when sections are moved on screen, and -1 to
    // the right of the last section.
    return head->logicalIndexAt(pos);
}

int xy_grid_list::role_section_at(QPoint global) const {
    const int section = section_at(global);
    // Column 0 takes no role, so it is reported like a miss.
    return section >= 1 ? section : -1;
}

CxyListCtrl::CxyListCtrl(QWidget* parent) : xy_grid_list(parent) {}

QMenu* CxyListCtrl::role_menu() { return role_menu_slot().menu.get(); }

QMenu& CxyListCtrl::ensure_role_menu() {
    role_menu_state& slot = role_menu_slot();
    if (!slot.menu) {
        // Built once: role names published later are not shown.
        slot.menu.reset(new QMenu);
        const auto& names = xy_column_role_names();
        for (std::size_t i = 0; i < names.size(); ++i) {
            QAction* action = slot.menu->addAction(QString::fromStdU16String(names[i]));
            const int command = role_command_first + static_cast<int>(i);
            // The action captures only its command number and looks up the target when triggered,
            // because the menu outlives any one opening. The third name, index 2, sends 32792.
            QObject::connect(action, &QAction::triggered, [command] {
                if (CxyListCtrl* list = role_menu_slot().target) emit list->role_command(command);
            });
        }
    }
    return *slot.menu;
}

bool CxyListCtrl::pre_translate(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (const int column = role_section_at(global); column >= 0) {
        // Stored before the menu opens, so the owner can read the column when role_command
        // arrives. A click on column 0 leaves the earlier value.
        clicked_column = column;
        QHeaderView* head = header();
        // The viewport position accounts for horizontal scrolling, so the menu stays under the
        // column as it is seen.
        const QPoint corner(head->sectionViewportPosition(column), 0);
        QMenu& menu = ensure_role_menu();
        role_menu_slot().target = this;
        // popup() returns at once without waiting for a choice; the header callback below
        // therefore runs while the menu is still open.
        menu.popup(head->viewport()->mapToGlobal(corner) + QPoint(0, menu_drop_px));
    }
    if (header_callback_) {
        // Uses section_at, so column 0 is reported here although it opens no menu.
        if (const int column = section_at(global); column >= 0) header_callback_(column);
    }
    return false;
}

CxyvfListCtrl::CxyvfListCtrl(QWidget* parent) : xy_grid_list(parent) {}

bool CxyvfListCtrl::pre_translate(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    // A miss leaves clicked_column as it was, so it keeps the last valid column.
    if (const int column = role_section_at(mouse->globalPosition().toPoint()); column >= 0) clicked_column = column;
    return false;
}

void SetGridColumns(xy_grid_list& list, std::span<const grid_column> columns, std::u16string_view section,
                    const text_lookup& lookup) {
    QStringList headings;
    for (const grid_column& c : columns)
        headings << QString::fromStdU16String(LookupText(lookup, section, c.key, c.heading));
    // The columns must exist before their widths are set, since a width applies to an existing
    // section.
    list.setColumnCount(static_cast<int>(columns.size()));
    list.setHeaderLabels(headings);
    for (std::size_t i = 0; i < columns.size(); ++i) list.setColumnWidth(static_cast<int>(i), columns[i].width);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every row is one line of text: the view need not measure each one.
    list.setUniformRowHeights(true);
    list.header()->setSectionsClickable(true);
}

bool FilterListWindowKeys(QEvent* event, const std::function<void()>& home_key_up) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return and the keypad's Enter are separate keys in Qt, so both are named.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) return true;
    // A held key sends repeated releases on some platforms; skipping auto-repeat makes one long
    // press count once. Home is not consumed, so the list still receives it.
    if (key->key() == Qt::Key_Home && event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && home_key_up)
        home_key_up();
    return false;
}
