#pragma once

#include <QPointer>
#include <QString>
#include <QTabBar>

#include <functional>
#include <vector>

// A row of tabs whose pages are the owner's widgets. The pages become
// siblings of the tab bar, placed over the area below the tabs by
// LayoutPages; exactly one of them (the current page) is shown and enabled.
// The owner keeps the pages; the control keeps only its list of them.
class CSheetPageTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CSheetPageTabCtrl(QWidget* parent = nullptr);

    // Appends a page with a tab of the title, hidden; gives its index.
    int AddPage(QWidget* page, const QString& title);
    // Shows the page of the index (hiding and disabling the current one) and
    // selects its tab; false for an index outside the pages.
    bool SetActivePage(int index);
    // Places the pages for the number of tab rows over the control's area.
    void LayoutPages(int rows);

    // Called after the user selected another tab and its page is shown.
    void set_selection_callback(std::function<void()> callback) { on_select_ = std::move(callback); }

    int page_count() const { return static_cast<int>(pages_.size()); }
    QWidget* current_page() const { return current_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct CTabCtrlItem {
        QPointer<QWidget> page;
        QString title;
    };

    std::vector<CTabCtrlItem> pages_;
    QPointer<QWidget> current_;
    std::function<void()> on_select_;
    bool selecting_ = false;  // tab changes made here call no callback
    int rows_ = 1;
};
