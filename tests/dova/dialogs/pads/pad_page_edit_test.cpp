// The pad page's logic without a window, over the recording boardcore and
// a tool manager: what each handler computes, hands to boardcore and
// refreshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/pads/pad_page_edit.h"
#include "dialogs/pads/chamfer_page_edit.h"
#include "dialogs/pads/two_pad_page_edit.h"
#include "test_support.h"
#include "tool_fixture.h"

namespace {

using dova::test::fake_layer;

// Units per inch. A typed length is divided by the current factor to get inches, so 0.2 in mm is
// 0.2 / 25.4 in the entries.
constexpr double mm = 25.4, mil = 1000.0;

// Kinds 1 to 16 at rows 0 to 15; row 7 (a point shape) uses x and y.
StandardShapeTable table_of_kinds() {
    // The row is the kind less one, so shape_index 7 selects kind 8 and shape_index 12 selects
    // kind 13. The labels decide which of the four parameter rows a page shows: x and y are the
    // first two, a and b the last two.
    StandardShapeTable t;
    for (int32_t k = 1; k <= 16; ++k) {
        StandardShape s;
        s.kind = k;
        if (k == 8) s.labels = {{'x', 0, 0}, {'y', 0, 0}};
        if (k == 13) s.labels = {{'a', 0, 0}, {'b', 0, 0}};
        t.entries.push_back(s);
    }
    t.by_position = t.entries;
    return t;
}

TmpEditEntry rect(double x1, double y1, double x2, double y2) {
    TmpEditEntry e{};
    // The tag is a mark to follow: an entry derived from this one should carry the 5 along.
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.tag = 5;
    return e;
}
TmpEditEntry round_at(double x, double y, double d) {
    TmpEditEntry e{};
    e.kind = host_kind_round, e.x1 = x, e.y1 = y, e.size = d, e.tag = 5;
    return e;
}

// The offsets the copy arrows hand over, read during the call.
std::vector<geo_point> copied_by;
// A plain function for the export table, so it records into a global. The two values are copied at
// once because the pointer belongs to the caller.
void record_copy(void*, int32_t code, const double* values, double) {
    if (code == selection_copy_by && values != nullptr) copied_by.push_back({values[0], values[1]});
}

geo_rect working_box(const TmpEditObjSet& set) {
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. An empty
    // list then yields a zero rectangle instead of an access past the end.
    EXPECT_EQ(set.Working().size(), 1u);
    return set.Working().empty() ? geo_rect{} : GetBounds(set.Working()[0]);
}

// Gives the page its links without a window. Settings, objects and shapes are real, boardcore is
// the recorder, and the callbacks write a word to the journal, so a test can check the order of
// refreshes as one list. The page is made in SetUp, but factor, live and oriented are read through
// callbacks and may be changed by a test at any time afterwards.
class PadPageEdit : public dova::test::tool_fixture {
protected:
    void SetUp() override {
        env.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        page = std::make_unique<pad_page_edit>(links());
    }
    // Builds a fresh set of links on the same members. The derived fixtures call it again for
    // their own page, which then shares the objects, settings and journal with the pad page.
    pad_page_links links() {
        pad_page_links l;
        l.core = &table;
        l.work = [this] { return static_cast<void*>(&work_token); };
        l.objects = &objects;
        l.shapes = &shapes;
        l.env = &env;
        l.unit_factor = [this] { return factor; };
        l.live = [this] { return live; };
        l.oriented = [this] { return oriented; };
        l.text = [this](std::u16string_view key, std::u16string_view def) {
            // Keeps the keys in the order asked and returns the default, so a test can tell which
            // texts were looked up and which were fixed.
            lookups.push_back(std::u16string(key));
            return std::u16string(def);
        };
        l.redraw = [this] { journal.push_back("redraw"); };
        l.sync_layer_list = [this] { journal.push_back("sync layers"); };
        l.set_board_view_ready = [this](bool on) { journal.push_back(on ? "view ready" : "view not ready"); };
        l.show_selection_info = [this] { journal.push_back("summary"); };
        l.reset_selection_marker = [this] { journal.push_back("marker 0"); };
        l.reload_selection = [this] { journal.push_back("reload selection"); };
        l.reload_objects = [this] { journal.push_back("reload objects"); };
        l.update_undo_redo = [this] { journal.push_back("undo items"); };
        // The one refresh link that does real work: it lets the tool manager add layers, which the
        // move tests rely on.
        l.make_layers_of_empty_board = [this] { manager.MakeLayersOfEmptyBoard(); };
        return l;
    }
    void load(std::initializer_list<TmpEditEntry> entries) {
        // The entries go over as a pointer and a count. The vector ends with this function, so the
        // object set must not hold on to the pointer.
        const std::vector<TmpEditEntry> v(entries);
        objects.Load(v.data(), static_cast<int32_t>(v.size()));
    }
    // Mode and direction as the radio buttons set them, then the values.
    void resize(int32_t mode, int32_t direction, std::array<std::string, 4> values) {
        page->resize_mode = mode;
        page->resize_direction = direction;
        page->resize_values = std::move(values);
        // Updating the controls also computes the preview, so tests read the working entries right
        // after this call.
        page->UpdateSizeControls();
    }
    // The entries handed to boardcore by the last _d_select_netobj_s.
    std::vector<TmpEditEntry> handed(int32_t op) {
        // Argument 1 is the count, 2 the entries and 3 the operation. Just the last call is looked
        // at, and another operation gives an empty result. The pointer is followed after the call
        // has returned, so this suits entries that the object set still holds.
        const auto args = fake.last_args<boardcore_export::_d_select_netobj_s>();
        if (!args || std::get<3>(*args) != op) return {};
        const auto* first = static_cast<const TmpEditEntry*>(std::get<2>(*args));
        return {first, first + std::get<1>(*args)};
    }

