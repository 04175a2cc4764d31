// The board view's scroll bars: ranges from the board's extents about the
// view centre, the position each scroll action asks for, and the view moves
// the window makes of them over the recording boardcore.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <climits>
#include <string>
#include <vector>

#include "fake_boardcore.h"
#include "shell/window/main_window.h"
#include "shell/view/view_scrollbars.h"

namespace {

using dova::test::fake_boardcore;

// One bar step stands for 30 pixels, rounded down. The position is the part before the centre and
// the maximum is both parts together, so 95 and 300 give 95 / 30 = 3 and 395 / 30 = 13. A negative
// part counts as 0, and the last row needs a sum wider than 32 bits.
TEST(ScrollBars, RangeAndPositionFromTheBoardBeforeAndAfterTheCentre) {
    const struct row {
        const char* name;
        int32_t before, after;
        scroll_bar_state expected;
    } rows[] = {
        {"board starts right of the centre", -10, 300, {10, 0}},
        {"board starts at the centre", 0, 95, {3, 0}},
        {"board ends at the centre", 95, 0, {3, 3}},
        {"board ends left of the centre", 95, -40, {3, 3}},
        {"centre inside the board", 95, 300, {13, 3}},
        {"both sides at the int limit", INT32_MAX, INT32_MAX, {143165576, 71582788}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ScrollBarFromExtents(r.before, r.after), r.expected);
    }
}

TEST(ScrollBars, BothBarsFromExtentsAndTheView) {
    // A 4 × 3 inch board, the view 3 × 2 inches at 100 pixels per inch.
    const double board[4] = {0.0, 0.0, 4.0, 3.0};
    // The view spans 3 inches over 300 pixels and its centre is (1.5, 1.0). The vertical maximum
    // comes from the sum, (200 + 100) / 30 = 10; dividing each side first would give 6 + 3 = 9.
    const std::optional<scroll_bars_state> s = ScrollBarsFor(board, {0.0, 0.0}, {3.0, 2.0}, 300);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->horizontal, (scroll_bar_state{13, 5}));  // 150 px left, 250 right
    EXPECT_EQ(s->vertical, (scroll_bar_state{10, 6}));    // 200 px above, 100 below

    // An empty board leaves the bars; so does a view of no width.
    const double dot[4] = {1.0, 1.0, 1.00005, 1.00005};
    // The corners differ by 0.00005 inch each way, so a board need not be exactly a point to count
    // as empty.
    EXPECT_FALSE(ScrollBarsFor(dot, {0.0, 0.0}, {3.0, 2.0}, 300));
    // Both view corners have x = 1.0, so 300 pixels over zero inches yield no scale.
    EXPECT_FALSE(ScrollBarsFor(board, {1.0, 0.0}, {1.0, 2.0}, 300));
    // A board flat one way still has bars.
    const double line[4] = {0.0, 1.0, 4.0, 1.0};
    EXPECT_TRUE(ScrollBarsFor(line, {0.0, 0.0}, {3.0, 2.0}, 300));
}

// Results are held within 0 and the maximum. The start and the end are the fixed positions 1 and
// 100, each lowered to the maximum when the range is shorter. Tracking gives no target at all,
// which differs from a target equal to the present position.
TEST(ScrollBars, TargetOfEachAction) {
    const struct row {
        const char* name;
        scroll_action action;
        int32_t position, thumb, maximum;
        std::optional<int32_t> expected;
    } rows[] = {
        {"line back", scroll_action::line_back, 5, 0, 10, 4},
        {"line back at the start", scroll_action::line_back, 0, 0, 10, 0},
        {"line forward", scroll_action::line_forward, 5, 0, 10, 6},
        {"line forward at the end", scroll_action::line_forward, 10, 0, 10, 10},
        {"thumb released", scroll_action::thumb_released, 5, 7, 10, 7},
        {"thumb released beyond", scroll_action::thumb_released, 5, 70, 10, 10},
        {"to the start is 1", scroll_action::to_start, 5, 0, 10, 1},
        {"to the start of no range", scroll_action::to_start, 0, 0, 0, 0},
        {"to the end, long range", scroll_action::to_end, 5, 0, 400, 100},
        {"to the end, short range", scroll_action::to_end, 5, 0, 40, 40},
        {"tracking", scroll_action::other, 5, 9, 10, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ScrollTarget(r.action, r.position, r.thumb, r.maximum), r.expected);
    }
}

// At namespace scope because the table entry is a plain function pointer, which cannot capture a
// fixture. Order is left, low y, right, high y, in inches.
double scripted_extents[4] = {};
void scripted_body_rect(void*, double* out) {
    for (int i = 0; i < 4; ++i) out[i] = scripted_extents[i];
}

