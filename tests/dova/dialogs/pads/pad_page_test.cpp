// The pad page in the edit centre's first tab, offscreen over the
// recording boardcore and the shipped standard shapes: what it shows at
// start, how its radio buttons and fields drive the preview, and which
// released keys reach the board.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/pads/chamfer_page.h"
#include "dialogs/pads/pad_page.h"
#include "dialogs/pads/two_pad_page.h"
#include "fake_boardcore.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/icon_combo.h"
#include "services/tab_pages.h"
#include "test_support.h"
#include "ui/check_list.h"
#include "ui_test_support.h"

namespace {

namespace P = pad_page;

// One key as the edit centre's key callback receives it. The defaulted equality lets a whole
// vector of them be compared at once, so a missing, extra or doubled key fails the same check as a
// wrong one.
struct key_record {
    int vk;
    bool ctrl, shift;
    bool operator==(const key_record&) const = default;
};

// Stands in for the text lookup by handing back its third argument, so the labels the tests read,
// such as "W", do not depend on a language file.
std::u16string defaults(std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); }

// Builds a complete edit centre for each test and records what comes out of it: keys, redraws and
// preview lines. The member order matters: centre holds pointers to the members above it and
// callbacks that write to them, so it is declared after them and destroyed before them.
class PadPageWindow : public ::testing::Test {
protected:
    // The table, shapes and settings are filled before the centre is built, because the links
    // carry only their addresses. A failed ASSERT in here keeps the test body from running, so the
    // tests use page without checking it again.
    void SetUp() override {
        dova::test::fake_boardcore::instance().reset();
        dova::test::fill_boardcore_table(table);
        shapes.Load(dova::platform::program_folder() / "shape.bn", dova::platform::program_folder() / "no-order");
        ASSERT_FALSE(shapes.empty()) << "the built shape.bn did not load";
        // The temporary stream is closed at the end of this statement, so the one-newline file is
        // complete on disk before Load reads it. It holds no settings, which the start-up test
        // relies on.
        std::ofstream(folder.path() / "env.ini").put('\n');
        env.Load(folder.path() / "env.ini");
        // This writer reports success and drops the text. A changed setting can therefore be seen
        // through env but not in the file.
        env.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });

        edit_centre_edit_links c;
        c.core = &table;
        // Any non-null address will do as the work pointer here; the recorded calls show pointers
        // just as "ptr".
        c.work = [this] { return static_cast<void*>(&work); };
        c.objects = &objects;
        c.shapes = &shapes;
        c.redraw_board = [this] { redraw(); };
        pad_page_links p;
        p.core = &table;
        p.work = c.work;
        p.objects = &objects;
        p.shapes = &shapes;
        p.env = &env;
        p.redraw = [this] { redraw(); };
        // While this constructor runs, centre is still null. A redraw asked for during
        // construction is counted and then stops at the null check in redraw().
        centre = std::make_unique<CDialog_editor_aa>(
            c, [this](int vk, bool ctrl, bool shift) { keys.push_back({vk, ctrl, shift}); }, defaults, nullptr,
            PadPageMaker(p, defaults));
        page = dynamic_cast<CDialog_editor_a1*>(centre->page_widget(pad_page_single));
        ASSERT_NE(page, nullptr) << "the first tab is not the pad page";
        centre->show();
    }
    // The objects loaded and shown, as the edit centre's refill does.
    void load(std::vector<TmpEditEntry> entries) {
        objects.Load(entries.data(), static_cast<int32_t>(entries.size()));
        // This call makes the edit centre live. After Load alone, typed values leave the working
        // list at the sources, as the two-pad test checks.
        centre->edit().ShowEditValues();
    }
    // The view's redraw: with the chamfer page shown, the corner preview
    // walks the sources with the page's checks asked through the edit
    // centre, and the lines it draws are kept.
    void redraw() {
        // Counted before the early return, so a redraw with no corner preview counts too.
        ++redraws;
        corner_lines.clear();
        // The walk numbers corners on across all sources, so the count starts again at 0 for each
        // redraw. Two squares then give 8, not 8 more than the last time.
        objects.cornerCount = 0;
        if (!centre || !objects.cornerPreview) return;
        // The walk comes from the edit centre with its check test already set; only its line
        // output is replaced, by one that records the end points.
        corner_walk walk = centre->edit().ChamferWalk();
        walk.line = [this](geo_point a, geo_point b) { corner_lines.emplace_back(a, b); };
        for (const TmpEditEntry& s : objects.Sources())
            ChamferEditObjCorners(s, objects.cornerCount, objects.cornerSize, walk);
    }
    void choose_tab(int tab) {
        // A real click on the tab bar, so the page changes along the same path as for a user. The
        // ASSERT below leaves only this helper; the calling test goes on after a failure.
        QTest::mouseClick(&centre->tabs(), Qt::LeftButton, {}, centre->tabs().tabRect(tab).center());
        ASSERT_EQ(centre->CurrentPage(), tab);
    }
    // Gives null when the id belongs to another kind of widget. The fields held in combos need
    // combo(), and its lineEdit() for the text part.
    QLineEdit* edit(int id) { return qobject_cast<QLineEdit*>(page->item(id)); }
    QComboBox* combo(int id) { return qobject_cast<QComboBox*>(page->item(id)); }

    BoardcoreExportTable table;
    int work = 0;
    StandardShapeTable shapes;
    TmpEditObjSet objects;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    std::vector<key_record> keys;
    std::vector<std::pair<geo_point, geo_point>> corner_lines;
    int redraws = 0;
    std::unique_ptr<CDialog_editor_aa> centre;
    // Points into centre, which keeps the widget alive; never delete it here.
    CDialog_editor_a1* page = nullptr;
};

