// The pad tools on the selection offscreen over the recording boardcore:
// what each dialog shows, checks and hands to boardcore.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointF>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/pads/array_copy.h"
#include "dialogs/pads/corner_lines.h"
#include "dialogs/pads/cut_segments.h"
#include "dialogs/pads/pad_align.h"
#include "dialogs/pads/pad_shape_change.h"
#include "fake_boardcore.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dova::test::click;
using dova::test::fake_boardcore;
using dova::test::fake_layer;

// Display units per inch. Lengths are held in inches, multiplied by the factor for showing and
// divided by it when read.
constexpr double inch = 1.0, mm = 25.4, mil = 1000.0;

// The apply's record, read during the call (the dialog's record lives
// only for it).
pad_change_request last_request;
// Counts the applies since the last sent_request, which checks it and sets it back to 0.
int applies = 0;
// Only mode 1 is the apply; calls with another mode are answered with 0 and leave the last record
// alone.
int32_t record_pad_change(void*, int32_t, int32_t mode, void* request) {
    if (mode == 1) {
        std::memcpy(static_cast<void*>(&last_request), request, sizeof last_request);
        ++applies;
    }
    return 0;
}


// The links are lambdas over the fixture's own members. A test changes factor, work or a table
// entry and the next call sees it, and what the dialogs ask of the window ends up in journal.
class PadTools : public ::testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        dova::test::fill_boardcore_table(table);
        // Reports success without writing, so stored values live in env only. They still pass from
        // one dialog to the next within a test.
        env.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        links.core = &table;
        links.work = [this] { return work; };
        links.unit_factor = [this] { return factor; };
        links.env = &env;
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        links.redraw_board = [this] { journal.push_back("redraw"); };
        links.redraw_all = [this] { journal.push_back("redraw all"); };
        links.update_undo_redo = [this] { journal.push_back("undo items"); };
        // The corner line test finds this layer again as mode 13.
        links.current_layer = [] { return 3; };
        links.make_layers_of_empty_board = [this] { journal.push_back("empty board rule"); };
        // Put in after the table is filled, so that it stays. Tests that need other recorders
        // change their entries the same way.
        table._dova_pad_changeto = &record_pad_change;
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
    }
    static fake_boardcore& fake() { return fake_boardcore::instance(); }
    static void type(ui::dlg_base& d, int id, const QString& text) { static_cast<QLineEdit*>(d.item(id))->setText(text); }

    BoardcoreExportTable table;
    // Lends its address as the document handle; the number itself is not used.
    int anchor = 0;
    void* work = &anchor;
    double factor = inch;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    pad_tool_links links;
    // The names of the callbacks in the order they came, so a test can check both that the board
    // was redrawn and that the undo items were updated after it.
    std::vector<std::string> journal;
    dova::test::scripted_box box;
    ui::scoped_message_box use_box{box};
};

// --- Pad shape change ---

// The query's block: the list's address in the first 8 bytes; the list
// holds the box and then one 12-double block per pad.
struct summary_block {
    // Each pad is given as width, height and angle, which go to places 2, 3 and 4 of its 12
    // doubles. One pad makes a list of 4 + 12 = 16.
    summary_block(geo_rect box, std::vector<std::array<double, 3>> pads) {
        list = {box.x1, box.y1, box.x2, box.y2};
        for (const auto& p : pads) {
            const double one[12] = {0, 0, p[0], p[1], p[2], 0, 0, 0, 0, 0, 0, 0};
            list.insert(list.end(), one, one + 12);
        }
        // Taken after the last insert, because a growing vector moves its data. A copy of this
        // struct would still hold the address of the first one's list, so pass it by reference.
        const double* at = list.data();
        std::memcpy(block.data(), &at, sizeof at);
    }
    std::vector<double> list;
    std::array<std::byte, 100> block{};
};

