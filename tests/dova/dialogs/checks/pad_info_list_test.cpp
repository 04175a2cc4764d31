// The pad information window over the recording boardcore: the rows it
// shows, a heading click, the copy through the clipboard and a click on
// selected rows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include <vector>

#include "dialogs/checks/pad_info_list.h"
#include "fake_boardcore.h"
#include "services/xy_list.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using X = boardcore_export;

// pads_info hands out this buffer itself, so the flags the window sets for a click can be read
// back here. Growing the vector after a fill would leave the handed-out pointer dangling.
std::vector<pad_info_record> pads;
// The call goes to the recording fake first, so that it appears in the log that count_calls
// searches. A null first then returns 0 without touching pads; otherwise the caller gets the
// address and the number of records.
int32_t pads_info(void* work, pad_info_record** first, int32_t layer) {
    dova::test::fake_boardcore::instance().call<X::_getPadsInfo>(work, first, layer);
    if (first == nullptr) return 0;
    *first = pads.data();
    return static_cast<int32_t>(pads.size());
}

class kept_clipboard final : public ui::clipboard {
public:
    void set_text(const QString& t) override { texts.push_back(t); }
    std::vector<QString> texts;
};

pad_info_record pad(int32_t id, double x, double y) {
    pad_info_record r;
    r.index = id;
    r.x = x;
    r.y = y;
    r.width = r.height = 0.02;
    r.shape_class = 12;
    r.value = 0.08;
    r.area = 0.0004;
    return r;
}

TEST(PadInfoList, ShowsSortsCopiesAndSelectsThroughItsControls) {
    auto& fake = dova::test::fake_boardcore::instance();
    fake.reset();
    BoardcoreExportTable core;
    dova::test::fill_boardcore_table(core);
    core._getPadsInfo = pads_info;
    pads = {pad(0, 0.3, 0.1), pad(1, 0.1, 0.2), pad(2, 0.2, 0.3)};
    double thickness = 0.12;
    int redraws = 0;
    pad_info_links l;
    l.core = &core;
    l.work = &fake;
    l.thickness_mm = &thickness;
    l.redraw = [&redraws] { ++redraws; };
    using D = CDialog_pads_info_readylay;
    // The links keep addresses of core, fake, thickness and redraws, all declared before d and
    // therefore destroyed after it. The text callback returns its third argument, so no language
    // table is needed.
    D d(std::move(l), [](std::u16string_view, std::u16string_view, std::u16string_view t) { return std::u16string(t); });
    EXPECT_EQ(d.text(D::id_thickness), "0.120");
    d.set_text(D::id_thickness, "0.1");
    d.FillPadList();
    d.show();
    EXPECT_EQ(thickness, 0.1);
    EXPECT_EQ(d.text(D::id_thickness), "0.100");
    CxyvfListCtrl& list = d.list();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.columnCount(), 7);
    EXPECT_EQ(list.topLevelItem(2)->text(1), "5.0800");
    EXPECT_EQ(list.topLevelItem(2)->text(5), "5.0800");  // 0.508 mm over 0.1 mm

    // A click on the X heading sorts by it.
    emit list.header()->sectionClicked(1);
    // The X values are 0.3, 0.1 and 0.2 for IDs 0, 1 and 2, so ascending order is 1, 2, 0.
    EXPECT_EQ(list.topLevelItem(0)->text(0), "1");
    EXPECT_EQ(list.topLevelItem(2)->text(0), "0");

    kept_clipboard clip;
    ui::scoped_clipboard use_clip{clip};
    dova::test::click(d, D::id_copy);
    ASSERT_EQ(clip.texts.size(), 1u);
    EXPECT_EQ(clip.texts[0].count('\n'), 3);
    EXPECT_TRUE(clip.texts[0].startsWith("1\t2.5400\t5.0800\t"));

    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(2)->setSelected(true);
    // Clearing the log leaves only the click's own calls to count. redraws is not reset, so the 1
    // expected below also shows that filling, sorting and copying redrew nothing.
    fake.clear_log();
    const QRect row = list.visualItemRect(list.topLevelItem(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    EXPECT_EQ(fake.count_calls("_getPadsInfo(ptr,null,1)"), 1);
    EXPECT_EQ(pads[1].flag, 1);
    EXPECT_EQ(pads[0].flag, 0) << "the ctrl-click took row 2 out again";
    EXPECT_EQ(redraws, 1);
    dova::test::click(d, D::id_copy);
    EXPECT_EQ(clip.texts.back().count('\n'), 1) << "only the selected row";

    // Enter and Esc close nothing; Home released reaches the main window too.
    int homes = 0;
    // keyClick sends a press and a release, so one call per click shows that just one of the two
    // is passed on.
    d.home_key_up = [&homes] { ++homes; };
    d.activateWindow();
    list.setFocus();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) QTest::keyClick(&list, key);
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(homes, 1);
}

}  // namespace
