/*
 * Keeps a list of pages beside the tabs of a QTabBar and shows the page whose tab is selected.
 * AddPage appends to both, so a page's index is also its tab's index. A click arrives through
 * currentChanged and goes to SetActivePage, then to the callback; a call from code changes the tab
 * under selecting_, which silences that signal. LayoutPages places the pages in the parent's
 * coordinates and runs again after resizes and moves.
 */
#include "services/tab_pages.h"

#include <QResizeEvent>

namespace {

constexpr int tab_height_unknown = 22;  // [px] a tab row when the bar cannot say
constexpr int page_inset = 2;           // [px] between the control's edge and a page

bool tabs_at_bottom(QTabBar::Shape shape) {
    return shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth;
}

}  // namespace

CSheetPageTabCtrl::CSheetPageTabCtrl(QWidget* parent) : QTabBar(parent) {
    setExpanding(false);
    setDrawBase(false);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (selecting_) return;
        SetActivePage(index);
        if (on_select_) on_select_();
    });
}

int CSheetPageTabCtrl::AddPage(QWidget* page, const QString& title) {
    const int index = page_count();
    if (page->parentWidget() != parentWidget()) page->setParent(parentWidget(), Qt::Widget);
    page->hide();
    pages_.push_back({page, title});
    // The first tab added to a QTabBar becomes current and emits currentChanged; the flag keeps
    // that from showing the page.
    selecting_ = true;
    addTab(title);
    selecting_ = false;
    return index;
}

bool CSheetPageTabCtrl::SetActivePage(int index) {
    if (index < 0 || index >= page_count()) return false;
    QWidget* page = pages_[static_cast<std::size_t>(index)].page;
    // A deleted page leaves a null QPointer but keeps its entry, so later indexes still match
    // their tabs.
    if (!page) return false;
    if (page == current_) return true;
    if (current_) {
        current_->setEnabled(false);
        current_->hide();
    }
    page->setEnabled(true);
    page->show();
    page->raise();
    page->setFocus();
    current_ = page;
    selecting_ = true;
    setCurrentIndex(index);
    selecting_ = false;
    return true;
}

void CSheetPageTabCtrl::LayoutPages(int rows) {
    rows_ = rows;
    const QRect tab = count() > 0 ? tabRect(0) : QRect();
    const int header = tab.height() > 0 ? rows * tab.height() + 4 : rows * tab_height_unknown;
    // With tabs below, pages start at the inset, and the height still gives up the header. Two
    // rows of 24-pixel tabs make a header of 52.
    const int top = tabs_at_bottom(shape()) ? page_inset : header;
    const QRect area = geometry();  // in the parent, where the pages are
    for (const CTabCtrlItem& item : pages_) {
        if (!item.page) continue;
        item.page->setGeometry(area.x() + page_inset, area.y() + top, area.width() - 2 * page_inset,
                               area.height() - header - 2 * page_inset);
        item.page->setVisible(item.page == current_);
    }
    if (current_) current_->raise();
}

void CSheetPageTabCtrl::resizeEvent(QResizeEvent* event) {
    QTabBar::resizeEvent(event);
    // This also stores 1 in rows_, which later moves reuse.
    LayoutPages(1);
}

void CSheetPageTabCtrl::moveEvent(QMoveEvent* event) {
    QTabBar::moveEvent(event);
    // The pages are siblings: they follow the control.
    LayoutPages(rows_);
}