// The dialog is given the address of the block, not its content, so the summary_block must outlive
// it. The properties are set before show(), where the dialog needs them.
std::unique_ptr<CChangeTo_padtooro> open_shape(const pad_tool_links& links, int kind, const summary_block& s) {
    auto d = std::make_unique<CChangeTo_padtooro>(links);
    d->setProperty("target_kind", kind);
    // Counts back from the list: (40 - 4) / 12 = 3 pads.
    d->setProperty("pad_count", static_cast<int>((s.list.size() - 4) / 12));
    d->setProperty("result_block", QVariant::fromValue(static_cast<void*>(const_cast<std::byte*>(s.block.data()))));
    d->show();
    return d;
}

// Setting the count to 0 means that a click which sends nothing fails at the next call here
// instead of passing on an old record.
pad_change_request sent_request(fake_boardcore&) {
    EXPECT_GT(applies, 0);
    applies = 0;
    return last_request;
}

TEST_F(PadTools, PadShapeChangeShowsFieldsByShapeAndCountAndSendsTheRecord) {
    using D = CChangeTo_padtooro;
    // A single pad of 0.05 by 0.03 turned by 30 degrees, so the three fields have different values
    // and cannot be mixed up unnoticed.
    const summary_block one({0, 0, 0.05, 0.03}, {{0.05, 0.03, 30}});
    {
        auto d = open_shape(links, pad_target_rectangle, one);
        // Merging and keeping the pads' own sizes are offered for several pads only.
        for (int id : {D::id_merge, D::id_keep_w, D::id_keep_h, D::id_keep_r}) EXPECT_FALSE(d->item(id)->isVisible()) << id;
        EXPECT_EQ(d->text(D::id_w), "0.05000");
        EXPECT_EQ(d->text(D::id_h), "0.03000");
        // The angle is shown with one decimal and a trailing space, which is part of the compared
        // text.
        EXPECT_EQ(d->text(D::id_r), "30.0 ");
        EXPECT_TRUE(d->item(D::id_corner)->isVisible());
        EXPECT_TRUE(d->checked(D::id_rectangle));
    }
    {
        // The round command: H, R and their labels hidden; shape 1 with the width.
        auto d = open_shape(links, pad_target_circle, one);
        EXPECT_TRUE(d->checked(D::id_round));
        for (int id : {D::id_h, D::id_h_label, D::id_r, D::id_r_label, D::id_corner}) EXPECT_FALSE(d->item(id)->isVisible()) << id;
        // The length fields take a product: 0.04*2 is read as 0.08.
        type(*d, D::id_w, "0.04*2");
        click(*d, 1);
        const pad_change_request r = sent_request(fake());
        EXPECT_EQ(r.kind, pad_target_circle);
        EXPECT_DOUBLE_EQ(r.width, 0.08);
        EXPECT_EQ(r.unused3, 1u) << "find all";
        EXPECT_EQ(r.round_switch, 0.0);
        EXPECT_EQ(d->result(), ui::id_ok);
    }
    // Three pads merged: the box's size and "0.0 "; a keep box checked
    // before merge is hidden yet still sent.
    const summary_block three({1, 2, 1.5, 2.2}, {{0.05, 0.03, 0}, {0.06, 0.06, 0}, {0.02, 0.01, 90}});
    auto d = open_shape(links, pad_target_oblong, three);
    for (int id : {D::id_merge, D::id_keep_w, D::id_keep_h, D::id_keep_r}) EXPECT_TRUE(d->item(id)->isVisible()) << id;
    click(*d, D::id_keep_h);
    click(*d, D::id_merge);
    EXPECT_EQ(d->text(D::id_w), "0.50000");
    EXPECT_EQ(d->text(D::id_h), "0.20000");
    EXPECT_EQ(d->text(D::id_r), "0.0 ");
    EXPECT_FALSE(d->item(D::id_keep_h)->isVisible());
    dova::test::save_screenshot(*d, "pad_shape_change_dialog");
    click(*d, 1);
    pad_change_request r = sent_request(fake());
    // Read by byte offset rather than by member, which pins the places of the flags in the record:
    // the height's comes before the width's.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(bytes[88], 1) << "keep height";
    EXPECT_EQ(bytes[89], 0) << "keep width";
    EXPECT_EQ(bytes[90], 1) << "merge";
    EXPECT_EQ(r.kind, pad_target_oblong);
    EXPECT_DOUBLE_EQ(r.width, 0.5);

    // Merge off again gives the first pad's values back.
    auto again = open_shape(links, pad_target_rectangle, three);
    // The first click takes the box's size and the second gives it up. The fields then show the
    // first of the three pads, 0.05 with angle 0.
    click(*again, D::id_merge);
    click(*again, D::id_merge);
    EXPECT_EQ(again->text(D::id_w), "0.05000");
    EXPECT_EQ(again->text(D::id_r), "0.0 ");
}