// The window gets the table's address when the fixture is built, and SetUp fills the table before
// handing over the work. The table is therefore declared ahead of the window and outlives it.
class WindowScrollBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        table._getPCBBodyRect = &scripted_body_rect;
        dlg.SetWork(&work_token);
        dlg.show();
        dlg.resize(1000, 800);
        dlg.SetWindowReady(true);
        dlg.LayoutAll();
        horizontal = dlg.findChild<QScrollBar*>(QStringLiteral("id_1018"));
        vertical = dlg.findChild<QScrollBar*>(QStringLiteral("id_1017"));
        ASSERT_TRUE(horizontal && vertical);
        // Drops the calls made while showing and laying out, so that each test sees just its own
        // moves.
        fake.clear_log();
    }
    // Keeps the log's order and matches by prefix, so other boardcore calls in between do not
    // upset the comparisons.
    std::vector<std::string> moves() const {
        std::vector<std::string> out;
        for (const std::string& l : fake.log())
            if (l.rfind("_moveOffsetDP", 0) == 0) out.push_back(l);
        return out;
    }

    fake_boardcore& fake = fake_boardcore::instance();
    BoardcoreExportTable table;
    int work_token = 0;
    CdovaDlg dlg{{&table, 230}};
    QScrollBar* horizontal = nullptr;
    QScrollBar* vertical = nullptr;
};

TEST_F(WindowScrollBarsTest, RangesFollowTheBoardAndAnEmptyBoardLeavesThem) {
    // 100 pixels per inch; the view's centre in inches.
    fake.work(&work_token).view.scale = 0.01;
    const int32_t w = dlg.ViewSize().width;
    const int32_t h = dlg.ViewSize().height;
    // All four equal makes an empty board, so the bars keep the 100 and 50 they had.
    scripted_extents[0] = scripted_extents[1] = scripted_extents[2] = scripted_extents[3] = 0.0;
    dlg.UpdateScrollBars();
    EXPECT_EQ(horizontal->maximum(), 100);
    EXPECT_EQ(horizontal->value(), 50);

    // A tenth of a pixel more each way keeps truncation off the edges.
    const double cx = w / 2.0 / 100.0, cy = h / 2.0 / 100.0;
    scripted_extents[0] = cx - 3.001;
    scripted_extents[1] = cy - 1.001;
    scripted_extents[2] = cx + 6.001;
    scripted_extents[3] = cy + 2.001;
    dlg.UpdateScrollBars();
    EXPECT_EQ(horizontal->value(), 10);    // 300 px left of the centre
    EXPECT_EQ(horizontal->maximum(), 30);  // and 600 right
    // The high y extent lies above the centre: 200 / 30 gives 6, and (200 + 100) / 30 gives 10.
    EXPECT_EQ(vertical->value(), 6);       // 200 px above
    EXPECT_EQ(vertical->maximum(), 10);    // and 100 below
}

TEST_F(WindowScrollBarsTest, StepsMoveTheViewAndTheThumbScrollsOnceWhenLetGo) {
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step is 30 pixels, with opposite signs on the two axes: forward is negative on axis 1
    // and positive on axis 2.
    EXPECT_EQ(moves(), (std::vector<std::string>{"_moveOffsetDP(ptr,1,-30)", "_moveOffsetDP(ptr,2,30)"}));
    EXPECT_EQ(horizontal->value(), 51);

    fake.clear_log();
    horizontal->setSliderDown(true);
    horizontal->setSliderPosition(60);
    horizontal->setSliderPosition(70);
    EXPECT_TRUE(moves().empty());
    horizontal->setSliderDown(false);
    // The distance runs from 51, where the bar stood before the drag, not from the passing 60: (70
    // - 51) * 30 = 570.
    EXPECT_EQ(moves(), std::vector<std::string>{"_moveOffsetDP(ptr,1,-570)"});
    EXPECT_EQ(horizontal->value(), 70);

    // The right end is 100 clamped to the range; the left end is 1.
    fake.clear_log();
    horizontal->setRange(0, 80);
    horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(horizontal->value(), 80);
    horizontal->triggerAction(QAbstractSlider::SliderToMinimum);
    // The window's own target wins over the bar's minimum of 0.
    EXPECT_EQ(horizontal->value(), 1);
    // From 70 to 80 is 10 steps, or 300 pixels; from 80 back to 1 is 79 steps, or 2370.
    EXPECT_EQ(moves(), (std::vector<std::string>{"_moveOffsetDP(ptr,1,-300)", "_moveOffsetDP(ptr,1,2370)"}));
}

}  // namespace