    StandardShapeTable shapes = table_of_kinds();
    TmpEditObjSet objects;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    double factor = 1.0;
    bool live = true;
    bool oriented = true;
    std::vector<std::u16string> lookups;
    std::unique_ptr<pad_page_edit> page;
};

TEST_F(PadPageEdit, ResizeByModeAndDirection) {
    // A 2 x 1 pad; the typed values in mm, the result's box in inches.
    struct row {
        const char* name;
        int32_t mode, direction;
        std::array<std::string, 4> values;
        double grow_left, grow_right, grow_bottom, grow_top;  // [mm]
    };
    // On the 2 x 1 in pad these are 5.08 mm and 2.54 mm. The growth is shared by opposite sides,
    // so a side moves 2.54 mm across the width and 1.27 mm across the height.
    const double w10 = 0.1 * 2 * mm, h10 = 0.1 * 1 * mm;  // 10 % of width and height, in mm
    // In the first two directions a value is the growth of the whole dimension, so 0.2 moves a
    // side by 0.1. With each side on its own, the full 0.2 goes to that side: the first field is
    // the right edge, the second the left. The 9s sit in fields the direction does not use and
    // would show up in the box if they were read.
    const row rows[] = {
        {"value, all directions, 0.2", resize_value, resize_all_directions, {"0.2", "9", "9", "9"}, 0.1, 0.1, 0.1, 0.1},
        {"value, W and H, 0.2 and 0.4", resize_value, resize_width_height, {"0.2", "0.4", "9", "9"}, 0.1, 0.1, 0.2, 0.2},
        {"value, each side, +W 0.2", resize_value, resize_each_side, {"0.2", "0", "0", "0"}, 0, 0.2, 0, 0},
        {"value, each side, expressions", resize_value, resize_each_side, {"0.1*2", "(1+1)/10", "0", "0"}, 0.2, 0.2, 0, 0},
        {"length %, all directions, 10", resize_length_percent, resize_all_directions, {"10", "", "", ""},
         w10 / 2, w10 / 2, h10 / 2, h10 / 2},
    };
    factor = mm;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load({rect(0, 0, 2, 1)});
        resize(r.mode, r.direction, r.values);
        const geo_rect b = working_box(objects);
        // The left edge starts at 0 and grows towards negative x, hence the sign; the same holds
        // for the bottom edge.
        EXPECT_NEAR(-b.x1 * mm, r.grow_left, 1e-9);
        EXPECT_NEAR((b.x2 - 2) * mm, r.grow_right, 1e-9);
        EXPECT_NEAR(-b.y1 * mm, r.grow_bottom, 1e-9);
        EXPECT_NEAR((b.y2 - 1) * mm, r.grow_top, 1e-9);
    }
}