TEST_F(PadTools, PadShapeCornerRadiusCountsByMagnitudeOnlyForRectanglesAboveTheLeast) {
    struct row {
        const char* name;
        int kind;
        const char* corner;
        double flag, radius;
    };
    // A radius counts by its magnitude and only above 0.000001: that value itself gives no
    // rounding, 0.0000011 does. For the oval the typed radius is left out and the record carries
    // zeros.
    const row rows[] = {
        {"negative radius", pad_target_rectangle, "-0.01", 1.0, 0.01},
        {"at the least", pad_target_rectangle, "0.000001", 0.0, 0.0},
        {"just above", pad_target_rectangle, "0.0000011", 1.0, 0.0000011},
        {"not a rectangle", pad_target_oval, "0.01", 0.0, 0.0},
    };
    const summary_block one({0, 0, 0.05, 0.03}, {{0.05, 0.03, 0}});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto d = open_shape(links, r.kind, one);
        type(*d, CChangeTo_padtooro::id_corner, r.corner);
        click(*d, 1);
        const pad_change_request sent = sent_request(fake());
        EXPECT_EQ(sent.round_switch, r.flag);
        EXPECT_NEAR(sent.radius, r.radius, 1e-15);
    }
}

// Five decimals in inches, four in millimetres, two in mil: 0.05 inch reads 0.05000, 1.2700 and
// 50.00. Pressed unchanged, the text is divided by the factor again and gives 0.05.
TEST_F(PadTools, PadShapeFieldsShowTheUnitsDecimals) {
    const summary_block one({0, 0, 0.05, 0.03}, {{0.05, 0.03, 0}});
    const struct {
        double factor;
        const char* w;
    } rows[] = {{inch, "0.05000"}, {mm, "1.2700"}, {mil, "50.00"}};
    for (const auto& r : rows) {
        factor = r.factor;
        auto d = open_shape(links, pad_target_rectangle, one);
        EXPECT_EQ(d->text(CChangeTo_padtooro::id_w), r.w);
        click(*d, 1);
        EXPECT_NEAR(sent_request(fake()).width, 0.05, 1e-12) << "typed lengths go back to inches";
    }
}

// --- Array copy ---

struct sent_array {
    // Start values that differ from what the test expects, so a call that never came shows up.
    int32_t op = 0, arrangement = -1;
    std::array<double, 4> values{};
};

// _all_funs_type's arguments read during the call.
sent_array* last_array = nullptr;
// Copies the four values through last_array, which must point at a living sent_array before the
// dialog is pressed.
int32_t record_array(void*, int32_t op, int32_t* arrangement, double* values, void*) {
    last_array->op = op;
    last_array->arrangement = *arrangement;
    std::memcpy(last_array->values.data(), values, sizeof last_array->values);
    return 0;
}