TmpEditEntry rect(double x1, double y1, double x2, double y2) {
    // Value initialisation zeroes the fields that are not set below, so the entry carries nothing
    // but its kind and two opposite corners.
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
    return e;
}

TEST_F(PadPageWindow, StartsWithItsDefaultsAndTheShapesOfTheTable) {
    EXPECT_TRUE(page->checked(P::id_area));
    EXPECT_TRUE(page->checked(P::id_all));
    EXPECT_TRUE(page->checked(P::id_move));
    ASSERT_EQ(combo(P::id_shape)->count(), 16) << "one picture per standard shape";
    ASSERT_EQ(shapes.entries.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(static_cast<CSmallIconComboBox*>(combo(P::id_shape))->item_data(i)->picture.isNull()) << i;
    EXPECT_EQ(combo(P::id_shape)->currentIndex(), 1) << "no stored imgid: the second shape";
    const struct {
        int id;
        QStringList items;
    } fields[] = {{P::id_x, {"1 / 3", "1 / 4", "1 / 5", "1 / 2"}},
                  {P::id_y, {"1 / 3", "1 / 4", "1 / 5", "1 / 2"}},
                  {P::id_a, {"1 / 4", "1 / 3", "1 / 5", "1 / 2"}},
                  {P::id_b, {"1 / 4", "1 / 3", "1 / 5", "1 / 2"}}};
    for (const auto& f : fields) {
        QStringList items;
        for (int i = 0; i < combo(f.id)->count(); ++i) items << combo(f.id)->itemText(i);
        EXPECT_EQ(items, f.items) << f.id;
        EXPECT_EQ(combo(f.id)->currentText(), f.items.front());
    }
    EXPECT_TRUE(page->item(P::id_v1)->isEnabled());
    EXPECT_FALSE(page->item(P::id_v2)->isEnabled());
    EXPECT_FALSE(page->item(P::id_width_height)->isEnabled());
    // isVisibleTo asks whether the item would show if the page did, so the answer does not depend
    // on which tab is in front.
    EXPECT_FALSE(page->item(1)->isVisibleTo(page));
}

TEST_F(PadPageWindow, RadioButtonsAndFieldsDriveThePreview) {
    load({rect(0, 0, 2, 1)});
    ASSERT_EQ(centre->CurrentPage(), pad_page_single);
    // Value mode has to come first: in the area mode the page starts in, the width and height
    // button is disabled.
    dova::test::click(*page, P::id_value);
    dova::test::click(*page, P::id_width_height);
    EXPECT_TRUE(page->item(P::id_v2)->isEnabled());
    EXPECT_TRUE(page->item(P::id_swap12)->isEnabled());
    EXPECT_EQ(page->text(P::id_l1), "W");
    edit(P::id_v1)->setText("0.2");
    edit(P::id_v2)->setText("0.4");
    ASSERT_EQ(objects.working, working_list::results);
    geo_rect b = GetBounds(objects.Working()[0]);
    // The typed values are totals over both sides: 2 + 0.2 = 2.2 wide and 1 + 0.4 = 1.4 high.
    // After the swap the width is 2 + 0.4 = 2.4.
    EXPECT_NEAR(b.x2 - b.x1, 2.2, 1e-12);
    EXPECT_NEAR(b.y2 - b.y1, 1.4, 1e-12);

    dova::test::click(*page, P::id_swap12);
    EXPECT_EQ(edit(P::id_v1)->text(), "0.4");
    b = GetBounds(objects.Working()[0]);
    EXPECT_NEAR(b.x2 - b.x1, 2.4, 1e-12);

    // Area mode takes the direction back to all and locks the others.
    dova::test::click(*page, P::id_area);
    EXPECT_TRUE(page->checked(P::id_all));
    EXPECT_FALSE(page->checked(P::id_width_height));
    EXPECT_FALSE(page->item(P::id_width_height)->isEnabled());
    EXPECT_FALSE(page->item(P::id_each_side)->isEnabled());
    EXPECT_FALSE(page->item(P::id_v2)->isEnabled());

    // Typing the size sets it; choosing a shape fits it and keeps it.
    edit(P::id_width)->setText("3");
    edit(P::id_height)->setText("0.5");
    b = GetBounds(objects.Working()[0]);
    EXPECT_NEAR(b.x2 - b.x1, 3, 1e-12);
    combo(P::id_shape)->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit combo(P::id_shape)->activated(0);
    EXPECT_EQ(objects.working, working_list::derived);
    // The fallback of -1 tells a stored index 0 apart from a setting that was never written.
    EXPECT_EQ(env.GetInt("CDialog_editor_a1", "imgid", -1), 0);
}

TEST_F(PadPageWindow, KeysReleasedInFieldsReachTheBoardOnlyWithCtrlOrShift) {
    load({rect(0, 0, 2, 1)});
    quint64 stamp = 1000;
    const struct {
        const char* name;
        QWidget* target;
        Qt::KeyboardModifiers mods;
        bool passed;
    } rows[] = {
        {"value field", edit(P::id_v1), Qt::NoModifier, false},
        {"value field with Ctrl", edit(P::id_v1), Qt::ControlModifier, true},
        {"value field with Shift", edit(P::id_v1), Qt::ShiftModifier, true},
        {"parameter combo", combo(P::id_x)->lineEdit(), Qt::NoModifier, false},
        {"arrow button", page->item(P::id_up), Qt::NoModifier, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        keys.clear();
        // Each release its own time, as real input has.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, r.mods);
        release.setTimestamp(++stamp);
        QApplication::sendEvent(r.target, &release);
        // Qt::Key_D has the same value as 'D', so the record can be compared with the letter. The
        // extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        if (r.passed)
            EXPECT_EQ(keys, (std::vector<key_record>{{'D', r.mods.testFlag(Qt::ControlModifier),
                                                      r.mods.testFlag(Qt::ShiftModifier)}}));
        else
            EXPECT_TRUE(keys.empty());
    }
}

TEST_F(PadPageWindow, ThePictureOfTheChosenShape) {
    load({rect(0, 0, 2, 1)});
    // The window is made at least as large as its size hint, and the events are then processed so
    // that the layout is settled before the page is grabbed and picture_rect is read.
    centre->resize(centre->sizeHint().expandedTo(centre->size()));
    QCoreApplication::processEvents();
    const QImage picture = page->grab().toImage();
    const QRect place = page->picture_rect();
    int dark = 0;
    // QRect's bottom and right are the last rows and columns inside it, hence <= in both loops.
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 80) ++dark;
    EXPECT_GT(dark, 50) << "the shape's outline and frame are drawn";
    dova::test::save_screenshot(*centre, "pad_page_window");
}

TEST_F(PadPageWindow, TheTwoPadPageTypesTheGapAndTheSummaryWritesItWithoutAPreview) {
    namespace T = two_pad_page;
    auto* two = dynamic_cast<CDialog_editor_2PAD*>(centre->page_widget(pad_page_two_pads));
    ASSERT_NE(two, nullptr) << "the fourth tab is not the two-pad page";
    EXPECT_TRUE(two->checked(T::id_one_side));
    EXPECT_TRUE(two->checked(T::id_stretch));
    EXPECT_EQ(qobject_cast<QComboBox*>(two->item(T::id_b))->currentText(), "1 / 4");
    EXPECT_EQ(centre->tabs().tabText(pad_page_two_pads), "2PAD");
    const auto type = [two](int id, const char* text) { qobject_cast<QLineEdit*>(two->item(id))->setText(text); };
    const auto bounds = [this](std::size_t i) { return GetBounds(objects.Working()[i]); };

    // Two pads 0.4 apart, loaded while the edit centre is not live yet:
    // typing changes nothing.
    std::vector<TmpEditEntry> pads{rect(0, 0, 0.1, 0.3), rect(0.5, 0, 0.6, 0.3)};
    objects.Load(pads.data(), 2);
    type(T::id_inner, "0.3");
    EXPECT_EQ(objects.working, working_list::sources);
    centre->edit().ShowEditValues();
    choose_tab(pad_page_two_pads);

    type(T::id_inner, "0.2");  // stretched: facing sides 0.1 each
    ASSERT_EQ(objects.Working().size(), 2u);
    // The gap goes from 0.4 to 0.2, so each facing side moves by 0.1. Stretching leaves the outer
    // edge at 0 and takes the inner one from 0.1 to 0.2.
    EXPECT_NEAR(bounds(0).x1, 0.0, 1e-12);
    EXPECT_NEAR(bounds(0).x2, 0.2, 1e-12);
    dova::test::tick(*two, T::id_move);
    // With move, the whole pad shifts by the same 0.1: the first now spans 0.1 to 0.2 and the
    // second 0.4 to 0.5.
    EXPECT_NEAR(bounds(0).x1, 0.1, 1e-12);
    EXPECT_NEAR(bounds(1).x2, 0.5, 1e-12);
    dova::test::tick(*two, T::id_three_sides);
    EXPECT_FALSE(two->item(T::id_side)->isEnabled());
    type(T::id_outer, "0.05");  // outer and, with three sides, laterals
    // The outer side grows by 0.05 from the moved position, 0.1 - 0.05 = 0.05, and the lateral
    // side from 0 to -0.05.
    EXPECT_NEAR(bounds(0).x1, 0.05, 1e-12);
    EXPECT_NEAR(bounds(0).y1, -0.05, 1e-12);
    dova::test::tick(*two, T::id_one_side);
    EXPECT_TRUE(two->item(T::id_side)->isEnabled());

    // The selection summary's gap lands in the field, the preview stays.
    const geo_rect before = bounds(0);
    centre->SetTwoPadText("0.7000");
    EXPECT_EQ(two->text(T::id_inner), "0.7000");
    EXPECT_NEAR(bounds(0).x2, before.x2, 1e-12);

    auto& fake = dova::test::fake_boardcore::instance();
    dova::test::click(*two, T::id_apply);
    // The closing comma matters: without it the pattern for 21 would also fit the 2121 that the
    // crop button sends.
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s(ptr,2,ptr,21,"), 1);
    dova::test::click(*two, T::id_crop);
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s(ptr,2,ptr,2121,"), 1);
}

TEST_F(PadPageWindow, TheChamferPageListsTheCornersThePreviewNumbersAndCutsTheChecked) {
    namespace C = chamfer_page;
    auto* chamfer = dynamic_cast<CDialog_editor_a4*>(centre->page_widget(pad_page_chamfer));
    ASSERT_NE(chamfer, nullptr) << "the third tab is not the chamfer page";
    ui::check_list& list = chamfer->corner_list();
    EXPECT_TRUE(chamfer->checked(C::id_arc));
    EXPECT_FALSE(chamfer->item(C::id_round_all)->isVisibleTo(chamfer));
    load({rect(0, 0, 1, 1), rect(2, 0, 3, 1)});
    qobject_cast<QLineEdit*>(chamfer->item(C::id_width))->setText("0.2");
    choose_tab(pad_page_chamfer);
    // Two squares of four corners give eight rows. The texts count from 1 while the row indexes
    // count from 0.
    ASSERT_EQ(list.count(), 8);
    EXPECT_EQ(list.item(0)->text(), "1");
    EXPECT_EQ(list.item(7)->text(), "8");
    EXPECT_TRUE(corner_lines.empty()) << "nothing checked, nothing cut";

    // A tick in the check area: the preview cuts that corner at once.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.item_rect(4).center().y()));
    // Indexes 0 to 3 belong to the first square, so index 4, shown as "5", is the first corner of
    // the second one, whose x starts at 2.
    ASSERT_TRUE(list.is_checked(4));
    EXPECT_TRUE(centre->edit().ChamferWalk().checked(4));
    EXPECT_FALSE(corner_lines.empty());
    for (const auto& [a, b] : corner_lines) {
        EXPECT_GE(std::min(a.x, b.x), 2.0 - 1e-9) << "row 5 is the second square's first corner";
        EXPECT_LE(std::max(a.y, b.y), 1.0 + 1e-9);
    }
    // A released key redraws the preview before the key filter runs.
    const int before = redraws;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier);
    QApplication::sendEvent(chamfer->item(C::id_width), &release);
    EXPECT_GT(redraws, before);
    // The same count again keeps the list; another count rebuilds it.
    choose_tab(pad_page_single);
    choose_tab(pad_page_chamfer);
    EXPECT_TRUE(list.is_checked(4));
    load({rect(0, 0, 1, 1)});
    // One square has four corners, so the count differs from the eight listed before and the rows
    // are built anew.
    ASSERT_EQ(list.count(), 4);
    EXPECT_FALSE(list.is_checked(0));

    auto& fake = dova::test::fake_boardcore::instance();
    dova::test::tick(*chamfer, C::id_select_all);
    ASSERT_TRUE(chamfer->checked(C::id_select_all));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(list.is_checked(i)) << i;
    dova::test::click(*chamfer, C::id_apply);
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s(ptr,1,ptr,21,"), 1);
    // The button is hidden, so the test calls click() on it directly, which needs no visible
    // widget, instead of sending mouse events.
    qobject_cast<QAbstractButton*>(chamfer->item(C::id_round_all))->click();  // hidden: never shown
    EXPECT_EQ(list.count(), 0) << "the list is emptied before every corner is rounded";
}

}  // namespace
