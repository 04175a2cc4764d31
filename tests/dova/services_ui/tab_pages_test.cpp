/*
 * Tests a tab control that shows one page widget at a time and places the pages below its tabs.
 * The fixture puts three pages and a control of known position, size and tab height into one owner
 * window, so the expected rectangles can be worked out by hand. The tests change pages from code
 * and with the mouse, lay out for a given number of tab rows and resize the control.
 */
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "services/tab_pages.h"
#include "ui_test_support.h"

namespace {

// Tabs of a chosen height; 0 makes the height unreadable.
class sized_tabs : public CSheetPageTabCtrl {
public:
    using CSheetPageTabCtrl::CSheetPageTabCtrl;
    int tab_height = 20;

protected:
    // A fixed size keeps the layout independent of font and style; three tabs of width 60 fit into
    // the control's 300 pixels in one row.
    QSize tabSizeHint(int) const override { return {60, tab_height}; }
};

struct tab_fixture {
    QWidget owner;
    // The owner widget deletes the control and the pages as its children, so the raw pointers need
    // no clean-up.
    sized_tabs* tabs = new sized_tabs(&owner);
    std::array<QWidget*, 3> pages{};
    int selections = 0;

    explicit tab_fixture(int tab_height = 20) {
        tabs->tab_height = tab_height;
        owner.resize(400, 300);
        tabs->setGeometry(10, 20, 300, 200);
        for (int i = 0; i < 3; ++i) {
            // The pages are siblings of the control, not its children, so their geometry is in the
            // owner's coordinates.
            pages[i] = new QWidget(&owner);
            pages[i]->setAutoFillBackground(true);
            pages[i]->setPalette(QColor::fromHsv(i * 100, 80, 240));
            EXPECT_EQ(tabs->AddPage(pages[i], QStringLiteral("Page %1").arg(i + 1)), i);
        }
        tabs->set_selection_callback([this] { ++selections; });
        owner.show();
    }
};

TEST(SheetPageTabCtrl, OnePageShownAtATime) {
    tab_fixture f;
    // Showing a parent also shows children that were not hidden explicitly, so the pages must have
    // been hidden when they were added.
    for (QWidget* p : f.pages) EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(f.tabs->SetActivePage(1));
    EXPECT_TRUE(f.pages[1]->isVisible());
    EXPECT_TRUE(f.tabs->SetActivePage(1));  // the current page: nothing changes
    EXPECT_TRUE(f.pages[1]->isVisible());
    EXPECT_TRUE(f.pages[1]->isEnabled());
    // Indexes past either end are refused and leave page 1 current.
    EXPECT_FALSE(f.tabs->SetActivePage(3));
    EXPECT_FALSE(f.tabs->SetActivePage(-1));
    EXPECT_EQ(f.tabs->current_page(), f.pages[1]);
    EXPECT_EQ(f.selections, 0);  // program changes call no callback

    // The user picks the third tab.
    QTest::mouseClick(f.tabs, Qt::LeftButton, {}, f.tabs->tabRect(2).center());
    EXPECT_EQ(f.tabs->current_page(), f.pages[2]);
    EXPECT_TRUE(f.pages[2]->isVisible());
    EXPECT_FALSE(f.pages[1]->isVisible());
    EXPECT_FALSE(f.pages[1]->isEnabled());
    EXPECT_EQ(f.selections, 1);
    dova::test::save_screenshot(f.owner, "tab_pages");
}

TEST(SheetPageTabCtrl, PagesSitBelowTheTabRows) {
    struct row {
        const char* name;
        int tab_height;
        int rows;
        int page_y;  // in the control
    } rows[] = {
        {"three rows of 20", 20, 3, 64},
        {"height unreadable", 0, 3, 66},
        {"one row of 20", 20, 1, 24},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tab_fixture f(r.tab_height);
        f.tabs->SetActivePage(0);
        f.tabs->LayoutPages(r.rows);
        // The control sits at (10, 20) and measures 300 by 200. The page is inset by 2 on the left
        // and loses 4 in width; with one row of 20 it starts at 20 + 24 = 44 and is 200 - 24 - 4 =
        // 172 high.
        EXPECT_EQ(f.pages[0]->geometry(), QRect(12, 20 + r.page_y, 296, 200 - r.page_y - 4));
        EXPECT_TRUE(f.pages[0]->isVisible());
        EXPECT_FALSE(f.pages[1]->isVisible());
    }
}

TEST(SheetPageTabCtrl, AResizeLaysOutOneRowAgain) {
    tab_fixture f;
    f.tabs->SetActivePage(0);
    // Three rows put the pages at y 84 first, so the 44 below can only come from a new layout for
    // one row. Page 2 is hidden and is still moved.
    f.tabs->LayoutPages(3);
    f.tabs->resize(280, 180);
    EXPECT_EQ(f.pages[2]->geometry(), QRect(12, 44, 276, 152));
}

}  // namespace