TEST_F(PadTools, ArrayCopyRecordLabelsAndValuesFromTheBoard) {
    using D = CDialog_CopyArrary;
    sent_array sent;
    // Points at a local of this test. No other test puts record_array into its table, so the
    // pointer is not used after the local is gone.
    last_array = &sent;
    table._all_funs_type = &record_array;
    factor = mm;
    D d(links);
    d.show();
    EXPECT_EQ(d.text(D::id_group), "距离");
    EXPECT_EQ(d.text(D::id_third_label), "X排列个数");
    // Two selected objects give the pitches, a snap the centre.
    d.setProperty("pitch", QPointF(0.1, -0.05));
    d.RefreshModeFields();
    EXPECT_EQ(d.text(D::id_value1), "2.5400");
    EXPECT_EQ(d.text(D::id_value2), "-1.2700");
    type(d, D::id_value3, "3");
    type(d, D::id_value4, "2");
    click(d, 1);
    EXPECT_EQ(sent.op, array_copy_objects_op);
    EXPECT_EQ(sent.arrangement, array_matrix);
    // The pitches go back to inches, while the two counts that follow are sent as typed, without
    // the unit factor.
    EXPECT_NEAR(sent.values[0], 0.1, 1e-12);
    EXPECT_NEAR(sent.values[1], -0.05, 1e-12);
    EXPECT_EQ(sent.values[2], 3.0);
    EXPECT_EQ(sent.values[3], 2.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"redraw", "undo items"}));

    // Circular: 1222 hidden, its label empty; back in rotation it shows its text.
    auto& list = *static_cast<QComboBox*>(d.item(D::id_arrangement));
    d.setProperty("base_point", QPointF(1, 2));
    list.setCurrentIndex(array_circular);
    // The arrangement decides what the fields mean, so they are refreshed after the list has
    // changed: the first two now show the base point, (1, 2) inches, in millimetres.
    d.RefreshModeFields();
    EXPECT_FALSE(d.item(D::id_value3)->isVisible());
    EXPECT_EQ(d.text(D::id_third_label), "");
    EXPECT_EQ(d.text(D::id_group), "圆周中心点");
    EXPECT_EQ(d.text(D::id_value1), "25.4000");
    list.setCurrentIndex(array_rotation);
    d.RefreshModeFields();
    EXPECT_TRUE(d.item(D::id_value3)->isVisible());
    // The field was only hidden and kept its text, so the 3 typed as a count now stands as the
    // step angle.
    EXPECT_EQ(d.text(D::id_value3), "3");
    EXPECT_EQ(d.text(D::id_third_label), "间隔角度");
    // Parts go to 50002.
    d.setProperty("target_mode", 1);
    click(d, 1);
    EXPECT_EQ(sent.op, array_copy_parts_op);
    EXPECT_EQ(sent.arrangement, array_rotation);
    // The centre's x of 25.4 mm, back in inches.
    EXPECT_NEAR(sent.values[0], 1.0, 1e-12);
}

