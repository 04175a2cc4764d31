// The image-pad tool over the recording boardcore and a recording window:
// the pad row it previews, its keys, the cursor moves it refuses, what each
// mode draws and which events it hands to the window or the select tool.
#include <cmath>
#include <cstdio>
#include <memory>

#include "outline_edit_fixture.h"
#include "tools/image_pad_tool.h"

namespace dova::test {
namespace {

using tools::image_pad_state;
using tools::tool_id;

// Sets up the pad state in the manager, makes the tool current with its command, sends it mouse
// and key events, and reads back the state, the live overlay figures and the journal. The pad
// window and the select tool write to the same journal as the host, so the order of calls between
// them can be checked. The command has to come before the events, as these go to whichever tool is
// current. Tests about activation set the state before the command; the key tests set it
// afterwards and so start from exactly the values in their row.
constexpr int32_t cmd_image_pads = 60050;
constexpr uint32_t vk_a = 'A', vk_b = 'B', vk_r = 'R', vk_x = 'X';

// The window's side: logs what it is handed and draws its template as a box.
class recording_pad_window : public tools::image_pad_actions {
public:
    explicit recording_pad_window(call_journal& log) : log_(log) {}
    // The two digits at the end are ctrl and shift, so "10" means Ctrl without Shift. The board
    // point is not logged.
    void LeftButtonUp(device_point d, geo_point, bool ctrl, bool shift) override {
        log_.push_back("LeftButtonUp" + point_text(d) + std::to_string(ctrl) + std::to_string(shift));
    }
    bool KeyUp(uint32_t key, bool ctrl, bool shift) override {
        log_.push_back("KeyUp(" + std::to_string(key) + ")" + std::to_string(ctrl) + std::to_string(shift));
        // A fixed true lets the test see that the tool passes on the window's answer and not its
        // own false.
        return true;
    }
    // The box reaches 5 pixels each way from the cursor, so (200, 150) gives (195,145)(205,155).
    // The angle is logged without its fraction.
    void DrawTemplateAtCursor(tools::overlay_surface& o, device_point c, geo_point, double angle) override {
        o.DrawRubberRect({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5});
        log_.push_back("DrawTemplateAtCursor(" + std::to_string(static_cast<int>(angle)) + ")");
    }

private:
    call_journal& log_;
};

// A select tool that logs the right-button release it is handed.
class select_recorder : public recording_tool {
public:
    select_recorder(tools::tool_manager& m, call_journal& j) : recording_tool(m, j, "select"), journal_(j) {}
    void OnRButtonUp(device_point p, geo_point b, bool ctrl, bool shift) override {
        // to_string writes six decimals, so the test builds its expected text with the same call.
        journal_.push_back("select.OnRButtonUp" + point_text(p) + "(" + std::to_string(b.x) + ")" +
                           std::to_string(ctrl) + std::to_string(shift));
    }

private:
    call_journal& journal_;
};

class image_pad_tool : public outline_edit_fixture {
protected:
    // A view of 400 by 300 pixels at 1/128 inch each, with no offset, so board inches are pixels /
    // 128. The edge cases of the arrow keys depend on this size.
    image_pad_tool() { view() = {400, 300, 1.0 / 128, 0.0, 0.0}; }
    image_pad_state& pad() { return manager.image_pad; }
    void key_down(uint32_t key, bool ctrl = false, bool shift = false) {
        manager.current().OnKeyDown(key, ctrl, shift);
    }
    // Filters by the start of the text, so kind must be the figure's leading word, such as "line"
    // or "arc".
    std::vector<std::string> live_of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& s : overlay.live())
            if (s.starts_with(kind)) out.push_back(s);
        return out;
    }
    // journal belongs to a base class, so it is built before the window that refers to it and
    // outlives it.
    recording_pad_window window{journal};
};