TEST_F(PadPageEdit, AreaModeForcesAllDirectionsAndBelowOnePercentGivesNothing) {
    load({round_at(0, 0, 1)});
    resize(resize_value, resize_width_height, {"0.2", "0.4", "", ""});
    // Width and height need two fields and the one exchange button between them; the other two
    // fields and buttons are off.
    EXPECT_EQ(page->controls.values, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(page->controls.swaps, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(page->controls.labels[0], u"W");

    // Width and height is asked for together with the area mode, and the page itself changes the
    // direction, since an area has no sides to tell apart.
    resize(resize_area_percent, resize_width_height, {"0.5", "", "", ""});
    EXPECT_EQ(page->resize_direction, resize_all_directions) << "switching to area checks all directions";
    EXPECT_EQ(page->controls.directions, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(page->controls.values, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(objects.Working().empty()) << "0.5 % is below one percent";

    // An apply after it hands nothing to boardcore but still refreshes.
    journal.clear();
    // The preview left no working entries, so there is nothing to send. The refresh still runs in
    // full: a redraw and layer sync at the start, then the board view off, the summary, the view
    // on again, and the same pair once more at the end.
    page->ApplyResize();
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    EXPECT_EQ(journal, (dova::test::call_journal{"redraw", "sync layers", "view not ready", "summary", "view ready",
                                                 "marker 0", "reload selection", "undo items", "redraw",
                                                 "sync layers"}));

    // 21 % more area is a factor of 1.21, whose square root 1.1 scales the diameter of 1.
    page->resize_values[0] = "21";
    page->PreviewResize();
    ASSERT_EQ(objects.Working().size(), 1u);
    EXPECT_NEAR(objects.Working()[0].size, 1.1, 1e-12);
}

TEST_F(PadPageEdit, TheFirstLabelFollowsModeAndDirection) {
    struct row {
        const char* name;
        int32_t mode, direction;
        std::u16string key;  // looked up; empty: none
        std::array<std::u16string, 4> labels;
    };
    // A lookup happens where one label stands for the whole shape: area, length in all directions,
    // value in all directions. The side labels are fixed text. A label whose field is off keeps
    // its plain value form, such as "-W" without the percent sign.
    const row rows[] = {
        {"area", resize_area_percent, resize_each_side, u"areastr", {u"\u9762\u79ef%", u"-W", u"+H", u"-H"}},
        {"length all", resize_length_percent, resize_all_directions, u"lenstr", {u"\u957f\u5ea6%", u"-W", u"+H", u"-H"}},
        {"length W H", resize_length_percent, resize_width_height, u"", {u"W %", u"H %", u"+H", u"-H"}},
        {"length sides", resize_length_percent, resize_each_side, u"", {u"+W %", u"-W %", u"+H %", u"-H %"}},
        {"value all", resize_value, resize_all_directions, u"valuestr", {u"\u503c", u"-W", u"+H", u"-H"}},
        {"value sides", resize_value, resize_each_side, u"", {u"+W", u"-W", u"+H", u"-H"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Emptied for each row, as the page's own start or an earlier row may have asked for texts
        // already.
        lookups.clear();
        resize(r.mode, r.direction, {"", "", "", ""});
        EXPECT_EQ(page->controls.labels, r.labels);
        EXPECT_EQ(lookups, r.key.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{r.key});
    }
}

TEST_F(PadPageEdit, ExchangeButtonsSwapValuesAndPreviewAgain) {
    load({rect(0, 0, 2, 1)});
    page->resize_mode = resize_value;
    page->resize_direction = resize_each_side;
    page->resize_values = {"1", "2", "3", "4"};
    page->Exchange(pad_page::id_swap12);
    EXPECT_EQ(page->resize_values, (std::array<std::string, 4>{"2", "1", "3", "4"}));
    page->Exchange(pad_page::id_swap34);
    EXPECT_EQ(page->resize_values, (std::array<std::string, 4>{"2", "1", "4", "3"}));
    // Exchanges the pairs as a whole: {2, 1, 4, 3} becomes {4, 3, 2, 1}. The first two then put
    // the right edge at 2 + 4 = 6 and the left edge at -3, which shows that the preview ran on the
    // new values.
    page->Exchange(pad_page::id_swap_wh);
    EXPECT_EQ(page->resize_values, (std::array<std::string, 4>{"4", "3", "2", "1"}));
    const geo_rect b = working_box(objects);
    EXPECT_NEAR(b.x2, 2 + 4, 1e-12);
    EXPECT_NEAR(b.x1, -3, 1e-12);
}

TEST_F(PadPageEdit, ScaleAndSize) {
    load({rect(0, 0, 2, 1)});
    page->scale = "0";
    page->PreviewScale();
    EXPECT_EQ(objects.working, working_list::sources) << "0 changes nothing";
    // Not quite zero, but small enough to count as no change, so the sources stay the working list
    // instead of an equal derived copy.
    page->scale = "0.0000005";
    page->PreviewScale();
    EXPECT_EQ(objects.working, working_list::sources);
    // The amount is the growth of the whole dimension: 2 becomes 2.2, or 0.1 on either side.
    page->scale = "0.2";
    page->PreviewScale();
    geo_rect b = working_box(objects);
    EXPECT_NEAR(b.x2 - b.x1, 2.2, 1e-12);
    // Taking 1 off leaves a height of 0, which is no pad, so the entry is dropped rather than kept
    // flat.
    page->scale = "-1";
    page->PreviewScale();
    EXPECT_TRUE(objects.Working().empty()) << "shrunk by more than its short side it is dropped";

    // In mil, 3000 is 3 in and 500 is 0.5 in. The preview before this one left an empty list, so
    // the size has to be worked out from the sources again.
    factor = mil;
    page->width = "3000";
    page->height = "500";
    page->PreviewSize();
    b = working_box(objects);
    EXPECT_NEAR(b.x2 - b.x1, 3, 1e-12);
    EXPECT_NEAR(b.y2 - b.y1, 0.5, 1e-12);
    page->ApplySize();
    EXPECT_EQ(handed(netobj_replace).size(), 1u);
}

TEST_F(PadPageEdit, NothingRunsWhileTheProgramFillsTheFields) {
    load({rect(0, 0, 2, 1)});
    // With live false the handlers must return before they touch anything, as filling a field from
    // the program would otherwise set off a preview. Four of them are tried.
    live = false;
    page->scale = "0.2";
    page->PreviewScale();
    page->width = "1";
    page->height = "1";
    page->PreviewSize();
    resize(resize_value, resize_all_directions, {"1", "", "", ""});
    page->OnShapeChanged();
    EXPECT_EQ(objects.working, working_list::sources);
    EXPECT_TRUE(journal.empty());
    // -7 is the default handed in, so getting it back means that no choice was stored.
    EXPECT_EQ(env.GetInt("CDialog_editor_a1", "imgid", -7), -7);
}

TEST_F(PadPageEdit, FittingKeepsImgidAndFollowsTheChamferPosition) {
    // The sides differ on purpose: a turned shape that was not refitted would come out 0.3 wide
    // and 0.6 high and fail the box check.
    load({rect(0, 0, 0.6, 0.3)});
    page->shape_index = 7;
    page->parameters = {"1 / 3", "1 / 3", "1 / 4", "1 / 4"};
    page->chamfer_position = 1;
    page->OnShapeChanged();
    EXPECT_EQ(env.GetInt("CDialog_editor_a1", "imgid", -1), 7);
    EXPECT_EQ(page->rows_shown, (std::array<bool, 4>{true, true, false, false}));
    ASSERT_EQ(objects.working, working_list::derived);
    // A quarter turn on the 0.6 x 0.3 pad: made 0.3 wide and 0.6 high at
    // 90 degrees, so the footprint stays and the point looks up; "1 / 3"
    // of that width 0.3 puts the point's shoulder 0.1 below the top.
    geo_rect b = working_box(objects);
    EXPECT_NEAR(b.x2 - b.x1, 0.6, 1e-12);
    EXPECT_NEAR(b.y2 - b.y1, 0.3, 1e-12);
    // Point 3 is the tip, on the top edge at 0.3; point 2 is the shoulder, a third of 0.3 lower,
    // at 0.2.
    EXPECT_NEAR(objects.Working()[0].points[3].y, 0.3, 1e-12);
    EXPECT_NEAR(objects.Working()[0].points[2].y, 0.3 - 0.1, 1e-12);

    // A ratio over 0 keeps the last fitting.
    const TmpEditEntry* before = objects.Working().data();
    page->parameters[0] = "1/0";
    page->OnShapeChanged();
    EXPECT_EQ(objects.working, working_list::derived);
    EXPECT_EQ(objects.Working().data(), before);
    EXPECT_NEAR(objects.Working()[0].points[2].y, 0.2, 1e-12);

    // Four presses of "倒角位置" bring the position back.
    page->parameters[0] = "1 / 3";
    // The position wraps after four steps. Starting from 1 and from 0 makes sure that the wrap
    // passes through both ends of the range.
    for (int i = 0; i < 4; ++i) page->NextChamferPosition();
    EXPECT_EQ(page->chamfer_position, 1);
    page->chamfer_position = 0;
    for (int i = 0; i < 4; ++i) page->NextChamferPosition();
    EXPECT_EQ(page->chamfer_position, 0);

    // The corner cuts come from a and b.
    page->shape_index = 12;
    page->parameters = {"1 / 3", "1 / 3", "0.05in", "1 / 2"};
    page->OnShapeChanged();
    EXPECT_EQ(page->rows_shown, (std::array<bool, 4>{false, false, true, true}));
}

TEST_F(PadPageEdit, ApplyAddAndCropHandTheirEntriesToBoardcore) {
    load({rect(0, 0, 2, 1)});
    page->shape_index = 1;
    page->OnShapeChanged();
    ASSERT_EQ(objects.working, working_list::derived);
    // Cropping leaves the fitted entries as they are, so the apply after it can hand over the same
    // shape.
    page->Crop();
    ASSERT_EQ(handed(netobj_crop).size(), 1u);
    page->ApplyToBoard();
    EXPECT_EQ(handed(netobj_replace).size(), 1u);

    fake.clear_log();
    journal.clear();
    page->Add();
    // Matches the start of the logged call: one entry, operation 22. The old selection is cleared
    // once.
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s(ptr,1,ptr,22,"), 1);
    EXPECT_EQ(fake.count_calls("_EDIT_sellectClear"), 1);
    // An add reloads the objects, not the selection as the resize does, and gives no undo entry to
    // the journal.
    EXPECT_EQ(journal, (dova::test::call_journal{"marker 0", "reload objects", "view not ready", "summary",
                                                 "view ready", "redraw", "sync layers"}));

    // With no shape chosen the apply and the crop do nothing at all.
    fake.clear_log();
    journal.clear();
    // Without a shape even the refresh is left out, unlike an apply of a resize that came to
    // nothing, which still refreshes.
    page->shape_index = -1;
    page->ApplyToBoard();
    page->Crop();
    EXPECT_TRUE(fake.log().empty());
    EXPECT_TRUE(journal.empty());
}

TEST_F(PadPageEdit, ArrowsStretchMoveAndCopy) {
    struct row {
        const char* name;
        arrow_mode mode;
        arrow which;
        std::string step;
        double unit;
        double left, right, bottom, top;  // the handed entry's box
    };
    // An arrow moves one edge by the full amount: 10 % of the width 2 puts the right edge at 2.2,
    // and 10 % of the height 1 puts the top at 1.1. The step is not an expression like the resize
    // values: "1mm+3" counts as 1, and the unit comes from the factor, so the bottom goes to -1 /
    // 25.4.
    const row rows[] = {
        {"% right, step 10", arrow_mode::percent, arrow::right, "10", 1, 0, 2.2, 0, 1},
        {"% up, step 10", arrow_mode::percent, arrow::up, "10", 1, 0, 2, 0, 1.1},
        {"stretch left 0.1 mil", arrow_mode::stretch, arrow::left, "0.1", mil, -0.0001, 2, 0, 1},
        {"stretch down 1 mm, the leading number", arrow_mode::stretch, arrow::down, "1mm+3", mm, 0, 2, -1 / mm, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Loaded again for each row, so that the edges start from 0, 0, 2, 1 and not from the row
        // before.
        load({rect(0, 0, 2, 1)});
        fake.clear_log();
        journal.clear();
        factor = r.unit;
        page->arrows = r.mode;
        page->step = r.step;
        page->Arrow(r.which);
        const std::vector<TmpEditEntry> got = handed(netobj_replace);
        ASSERT_EQ(got.size(), 1u);
        const geo_rect b = GetBounds(got[0]);
        EXPECT_NEAR(b.x1, r.left, 1e-12);
        EXPECT_NEAR(b.x2, r.right, 1e-12);
        EXPECT_NEAR(b.y1, r.bottom, 1e-12);
        EXPECT_NEAR(b.y2, r.top, 1e-12);
        EXPECT_EQ(journal, (dova::test::call_journal{"marker 0", "reload selection", "view not ready", "summary",
                                                     "view ready", "undo items", "redraw", "sync layers"}));
    }

    // Copy: the offset by direction; the refresh as for every arrow.
    const struct {
        arrow which;
        double dx, dy;
    } copies[] = {{arrow::up, 0, 0.5}, {arrow::down, 0, -0.5}, {arrow::left, -0.5, 0}, {arrow::right, 0.5, 0}};
    factor = 1;
    page->arrows = arrow_mode::copy;
    page->step = "0.5";
    // Takes the fake's place for the copy call, because the offset is passed by pointer and has to
    // be read while the call runs.
    table._EDIT_sellecDO = &record_copy;
    copied_by.clear();
    for (const auto& c : copies) {
        // Gives the four directions different labels: 1 for up, -1 for down, -0.5 for left and 0.5
        // for right.
        SCOPED_TRACE(c.dx + 2 * c.dy);
        journal.clear();
        page->Arrow(c.which);
        ASSERT_EQ(copied_by.size(), 1u);
        EXPECT_EQ(copied_by[0].x, c.dx);
        EXPECT_EQ(copied_by[0].y, c.dy);
        EXPECT_EQ(journal.size(), 8u) << "the refresh runs as for every arrow";
        copied_by.clear();
    }
}

TEST_F(PadPageEdit, MoveOnABoardWithoutLayersMakesThePadLayersFirst) {
    load({rect(0, 0, 2, 1)});
    factor = mm;
    page->arrows = arrow_mode::move;
    page->step = "2.54";
    page->Arrow(arrow::left);
    const auto& layers = fake.work(&work_token).layers;
    // The board starts without layers and ends with two. A layer "tmplayer" is made on the way and
    // must be gone at the end, so the list is checked for its absence here and the log for its
    // creation below.
    ASSERT_EQ(layers.size(), 2u);
    for (const fake_layer& l : layers) EXPECT_NE(l.name, "tmplayer");
    const auto args = fake.last_args<boardcore_export::_EDIT_bmp_gbr_add>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<1>(*args), move_selection_mode);
    EXPECT_EQ(std::get<4>(*args), 1) << "left";
    const std::vector<std::string> calls = fake.calls_named("_EDIT_bmp_gbr_add");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].find("_EDIT_bmp_gbr_add(ptr,2,ptr,1,1,"), 0u) << calls[0];
    // A position below the size of the log means that the call was found.
    EXPECT_LT(position(fake.log(), "_addLayer(ptr,\"tmplayer\",0)"), fake.log().size());

    // On a board with layers none are made.
    const std::size_t before = layers.size();
    page->Arrow(arrow::up);
    EXPECT_EQ(layers.size(), before);
}

// --- The two-pad page ---

class TwoPadPageEdit : public PadPageEdit {
protected:
    void SetUp() override {
        // The base comes first, since it loads the settings that links() points to. The factor is
        // changed before the pads are loaded, but the entries are in inches, which is why the
        // millimetres are divided out by hand.
        PadPageEdit::SetUp();
        factor = mm;
        two = std::make_unique<two_pad_page_edit>(links());
        // Two 1 x 2 mm pads side by side, 1.0 mm apart.
        load({rect(-1 / mm, -1 / mm, 0, 1 / mm), rect(1 / mm, -1 / mm, 2 / mm, 1 / mm)});
    }
    void expect_mm(const TmpEditEntry& e, geo_rect want) {
        // Entries are in inches; the box is turned into mm so that the expected numbers can be
        // written as typed in the fields.
        const geo_rect b = GetBounds(e);
        EXPECT_NEAR(b.x1 * mm, want.x1, 1e-9);
        EXPECT_NEAR(b.y1 * mm, want.y1, 1e-9);
        EXPECT_NEAR(b.x2 * mm, want.x2, 1e-9);
        EXPECT_NEAR(b.y2 * mm, want.y2, 1e-9);
    }
    std::unique_ptr<two_pad_page_edit> two;
};

TEST_F(TwoPadPageEdit, SpacingMovesOrStretchesThenGrowsTheOuterAndLateralSides) {
    struct row {
        const char* name;
        bool stretch, three_sides;
        const char *outer, *side;
        geo_rect a, b;  // [mm]
    };
    // The gap goes from 1.0 to 0.6, so the 0.4 is split and a facing edge moves 0.2: from 0 to 0.2
    // on the left pad, from 1 to 0.8 on the right. Moving shifts the far edge too, from -1 to
    // -0.8; stretching leaves it. An outer value of 0.1 then puts the far edges at -1.1 and 2.1.
    // With three sides the laterals take that 0.1 as well, and the side field's 0.05 is ignored.
    const row rows[] = {
        {"move: each pad 0.2 towards the other", false, false, "", "", {-0.8, -1, 0.2, 1}, {0.8, -1, 1.8, 1}},
        {"stretch: the facing sides 0.2, the outer sides still", true, false, "", "", {-1, -1, 0.2, 1},
         {0.8, -1, 2, 1}},
        {"one side: outer 0.1, laterals 0.05", true, false, "0.1", "0.05", {-1.1, -1.05, 0.2, 1.05},
         {0.8, -1.05, 2.1, 1.05}},
        {"three sides: laterals 0.1", true, true, "0.1", "0.05", {-1.1, -1.1, 0.2, 1.1}, {0.8, -1.1, 2.1, 1.1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        two->inner = "0.6";
        two->outer = r.outer;
        two->side = r.side;
        two->stretch = r.stretch;
        two->three_sides = r.three_sides;
        // The pads are not loaded again between rows, so these numbers hold only if a preview
        // starts from the sources and not from the last preview.
        two->SizeChanged();
        EXPECT_EQ(two->side_enabled, !r.three_sides);
        const auto w = objects.Working();
        ASSERT_EQ(w.size(), 2u);
        expect_mm(w[0], r.a);
        expect_mm(w[1], r.b);
    }
}

TEST_F(TwoPadPageEdit, TheSummaryAndAPausedCentreStartNoPreview) {
    // The measured gap is written with four decimals. If that started a preview, merely selecting
    // two pads would change their working entries.
    two->ShowSpacing(1.0 / mm);
    EXPECT_EQ(two->inner, "1.0000");
    EXPECT_EQ(objects.working, working_list::sources) << "writing the measured gap previews nothing";
    live = false;
    two->inner = "0.6";
    two->SizeChanged();
    EXPECT_EQ(objects.working, working_list::sources);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TwoPadPageEdit, ApplyHandsThePairToTheBoard) {
    two->inner = "0.6";
    two->ApplySpacing();
    const std::vector<TmpEditEntry> got = handed(netobj_replace);
    ASSERT_EQ(got.size(), 2u);
    // stretch is left as a new page has it. The far edge stays at -1 while the facing edge reaches
    // 0.2, which is the stretching form and not the move.
    expect_mm(got[0], {-1, -1, 0.2, 1});
    EXPECT_NE(std::find(journal.begin(), journal.end(), "reload selection"), journal.end());
    two->ApplyToSelection(netobj_crop);
    EXPECT_EQ(handed(netobj_crop).size(), 2u);

    const int before = fake.count_calls("_d_select_netobj_s");
    two->shape_index = -1;
    two->ApplyToSelection(netobj_replace);
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), before) << "no shape chosen: nothing at all";
    // A pair is needed to have a spacing, so with one pad the apply makes no call at all.
    load({rect(0, 0, 1, 1)});
    two->shape_index = 0;
    two->ApplySpacing();
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), before) << "one pad: nothing to hand over";
}

TEST_F(TwoPadPageEdit, TheShapeIsFittedToThePairAndKept) {
    two->shape_index = 0;  // a round
    two->OnShapeChanged();
    EXPECT_EQ(two->kept_shape(), 0);
    // The choice is kept in a section of its own, apart from the pad page's, so the two pages do
    // not overwrite each other's shape.
    EXPECT_EQ(env.GetInt("CDialog_editor_2PAD", "imgid", -1), 0);
    EXPECT_EQ(two->rows_shown, (std::array<bool, 4>{false, false, false, false}));
    ASSERT_EQ(objects.working, working_list::derived);
    ASSERT_EQ(objects.Working().size(), 2u);
    EXPECT_EQ(objects.Working()[0].kind, host_kind_round);
    EXPECT_EQ(objects.Working()[1].kind, host_kind_round);

    two->shape_index = 12;  // uses a and b
    two->ApplyTwoPadShape();
    EXPECT_EQ(two->rows_shown, (std::array<bool, 4>{false, false, true, true}));

    // One pad: the fitting leaves the working entries as they were.
    load({rect(0, 0, 1, 1)});
    two->shape_index = 0;
    two->ApplyTwoPadShape();
    // A fitting that finds no pair must leave the sources as the working list, not an empty
    // derived one.
    EXPECT_EQ(objects.working, working_list::sources);
}

// --- The chamfer page ---

// The steps the move arrows hand over, read during the call.
std::vector<std::pair<double, int32_t>> moved_by;
// Keeps x and the direction of a move. The step arrives by pointer and is read during the call;
// other modes and a null value are passed over.
void record_move(void*, int32_t mode, const geo_point* value, int32_t, int32_t direction, int32_t) {
    if (mode == move_selection_mode && value != nullptr) moved_by.push_back({value->x, direction});
}

// The entries of a replace, copied during the call: the chamfered entries
// are the page's own and gone once the apply returns.
std::vector<TmpEditEntry> replaced;
int32_t record_replace(void*, int32_t count, void* entries, int32_t op, double*, double, double, double, double) {
    if (op == netobj_replace && entries != nullptr) {
        const auto* first = static_cast<const TmpEditEntry*>(entries);
        // assign drops what an earlier call left, so the list holds the entries of the last
        // replace. The count is returned as if boardcore had taken them all.
        replaced.assign(first, first + count);
    }
    return count;
}

class ChamferPageEdit : public PadPageEdit {
protected:
    void SetUp() override {
        PadPageEdit::SetUp();
        // Set after the base fixture has prepared the table. From here on the fake does not see
        // this call, so the chamfer tests read replaced and not handed().
        table._d_select_netobj_s = &record_replace;
        replaced.clear();
        chamfer = std::make_unique<chamfer_page_edit>(links());
        load({rect(0, 0, 1, 1)});
        // The corner state lives in the shared object set; the width and the corner style belong
        // to the page. A test can therefore set the size or the count directly, as a redraw would.
        objects.cornerPreview = true;
        chamfer->width = "0.2";
        chamfer->straight = true;
    }
    std::unique_ptr<chamfer_page_edit> chamfer;
};

TEST_F(ChamferPageEdit, TheCornerListFollowsTheCountAndKeepsItsChecks) {
    chamfer->SetCornerCount(8);
    ASSERT_EQ(chamfer->corners.size(), 8u);
    EXPECT_FALSE(chamfer->CornerChecked(0));
    chamfer->corners[2] = true;
    chamfer->SetCornerCount(8);
    // Refilling with the same count must not lose the user's checks, while a changed count means
    // other corners, so old checks would point at the wrong ones.
    EXPECT_TRUE(chamfer->CornerChecked(2)) << "the same count keeps the checks";
    chamfer->SetCornerCount(6);
    ASSERT_EQ(chamfer->corners.size(), 6u);
    EXPECT_FALSE(chamfer->CornerChecked(2)) << "a new count rebuilds unchecked";
    // An index past the end or below zero reads as unchecked instead of reaching outside the list.
    EXPECT_FALSE(chamfer->CornerChecked(6));
    EXPECT_FALSE(chamfer->CornerChecked(-1));

    // The width sets the chamfer size in inches and fits the list to the
    // corners the redraw counted.
    factor = mil;
    chamfer->width = "5";
    // The redraw link here just writes to the journal and counts no corners, so the count is put
    // in by hand for WidthChanged to take up.
    objects.cornerCount = 4;
    chamfer->WidthChanged();
    EXPECT_NEAR(objects.cornerSize, 0.005, 1e-15);
    EXPECT_EQ(chamfer->corners.size(), 4u);
}

TEST_F(ChamferPageEdit, ApplyCutsTheCheckedCornersOrHandsTheWorkingEntries) {
    objects.cornerSize = 0.2;
    chamfer->SetCornerCount(4);
    chamfer->SelectAll(true);
    chamfer->Apply();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].kind, host_kind_curve);
    // A straight cut replaces a corner by two points, so a square's four corners become eight. The
    // rectangle turns into a curve but keeps the tag of its source.
    EXPECT_EQ(replaced[0].count, 8) << "four corners cut straight";
    EXPECT_EQ(replaced[0].tag, 5);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "reload selection"), journal.end());

    chamfer->SelectAll(false);
    chamfer->Apply();
    // Still one entry, since the recorder overwrites; the kind shows that this is the second
    // apply, with the uncut rectangle.
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].kind, host_kind_rect) << "nothing checked: the working entries as they are";
}