// The copies are columns times rows less the original. 10000 by 1 makes 9,999 and goes through;
// 10002 by 1 makes 10,001 and asks first; 10000 by 1000 is refused with a plain OK box and no
// call.
TEST_F(PadTools, ArrayCopyNumberOfCopiesIsCheckedBeforeTheCall) {
    using D = CDialog_CopyArrary;
    struct row {
        const char* name;
        const char* columns;
        const char* rows;
        int box_answer;  // 0: no box
        bool sent;
    };
    const row rows[] = {
        {"9,999 copies go silently", "10000", "1", 0, true},
        {"10,001 copies ask, yes", "10002", "1", ui::id_yes, true},
        {"10,001 copies ask, no", "10002", "1", ui::id_no, false},
        {"1e7 refused", "10000", "1000", ui::id_ok, false},
        {"beyond int refused", "1e10", "1", ui::id_ok, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake().clear_log();
        box.texts.clear();
        // A new dialog for each row, so no text is left from the row before. It is pressed without
        // being shown.
        D d(links);
        type(d, D::id_value3, r.columns);
        type(d, D::id_value4, r.rows);
        if (r.box_answer != 0) box.expect(r.box_answer);
        click(d, 1);
        EXPECT_EQ(box.texts.size(), r.box_answer != 0 ? 1u : 0u);
        EXPECT_EQ(fake().count_calls("_all_funs_type("), r.sent ? 1 : 0);
    }
    // The question names the number.
    D d(links);
    type(d, D::id_value3, "10002");
    box.expect(ui::id_no);
    box.texts.clear();
    click(d, 1);
    ASSERT_EQ(box.texts.size(), 1u);
    // The number named is that of the new copies, 10001, not the 10002 typed.
    EXPECT_TRUE(box.texts[0].contains("10001")) << box.texts[0].toStdString();
}

// ArrayCount rounds to the nearest whole number with halves upwards, and anything lower becomes 1.
// The circular arrangement takes its number from the fourth value, 6 - 1 = 5 copies, so a NaN in
// the third does no harm there; the rotation needs the third as its angle and is refused.
TEST(ArrayCopyCount, BoardcoresRoundingAndTheCircularIgnoresItsThirdValue) {
    EXPECT_EQ(ArrayCount(2.4), 2);
    EXPECT_EQ(ArrayCount(2.5), 3);
    EXPECT_EQ(ArrayCount(-7), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CheckArrayCopies({array_circular, {0, 0, nan, 6}}).copies, 5);
    EXPECT_EQ(CheckArrayCopies({array_circular, {0, 0, nan, 6}}).verdict, copies_verdict::go);
    EXPECT_EQ(CheckArrayCopies({array_rotation, {0, 0, nan, 6}}).verdict, copies_verdict::refused_not_a_number);
    EXPECT_EQ(CheckArrayCopies({array_matrix, {0, 0, 3, 2}}).copies, 5);
    EXPECT_EQ(CheckArrayCopies({array_matrix, {nan, 0, 3, 2}}).verdict, copies_verdict::refused_not_a_number);
    EXPECT_EQ(CheckArrayCopies({array_matrix, {0, 0, 1e10, 1}}).verdict, copies_verdict::refused_too_many);
}

// --- Pad alignment ---

// _EDIT_aline_xyc_selc's arguments, the offset read during the call.
struct sent_align {
    int32_t type = 0, a = 0, b = 0;
    double dx = 0, dy = 0;
};
sent_align last_align;
// A call without an offset is recorded as -99 in both directions, which no test row expects. The
// answer is true, after which the test waits for a redraw.
bool record_align(void*, int32_t type, int32_t a, int32_t b, const double* offset) {
    last_align = {type, a, b, offset ? offset[0] : -99, offset ? offset[1] : -99};
    return true;
}

// Each button maps to a type, 1 and 2 for the mirrors, 3 for the turn and 4 for both shifts, and
// works on the layers chosen in the two lists.
TEST_F(PadTools, PadAlignButtonsSendTypesAndOffsetsOnThePlacementLayers) {
    using D = DialogXyPadAline;
    // Rows with type 5 go into the top list and those with type 6 into the bottom one. They lie
    // between other layers, so a list index differs from its layer number: the second top entry is
    // layer 5, the bottom one layer 4.
    links.layers = [] {
        return std::vector<pad_tool_links::layer_row>{
            {"PADS", 0}, {"ReadyPads", 0}, {"xy top", 5}, {"copper", 1}, {"xy bottom", 6}, {"xy top 2", 5}};
    };
    factor = mm;
    D d(links);
    d.show();
    d.FillLayerCombos();
    auto& top = *static_cast<QComboBox*>(d.item(D::id_top));
    auto& bottom = *static_cast<QComboBox*>(d.item(D::id_bottom));
    ASSERT_EQ(top.count(), 2);
    EXPECT_EQ(top.itemText(1), "xy top 2");
    ASSERT_EQ(bottom.count(), 1);
    // The lists are filled but nothing is chosen for the user.
    EXPECT_EQ(top.currentIndex(), -1);
    dova::test::save_screenshot(d, "pad_align_dialog");

    // No selection in either combo: both layers -1.
    table._EDIT_aline_xyc_selc = &record_align;
    click(d, D::id_turn);
    EXPECT_EQ(last_align.a, -1);
    EXPECT_EQ(last_align.b, -1);
    top.setCurrentIndex(1);
    bottom.setCurrentIndex(0);
    type(d, D::id_offset_x, "2.54");
    type(d, D::id_offset_y, "-25.4");
    type(d, D::id_pads_x, "10");
    type(d, D::id_pads_y, "5");
    type(d, D::id_place_x, "7.46");
    type(d, D::id_place_y, "2.5*2");
    struct row {
        int button;
        int32_t type;
        double dx, dy;
    };
    // The offset fields are filled for all five buttons, yet mirrors and turn send zeros. The
    // shift sends 2.54 / 25.4 = 0.1 and -25.4 / 25.4 = -1. The alignment sends (10 - 7.46) / 25.4
    // = 0.1 and 5 - 2.5 * 2 = 0.
    const row rows[] = {
        {D::id_mirror_x, 1, 0, 0},     {D::id_mirror_y, 2, 0, 0}, {D::id_turn, 3, 0, 0},
        {D::id_shift, 4, 0.1, -1.0},  // the offset fields
        {D::id_align, 4, 0.1, 0.0},   // pads point less placement point
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.button);
        journal.clear();
        click(d, r.button);
        EXPECT_EQ(last_align.type, r.type);
        EXPECT_EQ(last_align.a, 5) << "the second top placement layer";
        EXPECT_EQ(last_align.b, 4);
        EXPECT_NEAR(last_align.dx, r.dx, 1e-12);
        EXPECT_NEAR(last_align.dy, r.dy, 1e-12);
        EXPECT_EQ(journal, (std::vector<std::string>{"redraw", "undo items"}));
    }
    click(d, 2);
    EXPECT_FALSE(d.isVisible());
}