TEST_F(image_pad_tool, TheRowHasItsCountOfPadsAtItsSpacing) {
    const struct row {
        const char* name;
        // count is fractional and is rounded for drawing: 2.85 gives 3 pads where truncation would
        // give 2. gap is the total, shared out over the count, so the spacing is 0.3 / 3 + 0.1 =
        // 0.2. With 20 the spacing still divides by 20, 0.4 / 20 + 0.1 = 0.12, though 15 pads are
        // drawn.
        double count, gap, width;
        int32_t pads;
        double spacing;
    } rows[] = {
        {"0.9 reads as one", 0.9, 0.3, 0.1, 1, 0.3 / 1 + 0.1},
        {"2.85 reads as three", 2.85, 0.3, 0.1, 3, 0.3 / 3 + 0.1},
        {"20 draws at most 15, spaced for 20", 20, 0.4, 0.1, 15, 0.4 / 20 + 0.1},
        {"no count is one pad", -3, 0.3, 0.1, 1, 0.3 / 1 + 0.1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        image_pad_state p;
        p.count = r.count, p.gap = r.gap, p.width = r.width, p.height = 0.2;
        const tools::pad_row_figure f = tools::PadRowFigure(p);
        EXPECT_EQ(f.pads, r.pads);
        EXPECT_DOUBLE_EQ(f.spacing, r.spacing);
        ASSERT_EQ(f.rects.size(), 4u * static_cast<std::size_t>(r.pads));
        // Centres symmetric about 0, one spacing apart.
        std::vector<double> centres;
        // Four corners per pad; i and i + 2 are opposite ones, so their midpoint is the centre.
        // Three pads at 0.2 give -0.2, 0 and 0.2.
        for (std::size_t i = 0; i < f.rects.size(); i += 4) centres.push_back((f.rects[i].x + f.rects[i + 2].x) / 2);
        // Sorted because the check does not depend on the order in which the pads are listed.
        std::sort(centres.begin(), centres.end());
        EXPECT_NEAR(centres.front(), -centres.back(), 1e-12);
        for (std::size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(centres[i] - centres[i - 1], r.spacing, 1e-12);
    }
}

TEST_F(image_pad_tool, EachModeDrawsItsOwnFigure) {
    manager.image_pad_window = &window;
    const struct row {
        int32_t mode;
        bool cross;
        std::size_t lines;  // a row of five rectangles: 20
        bool template_box;
    } rows[] = {{0, true, 0, false},   {1, true, 0, false},   {4, true, 0, false}, {11, false, 20, false},
                {12, false, 20, false}, {13, false, 20, false}, {14, true, 0, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Starts each row from the default state, as the tool and the test share this one object.
        // The mode is set before the command, so activation already sees it.
        pad() = {};
        pad().mode = r.mode, pad().width = 0.1, pad().height = 0.2, pad().count = 5, pad().gap = 0.1;
        command(cmd_image_pads);
        manager.Redraw();
        move(200, 150);
        EXPECT_EQ(live_of("cross"), r.cross ? std::vector<std::string>{"cross(200,150)"} : std::vector<std::string>{});
        EXPECT_EQ(live_of("line").size(), r.lines);
        EXPECT_EQ(live_of("rect"), r.template_box ? std::vector<std::string>{"rect(195,145)(205,155)"}
                                                  : std::vector<std::string>{});
        // Moved on, the old figure is gone and the new one follows.
        move(220, 160);
        // A figure left over from the first position would double this count to 40.
        EXPECT_EQ(live_of("line").size(), r.lines);
        if (r.cross) {
            EXPECT_EQ(live_of("cross"), std::vector<std::string>{"cross(220,160)"});
        }
        // The move also stores the cursor in board inches: pixel 220 is 220 / 128 = 1.71875.
        EXPECT_NEAR(pad().cursor.x, 220.0 / 128, 1e-12);
    }
    // Without the window the template mode shows the cursor alone.
    manager.image_pad_window = nullptr;
    // Relies on the last row of the table, which left the state in mode 14.
    manager.Redraw();
    move(200, 150);
    EXPECT_EQ(overlay.live(), std::vector<std::string>{"cross(200,150)"});
}

TEST_F(image_pad_tool, ObroundsAndRoundsAreDrawnAsCirclesAndSides) {
    // At 1/128 inch per pixel; the cursor at (200, 150).
    const struct row {
        const char* name;
        double shape, width, height;
        // The radius is half the short side: 0.125 inch is 16 pixels. A long obround has two ends
        // and straight sides; one with equal sides has no straight part left and becomes a circle
        // at the cursor, like the round pad. That one goes by its width and ignores the height of
        // 0.5.
        std::size_t arcs, lines;
        int32_t radius;
    } rows[] = {
        {"upright obround", 2, 0.25, 0.5, 4, 4, 16},
        {"lying obround", 2, 0.5, 0.25, 4, 4, 16},
        {"square obround", 2, 0.25, 0.25, 2, 0, 16},
        {"round", 3, 0.25, 0.5, 2, 0, 16},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pad() = {};
        pad().mode = 11, pad().shape = r.shape, pad().width = r.width, pad().height = r.height, pad().count = 1;
        command(cmd_image_pads);
        manager.Redraw();
        move(200, 150);
        const std::vector<std::string> arcs = live_of("arc");
        EXPECT_EQ(arcs.size(), r.arcs);
        EXPECT_EQ(live_of("line").size(), r.lines);
        for (const std::string& a : arcs) {
            int cx, cy, radius;
            // Stops on a text that does not parse, as the three integers would otherwise be read
            // unset.
            ASSERT_EQ(std::sscanf(a.c_str(), "arc(%d,%d),%d", &cx, &cy, &radius), 3);
            EXPECT_EQ(radius, r.radius);
            // End centres a quarter inch apart, about the cursor.
            if (r.arcs == 4) {
                // The end centres lie (0.5 - 0.25) / 2 = 0.125 inch from the cursor along one
                // axis, so the sum is 16 for the upright and the lying pad alike.
                EXPECT_EQ(std::abs(cx - 200) + std::abs(cy - 150), 16);
            } else {
                EXPECT_EQ(point_text({cx, cy}), "(200,150)");
            }
        }
    }
}

TEST_F(image_pad_tool, TheKeysChangeTheRowAndTheAngles) {
    const double s = 0.5 / 600;  // the first move step at 600 dpi [inches]
    const struct row {
        const char* name;
        uint32_t key;
        bool ctrl, shift;
        // Angles stay within a full turn: Shift+R takes 0 - 90 to 270, and R at the 45-degree step
        // takes 350 + 45 = 395 to 35. The pad angle and the template angle turn together. Keys
        // that hit a limit leave the values alone but still repaint; keys the tool does not use do
        // not.
        image_pad_state before, after;
        bool redrawn;
    } rows[] = {
        // mode, width, height, angle, shape, gap, count, template angle, move step, turn step
        {"Ctrl+A from one pad makes two, the gap one width", vk_a, true, false,
         {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0.1, 2, 0, 0, 0, {}}, true},
        {"Ctrl+A stops at fifteen", vk_a, true, false,
         {11, 0.1, 0.2, 0, 1, 0.5, 15, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0.5, 15, 0, 0, 0, {}}, true},
        {"Ctrl+B stops at one", vk_b, true, false,
         {11, 0.1, 0.2, 0, 1, 0.5, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0.5, 1, 0, 0, 0, {}}, true},
        {"A widens the gap by a step", vk_a, false, false,
         {11, 0.1, 0.2, 0, 1, 0.5, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0.5 + s, 1, 0, 0, 0, {}}, true},
        {"B below a count of 0.8 leaves the gap", vk_b, false, false,
         {11, 0.1, 0.2, 0, 1, 0.5, 0.5, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0.5, 0.5, 0, 0, 0, {}}, true},
        {"Shift+R at a quarter-turn step turns 0 into 270", vk_r, false, true,
         {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 270, 1, 0, 1, 270, 0, 0, {}}, true},
        {"R at 45 degrees goes round through 0", vk_r, false, false,
         {14, 0.1, 0.2, 350, 1, 0, 1, 350, 0, 1, {}}, {14, 0.1, 0.2, 35, 1, 0, 1, 35, 0, 1, {}}, true},
        {"Ctrl+R does nothing", vk_r, true, false,
         {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, false},
        {"another key does nothing", vk_x, false, false,
         {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        command(cmd_image_pads);
        // Set after the command, so nothing activation does to the state reaches the row. The
        // journal is cleared next, which leaves the key's own repaint to count.
        pad() = r.before;
        journal.clear();
        key_down(r.key, r.ctrl, r.shift);
        const image_pad_state& p = pad();
        EXPECT_NEAR(p.gap, r.after.gap, 1e-12);
        EXPECT_EQ(p.count, r.after.count);
        EXPECT_NEAR(p.angle, r.after.angle, 1e-9);
        EXPECT_NEAR(p.template_angle, r.after.template_angle, 1e-9);
        EXPECT_EQ(p.width, r.after.width);
        EXPECT_EQ(count_of(journal, "PaintBoardView()"), r.redrawn ? 1 : 0);
    }
    // Ctrl+A from one pad with no gap: the spacing is one and a half widths.
    pad() = {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}};
    // The key sets the gap to one width and the count to 2, so the spacing is 0.1 / 2 + 0.1.
    key_down(vk_a, true);
    EXPECT_DOUBLE_EQ(tools::PadRowFigure(pad()).spacing, 0.15);
}

TEST_F(image_pad_tool, StepsDivideByTheResolutionAndAZeroResolutionByOne) {
    // The first move step is half a picture pixel. A resolution of 0 is replaced by 1, so the gap
    // grows by 0.5 / 1 inch.
    settings.img_dpi = 0;
    command(cmd_image_pads);
    pad() = {11, 0.1, 0.2, 0, 1, 0, 1, 0, 0, 0, {}};
    key_down(vk_a);
    EXPECT_DOUBLE_EQ(pad().gap, 0.5);
    settings.img_dpi = 200;
    // Move step 3 is 8 pixels, 8 / 200 = 0.04 inch on top of the 0.5. The tool is not activated
    // again, so the resolution has to be read when the key arrives.
    pad().move_step = 3;
    key_down(vk_a);
    EXPECT_DOUBLE_EQ(pad().gap, 0.5 + 8.0 / 200);
}

TEST_F(image_pad_tool, TheSizeKeysFollowTheUprightRule) {
    const double s = 16.0 / 600;  // the largest size step [inches]
    const struct row {
        // Left and Right change the width, Up and Down the height. On a lying pad Left and Down
        // shrink while Right and Up grow; on an upright one all four turn round, so at 46 degrees
        // Left grows the width and at 90 Up shrinks the height.
        double angle;
        uint32_t key;
        double width, height;  // from 0.5 x 0.25
    } rows[] = {
        {45, tools::vk_left, 0.5 - s, 0.25},  {46, tools::vk_left, 0.5 + s, 0.25},
        {134, tools::vk_left, 0.5 + s, 0.25}, {135, tools::vk_left, 0.5 - s, 0.25},
        {226, tools::vk_right, 0.5 - s, 0.25}, {315, tools::vk_right, 0.5 + s, 0.25},
        {45.95, tools::vk_down, 0.5, 0.25 + s}, {0, tools::vk_up, 0.5, 0.25 + s},
        {90, tools::vk_up, 0.5, 0.25 - s},    {0, tools::vk_down, 0.5, 0.25 - s},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.angle) + " key " + std::to_string(r.key));
        command(cmd_image_pads);
        pad() = {11, 0.5, 0.25, r.angle, 1, 0, 1, 0, 4, 0, {}};
        // Ctrl makes the arrows resize; without it they move the cursor.
        key_down(r.key, true);
        EXPECT_NEAR(pad().width, r.width, 1e-12);
        EXPECT_NEAR(pad().height, r.height, 1e-12);
    }
    // Upright means between 45.5 and 134.5 degrees or half a turn further on, so 45 still counts
    // as lying and 46 as upright.
    for (double angle : {45.0, 46.0, 134.0, 135.0, 225.0, 226.0, 314.0, 315.0, 359.95, -44.0})
        EXPECT_EQ(tools::PadUpright(angle), (angle > 45.5 && angle < 134.5) || (angle > 225.5 && angle < 314.5))
            << angle;
    // A side no larger than the step stays.
    pad() = {11, s, 0.25, 0, 1, 0, 1, 0, 4, 0, {}};
    // The width equals the step, so shrinking would leave 0; the key must not touch it.
    key_down(tools::vk_left, true);
    EXPECT_EQ(pad().width, s);
    // A round pad stays round.
    pad() = {11, 0.25, 0.25, 0, 3, 0, 1, 0, 4, 0, {}};
    // In shape 3 either pair of arrows changes both sides by the same step. The Left below starts
    // from this grown pad and brings it back to 0.25.
    key_down(tools::vk_up, true);
    EXPECT_NEAR(pad().width, 0.25 + s, 1e-12);
    EXPECT_NEAR(pad().height, 0.25 + s, 1e-12);
    key_down(tools::vk_left, true);
    EXPECT_NEAR(pad().width, 0.25, 1e-12);
    EXPECT_NEAR(pad().height, 0.25, 1e-12);
}

TEST_F(image_pad_tool, ArrowsMoveTheCursorByAStepButNotOutOfTheView) {
    // 16 picture pixels at 600 dpi are 3 view pixels at 1/128 inch each.
    const struct row {
        device_point from;
        uint32_t key;
        bool ctrl;
        int32_t mode;
        // The step is 16 / 600 inch * 128 = 3.41, cut to 3 pixels. A target is taken from 3 up to
        // 3 short of the far edge: from 6 to 3 is allowed, from 5 to 2 is not; 397 is allowed and
        // 398 is not. Empty means the move is refused. In mode 14 Ctrl does not resize, and the
        // arrow moves the cursor as usual.
        std::optional<device_point> to;
    } rows[] = {
        {{5, 100}, tools::vk_left, false, 11, std::nullopt},   {{6, 100}, tools::vk_left, false, 11, device_point{3, 100}},
        {{394, 100}, tools::vk_right, false, 11, device_point{397, 100}},
        {{395, 100}, tools::vk_right, false, 11, std::nullopt},
        {{100, 5}, tools::vk_up, false, 11, std::nullopt},      {{100, 294}, tools::vk_down, false, 11, device_point{100, 297}},
        {{100, 295}, tools::vk_down, false, 11, std::nullopt},
        {{100, 100}, tools::vk_down, true, 14, device_point{100, 103}},
    };
    // Plays the window system's part: the cursor move the tool asks for comes back to it as its
    // new cursor point.
    host.on_move_cursor = [this](device_point p) { manager.current().SetCursorPoint(p, board_at(p.x, p.y)); };
    for (const row& r : rows) {
        SCOPED_TRACE(point_text(r.from) + " key " + std::to_string(r.key));
        command(cmd_image_pads);
        pad() = {r.mode, 0.1, 0.2, 0, 1, 0, 1, 0, 4, 0, {}};
        move(r.from.x, r.from.y);
        journal.clear();
        key_down(r.key, r.ctrl);
        if (r.to) {
            // The cursor is moved first and the view painted once; a refused move leaves the
            // journal empty, without even a repaint.
            EXPECT_EQ(journal.front(), "MoveCursorToViewPoint" + point_text(*r.to));
            EXPECT_EQ(count_of(journal, "PaintBoardView()"), 1);
        } else {
            EXPECT_EQ(journal, call_journal{});
        }
        EXPECT_EQ(pad().width, 0.1);
    }
}

TEST_F(image_pad_tool, ClicksAndKeyReleasesGoToTheWindow) {
    command(cmd_image_pads);
    EXPECT_FALSE(manager.current().OnKeyUp(vk_a, false, false)) << "no window: the key is not used";
    // Set while the tool is already current, so the tool has to look the window up at each event.
    manager.image_pad_window = &window;
    journal.clear();
    manager.current().OnLButtonUp({12, 34}, board_at(12, 34), true, false);
    EXPECT_TRUE(manager.current().OnKeyUp(vk_a, false, true));
    EXPECT_EQ(journal, (call_journal{"LeftButtonUp(12,34)10", "KeyUp(65)01"}));
}

TEST_F(image_pad_tool, TheRightButtonMakesTheSelectToolCurrentAndHandsItTheRelease) {
    // The replacement must be in place before the right button, which makes this tool current.
    manager.replace_tool(tool_id::select, std::make_unique<select_recorder>(manager, journal));
    command(cmd_image_pads);
    journal.clear();
    manager.current().OnRButtonUp({64, 32}, board_at(64, 32), false, true);
    EXPECT_TRUE(manager.is_current(tool_id::select));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "select.OnRButtonUp(64,32)(" + std::to_string(0.5) + ")01");
    // Activation has to come before the handed-on release, or select would get an event while not
    // yet current. The board x in the entry is 64 / 128 = 0.5.
    EXPECT_LT(position(journal, "select.Activate()"), journal.size() - 1);
}

TEST_F(image_pad_tool, TheTipsNameTheCornerAndAdjustModes) {
    settings.g_show_dotip = 1;
    // The tip is chosen on activation, so the mode is set first. The second command comes while
    // the tool is already current and must still renew the text.
    pad().mode = 1;
    command(cmd_image_pads);
    EXPECT_EQ(host.info_text, u"Get 4 corner set ...");
    pad().mode = 4;
    command(cmd_image_pads);
    EXPECT_EQ(host.info_text, u"config sets ...");
}

}  // namespace
}  // namespace dova::test