TEST_F(ChamferPageEdit, RoundAllEmptiesTheListFirst) {
    chamfer->SetCornerCount(4);
    chamfer->RoundAll();
    // With no list left there are no single checks to go by, and the size still comes from the
    // width field: 0.2 at a factor of 1.
    EXPECT_TRUE(chamfer->corners.empty());
    EXPECT_NEAR(objects.cornerSize, 0.2, 1e-15);
}

TEST_F(ChamferPageEdit, MoveByTheLeadingNumberOfTheStep) {
    table._EDIT_bmp_gbr_add = &record_move;
    factor = mil;
    // The word after the number is skipped and the factor sets the unit: 5 / 1000 = 0.005 in.
    chamfer->step = "5 mil";
    chamfer->Move(move_right);
    ASSERT_EQ(moved_by.size(), 1u);
    EXPECT_NEAR(moved_by[0].first, 0.005, 1e-15);
    EXPECT_EQ(moved_by[0].second, move_right);
    const auto& layers = fake.work(&work_token).layers;
    // The chamfer page makes layers through the same link as the pad page, so the temporary layer
    // must be gone here too.
    EXPECT_EQ(layers.size(), 2u) << "a board without layers gets its pad layers";
    for (const fake_layer& l : layers) EXPECT_NE(l.name, "tmplayer");
    moved_by.clear();
}

}  // namespace