// --- Cuts ---

TEST_F(PadTools, CutLengthsAreKeptInInchesShownInTheUnitAndCheckedBeforeTheCut) {
    factor = mm;
    // A result other than 0 makes the dialog redraw. _pad_cut_ is left unscripted further down and
    // answers 0, which gives the opposite case.
    fake().script<boardcore_export::_luj_cut_>(1);
    {
        C_dialog_jieduan_liness d(links);
        d.show();
        EXPECT_EQ(d.text(cut_segments_dlg::id_length), "0.2000");
        EXPECT_EQ(d.text(cut_segments_dlg::id_gap), "0.1000");
        dova::test::save_screenshot(d, "cut_segments_dialog");
        click(d, 1);
        const auto args = fake().last_args<boardcore_export::_luj_cut_>();
        ASSERT_TRUE(args.has_value());
        // Places 1 and 2 of the arguments are length and gap, in inches.
        EXPECT_DOUBLE_EQ(std::get<1>(*args), 0.2 / 25.4);
        EXPECT_DOUBLE_EQ(std::get<2>(*args), 0.1 / 25.4);
        EXPECT_EQ(journal, (std::vector<std::string>{"redraw all", "undo items"}));
    }
    // Switched to mil, the same lengths.
    factor = mil;
    {
        C_dialog_jieduan_liness d(links);
        d.show();
        EXPECT_EQ(d.text(cut_segments_dlg::id_length), "7.87");
        EXPECT_EQ(d.text(cut_segments_dlg::id_gap), "3.94");
    }
    factor = mm;
    struct row {
        const char* name;
        const char* length;
        const char* gap;
        bool called;
        double sent_length;
    };
    // Length and gap must both be above zero, or a box appears and boardcore is not called. Text
    // behind a number is ignored.
    const row rows[] = {
        {"a unit after the number reads the number", "0.3mm", "0.1", true, 0.3 / 25.4},
        {"zero length refused", "0", "0.1", false, 0},
        {"negative gap refused", "0.3", "-1", false, 0},
        {"zero gap refused", "0.3", "0", false, 0},
    };
    // One dialog serves all the rows: it stays usable after a cut as well as after a refusal.
    C_Dialog_jieduan_linepad d(links);
    d.show();
    EXPECT_EQ(d.text(cut_segments_dlg::id_length), "0.2000") << "each kind keeps its own lengths";
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fake().clear_log();
        box.texts.clear();
        journal.clear();
        type(d, cut_segments_dlg::id_length, r.length);
        type(d, cut_segments_dlg::id_gap, r.gap);
        if (!r.called) box.expect(ui::id_ok);
        click(d, 1);
        EXPECT_EQ(fake().count_calls("_pad_cut_("), r.called ? 1 : 0);
        EXPECT_EQ(box.texts.size(), r.called ? 0u : 1u);
        if (r.called) {
            EXPECT_DOUBLE_EQ(std::get<1>(*fake().last_args<boardcore_export::_pad_cut_>()), r.sent_length);
            EXPECT_TRUE(journal.empty()) << "a result of 0 redraws nothing";
        }
    }
    EXPECT_NEAR(d.edit().Length(), 0.3 / 25.4, 1e-15) << "a refused value is not kept";
}

// --- Corner and centre lines ---

struct recorded_add {
    // A call fills either points or arcs, depending on its kind; the other stays empty.
    int32_t mode, kind;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
};
// Set by each test to its own vector before the dialog is pressed, since record_add writes through
// it unchecked.
std::vector<recorded_add>* adds = nullptr;
// The same pointer carries two sorts of data: for an arc path count is a number of arc_vertex,
// otherwise of geo_point. The sign does not change the shape, so the magnitude is compared.
void record_add(void*, int32_t mode, const geo_point* p, int32_t count, int32_t kind, int32_t) {
    recorded_add a{mode, kind, {}, {}};
    if (std::abs(kind) == stroked_arc_path) {
        a.arcs.resize(static_cast<std::size_t>(count));
        std::memcpy(static_cast<void*>(a.arcs.data()), p, a.arcs.size() * sizeof(arc_vertex));
    } else {
        a.points.assign(p, p + count);
    }
    adds->push_back(a);
}
// Reports that nothing is selected, so the dialog falls back to the extent of the drawn layers,
// which board_box or empty_box supplies.
bool no_selection(void*, double*) { return false; }
void board_box(void*, double* b) {
    const double box[] = {0, 0, 4, 2};
    std::memcpy(b, box, sizeof box);
}
// The low corner lies above the high one, which is how an extent with nothing in it looks.
void empty_box(void*, double* b) {
    const double box[] = {1e200, 1e200, -1e200, -1e200};
    std::memcpy(b, box, sizeof box);
}

TEST_F(PadTools, CornerLinesAddTwelveLinesInTableOrderAsOneStep) {
    std::vector<recorded_add> got;
    adds = &got;
    table._EDIT_bmp_gbr_add = &record_add;
    table._EDIT_sellecGetRect = &no_selection;
    table._getPCBDrawLayRect = &board_box;
    // Stored before the dialog is built, which takes its opening values from there. All three are
    // exact in binary.
    env.WriteDouble("CDialog_form_addsideline", "c", 0.5);  // distance
    env.WriteDouble("CDialog_form_addsideline", "b", 0.25);
    env.WriteDouble("CDialog_form_addsideline", "d", 0.125);
    CDialog_form_addsideline d(links);
    d.show();
    EXPECT_EQ(d.text(CDialog_form_addsideline::id_width), "0.00200");
    dova::test::save_screenshot(d, "corner_lines_dialog");
    click(d, 1);
    ASSERT_EQ(got.size(), 12u);
    // The board of 4 by 2 grown by the distance of 0.5 on each side. The middles stay those of the
    // board, 2 and 1; b is the corner length and c the centre length.
    const double x0 = -0.5, y0 = -0.5, x1 = 4.5, y1 = 2.5, xm = 2, ym = 1, b = 0.25, c = 0.125;
    // Start and end of each line, clockwise from the middle of the left side. Centre lines run
    // outwards to the frame, and the two lines of a corner meet in it.
    const geo_point expected[12][2] = {
        {{x0 + c, ym}, {x0, ym}}, {{x0, y1 - b}, {x0, y1}}, {{x0, y1}, {x0 + b, y1}}, {{xm, y1 - c}, {xm, y1}},
        {{x1 - b, y1}, {x1, y1}}, {{x1, y1}, {x1, y1 - b}}, {{x1 - c, ym}, {x1, ym}}, {{x1, y0 + b}, {x1, y0}},
        {{x1, y0}, {x1 - b, y0}}, {{xm, y0 + c}, {xm, y0}}, {{x0 + b, y0}, {x0, y0}}, {{x0, y0}, {x0, y0 + b}},
    };
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // The first line has a positive kind and the eleven after it the same kind negated, which
        // is how they form a single step.
        EXPECT_EQ(got[i].kind, i == 0 ? 11 : -11);
        EXPECT_EQ(got[i].mode, 13) << "the current layer";
        // The first point carries the line width in its x; the line's two ends follow.
        ASSERT_EQ(got[i].points.size(), 3u);
        EXPECT_EQ(got[i].points[0].x, 0.002);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(got[i].points[k + 1].x, expected[i][k].x, 1e-12);
            EXPECT_NEAR(got[i].points[k + 1].y, expected[i][k].y, 1e-12);
        }
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "empty board rule"), 12);
    EXPECT_EQ(d.result(), ui::id_ok);

    // Frame only: one closed polyline of five vertices.
    got.clear();
    CDialog_form_addsideline frame(links);
    click(frame, CDialog_form_addsideline::id_frame_only);
    EXPECT_FALSE(frame.item(CDialog_form_addsideline::id_corner_length)->isEnabled());
    click(frame, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 11);
    // The width, then five vertices of which the last repeats the first to close the frame.
    ASSERT_EQ(got[0].points.size(), 6u);
    EXPECT_EQ(got[0].points[1].x, got[0].points[5].x);
    EXPECT_EQ(got[0].points[1].y, got[0].points[5].y);

    // An empty extent adds nothing and says so; the settings are stored.
    got.clear();
    table._getPCBDrawLayRect = &empty_box;
    CDialog_form_addsideline empty(links);
    type(empty, CDialog_form_addsideline::id_width, "0.004");
    box.expect(ui::id_ok);
    click(empty, 1);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(box.texts.size(), 1u);
    EXPECT_EQ(env.GetDouble("CDialog_form_addsideline", "a", 0), 0.004);
    // This dialog never had its frame-only box clicked. The 1 was stored by the one before it and
    // taken over.
    EXPECT_EQ(env.GetInt("addsideline", "reconly", 0), 1);
}

// The sides count by magnitude, so -0.15 is a height of 0.15. A radius of 0.1 would not fit into
// that and is cut to half the shorter side, 0.075; the arcs carry the diameter, 0.15.
TEST_F(PadTools, OutlineRectangleRoundsItsCornersByTheShorterSideOrClosesAPolyline) {
    std::vector<recorded_add> got;
    adds = &got;
    table._EDIT_bmp_gbr_add = &record_add;
    table._getPCBDrawLayRect = &empty_box;  // centred on (0, 0)
    using D = CDialog_form_addsideline_rec;
    D d(links);
    type(d, D::id_rect_width, "1");
    type(d, D::id_rect_height, "-0.15");
    type(d, D::id_radius, "0.1");
    click(d, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, stroked_arc_path);
    ASSERT_EQ(got[0].arcs.size(), 5u);
    EXPECT_EQ(got[0].arcs[0].width, 0.002);
    EXPECT_NEAR(got[0].arcs[0].diameter, 0.15, 1e-12) << "radius 0.075, half the height";
    // The arc's centre lies one radius inside the right edge, which is at half the width of 1.
    EXPECT_NEAR(got[0].arcs[0].x, 0.5 - 0.075, 1e-12);
    EXPECT_NEAR(got[0].arcs[4].y, -0.075, 1e-12);
    EXPECT_EQ(got[0].arcs[1].start_angle, 0.0);
    EXPECT_EQ(got[0].arcs[3].end_angle, 270.0);

    got.clear();
    D square(links);
    // Without a radius there are no arcs, and the outline is a polyline of width entry and five
    // vertices. Its left edge is at -0.5, again half of a width of 1.
    type(square, D::id_radius, "0");
    click(square, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, stroked_polyline);
    ASSERT_EQ(got[0].points.size(), 6u);
    EXPECT_NEAR(got[0].points[1].x, -0.5, 1e-12);

    factor = mm;
    D metric(links);
    // The line width of 0.002 inch times 25.4, with the four decimals of millimetres.
    EXPECT_EQ(metric.text(D::id_width), "0.0508");
}

}  // namespace
