// The layer pad tidy dialogs over the recording boardcore: the layers and
// name they open with, the records boardcore is handed per mode, and the
// expansion distance kept in the settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/pads/pad_tidy.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "test_support.h"
#include "services/gbk_text.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using X = boardcore_export;
using dova::test::click;

// One call to _all_funs_type, copied out of the caller's pointers, so that it can be compared
// after the call has returned.
struct layer_call {
    int32_t mode;
    std::vector<int32_t> layers;
    // The first of the doubles. For the expansion it is the distance in inches; the tests expect 0
    // for the other modes.
    double b;
    std::string name;
};
// At namespace scope because the table holds a plain function pointer, which cannot capture the
// fixture. It outlives a test, so the fixture's constructor empties it.
std::vector<layer_call> calls;

// Stands in the table in place of the fake's entry: it notes the arguments and then hands the same
// ones on to the fake, so the dialog still gets the fake's answer.
int32_t all_funs(void* work, int32_t type, int32_t* ints, double* doubles, void* texts) {
    // The call carries no count, so the number of layers to read from ints has to follow from the
    // mode: two for subtract and overlap, one otherwise.
    const int n = type == pad_tidy_edit::subtract_mode || type == pad_tidy_edit::overlap_mode ? 2 : 1;
    // texts is read as an array of C strings whose first entry is the name of the new layer.
    calls.push_back({type, std::vector<int32_t>(ints, ints + n), *doubles, *static_cast<const char* const*>(texts)});
    return dova::test::fake_boardcore::instance().call<X::_all_funs_type>(work, type, ints, doubles, texts);
}

class PadTidy : public ::testing::Test {
protected:
    PadTidy() {
        fake.reset();
        calls.clear();
        dova::test::fill_boardcore_table(core);
        // Set after the table is filled, so that the fill cannot replace it.
        core._all_funs_type = all_funs;
        settings.Load(folder.path() / "env_dova.ini");
        set_layers({"L1", "L2", "L3"});
    }
    // Replaces the layers of the work that token's address stands for. The dialogs list what they
    // find when they open, so call this before open().
    void set_layers(std::vector<std::string> names) {
        fake.work(&token).layers.clear();
        for (const std::string& n : names) fake.work(&token).layers.emplace_back(n, 0);
    }
    // unit_factor is display units per inch, so 25.4 shows millimetres. A selected_row of -1 means
    // that the main window has no row selected.
    pad_tidy_links links(int32_t selected_row, double unit_factor = 25.4) {
        pad_tidy_links l;
        l.core = &core;
        l.work = &token;
        l.settings = &settings;
        l.unit_factor = unit_factor;
        l.selected_row = selected_row;
        l.layer_added = [this] { ++added; };
        return l;
    }
    // The mode goes in as a property before show(), so it is already there when the dialog opens
    // and sets its title and fields.
    template <class Dialog>
    std::unique_ptr<Dialog> open(int32_t row, int mode, double unit_factor = 25.4) {
        // With an empty lookup the dialogs show their built-in texts, which is why the titles are
        // compared with Chinese literals.
        auto d = std::make_unique<Dialog>(links(row, unit_factor), text_lookup{});
        d->setProperty("mode", mode);
        d->show();
        return d;
    }
    // The id must belong to a combo box of this dialog, as the result of the cast is dereferenced
    // at once.
    static QComboBox& combo(const pad_tidy_dialog& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }

    // One instance shared by the whole test program, hence the reset in the constructor.
    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable core;
    // Never read as a number: only its address is used, as the handle of the work.
    int token = 0;
    // Declared before settings, so the folder is destroyed after the settings that were loaded
    // from it.
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    int added = 0;
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

// The first list opens at the selected row and the second at the one after it. The proposed name
// takes the layer count less one: three layers give Layer_2, five give Layer_4, none gives an
// empty name.
TEST_F(PadTidy, TheListsOpenAtTheMainWindowsRowAndTheNextAndTheNameCountsFromZero) {
    struct row {
        const char* name;
        std::vector<std::string> layers;
        int32_t selected;
        int first, second;
        const char* result_name;
    };
    const row rows[] = {
        {"second row of three", {"L1", "L2", "L3"}, 1, 1, 2, "Layer_2"},
        {"last row: the second falls back to row 1", {"L1", "L2", "L3"}, 2, 2, 1, "Layer_2"},
        {"no row: the first layer twice", {"L1", "L2", "L3"}, -1, 0, 0, "Layer_2"},
        {"five layers", {"a", "b", "c", "d", "e"}, 0, 0, 1, "Layer_4"},
        {"no layers", {}, 1, -1, -1, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_layers(r.layers);
        auto d = open<CDialog_get_2lay_ares>(r.selected, pad_tidy_edit::subtract_mode);
        EXPECT_EQ(combo(*d, pad_tidy_dialog::id_first).count(), static_cast<int>(r.layers.size()));
        EXPECT_EQ(combo(*d, pad_tidy_dialog::id_second).count(), static_cast<int>(r.layers.size()));
        EXPECT_EQ(d->cur_sel(pad_tidy_dialog::id_first), r.first);
        EXPECT_EQ(d->cur_sel(pad_tidy_dialog::id_second), r.second);
        EXPECT_EQ(d->text(pad_tidy_dialog::id_name), r.result_name);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("图形相减"));
        // With no layers there is neither an item 0 nor a layers[0] to compare.
        if (!r.layers.empty()) {
            EXPECT_EQ(combo(*d, pad_tidy_dialog::id_second).itemText(0).toStdString(), r.layers[0]);
        }
        // OK closes; without two different layers nothing is made.
        click(*d, 1);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), ui::id_ok);
    }
    // calls is not emptied between the rows, so this is their sum. Rows one, two and four open on
    // two different layers; the third has the first layer twice and the fifth has none.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(added, 3);
}

// Fills each kind of dialog, presses OK and compares the single record. The dialog closes whether
// or not something was sent, so calls and added are what tell the cases apart.
TEST_F(PadTidy, EachModeHandsItsLayersDistanceAndName) {
    struct row {
        const char* name;
        int mode;
        int first, second;
        const char* distance;  // typed [mm]
        bool sent;
        std::vector<int32_t> layers;
        double b;
    };
    // Layers are sent in the order chosen, not sorted: overlap of 2 and 1 gives {2, 1}. Typed
    // millimetres arrive in inches. 0.0001 mm is about 0.000004 inch, which counts as no distance,
    // while a negative distance keeps its sign.
    const row rows[] = {
        {"tidy", 101, 2, -1, nullptr, true, {2}, 0.0},
        {"subtract", 102, 0, 2, nullptr, true, {0, 2}, 0.0},
        {"overlap", 103, 2, 1, nullptr, true, {2, 1}, 0.0},
        {"subtract of a layer from itself", 102, 1, 1, nullptr, false, {}, 0},
        {"overlap without a second layer", 103, 1, -1, nullptr, false, {}, 0},
        {"expand", 104, 1, -1, "0.1", true, {1}, 0.1 / 25.4},
        {"a negative distance shrinks", 104, 1, -1, "-0.2", true, {1}, -0.2 / 25.4},
        {"no distance", 104, 1, -1, "0.0001", false, {}, 0},
        {"unreadable distance", 104, 1, -1, "abc", false, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        added = 0;
        std::unique_ptr<pad_tidy_dialog> d;
        // The class decides which fields exist: one layer for 101, one layer and a distance for
        // 104, two layers for 102 and 103.
        if (r.mode == 101) d = open<CDialog_get_alay_ares>(0, r.mode);
        else if (r.mode == 104) d = open<CDialog_get_alay_ares_double>(0, r.mode);
        else d = open<CDialog_get_2lay_ares>(0, r.mode);
        EXPECT_EQ(d->edit().mode(), r.mode);
        combo(*d, pad_tidy_dialog::id_first).setCurrentIndex(r.first);
        // An index of -1 clears the choice, which is how the row without a second layer comes
        // about. For modes 101 and 104 the -1 is only a filler.
        if (r.mode == 102 || r.mode == 103) combo(*d, pad_tidy_dialog::id_second).setCurrentIndex(r.second);
        if (r.distance) d->set_text(pad_tidy_dialog::id_distance, r.distance);
        d->set_text(pad_tidy_dialog::id_name, QString::fromUtf8("新层"));
        click(*d, 1);
        EXPECT_FALSE(d->isVisible());
        ASSERT_EQ(calls.size(), r.sent ? 1u : 0u);
        EXPECT_EQ(added, r.sent ? 1 : 0);
        if (!r.sent) continue;
        EXPECT_EQ(calls[0].mode, r.mode);
        EXPECT_EQ(calls[0].layers, r.layers);
        EXPECT_DOUBLE_EQ(calls[0].b, r.b);
        // Two characters as two bytes each; UTF-8 would have needed six.
        EXPECT_EQ(calls[0].name, "\xd0\xc2\xb2\xe3") << "code page 936";
    }
}

// The default of 0.001 inch times 25.4 shows as 0.0254. After 0.1 mm is entered, 0.003937 inch is
// stored, and that reads 0.1000 in millimetres and 3.94 with a factor of 1000.
TEST_F(PadTidy, TheExpansionDistanceIsKeptInInchesAndShownInTheDisplayUnit) {
    auto d = open<CDialog_get_alay_ares_double>(0, pad_tidy_edit::expand_mode);
    EXPECT_EQ(d->text(pad_tidy_dialog::id_distance), "0.0254") << "0.001 inch by default";
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("图形扩张"));
    EXPECT_EQ(d->text(pad_tidy_dialog::id_distance_frame), QString::fromUtf8("扩张距离"));
    d->set_text(pad_tidy_dialog::id_distance, "0.1");
    click(*d, 1);
    EXPECT_NEAR(settings.GetDouble("lay_Image", "expanddis", 0), 0.1 / 25.4, 1e-15);
    // Each of these dialogs is a temporary that lives for one statement, so the text it shows can
    // only come from the stored setting.
    EXPECT_EQ(open<CDialog_get_alay_ares_double>(0, 104)->text(pad_tidy_dialog::id_distance), "0.1000");
    EXPECT_EQ(open<CDialog_get_alay_ares_double>(0, 104, 1000)->text(pad_tidy_dialog::id_distance), "3.94");

    // In inches: a millionth grows nothing but is kept all the same.
    calls.clear();
    auto inch = open<CDialog_get_alay_ares_double>(0, 104, 1.0);
    inch->set_text(pad_tidy_dialog::id_distance, "0.000001");
    click(*inch, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_DOUBLE_EQ(settings.GetDouble("lay_Image", "expanddis", 0), 1e-6);
}

TEST_F(PadTidy, NamesOfLettersAreTypedCutTo119BytesAndRefusedWithoutACodePage936Form) {
    auto d = open<CDialog_get_2lay_ares>(0, pad_tidy_edit::overlap_mode);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("图形重叠"));
    auto* name = qobject_cast<QLineEdit*>(d->item(pad_tidy_dialog::id_name));
    ASSERT_NE(name, nullptr);
    // The dialog opens with a proposed name; without the clear, the keys would be added to it.
    name->clear();
    // Real key events rather than set_text, so a dialog that took letters or the space for itself
    // would be noticed.
    QTest::keyClicks(name, "Sub Layer");
    EXPECT_EQ(name->text(), "Sub Layer");
    click(*d, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Sub Layer");

    struct row {
        const char* name;
        std::u16string typed;
        std::optional<std::u16string> kept;  // the characters boardcore gets
    };
    // The limit is 119 bytes of code page 936. Sixty two-byte characters are 120 bytes, and
    // cutting at 119 would split the last, so 59 stay with 118 bytes. With one ASCII letter in
    // front, 1 + 59 * 2 fills the 119 exactly.
    const row rows[] = {
        {"short", u"top", u"top"},
        {"119 ASCII bytes stay", std::u16string(119, u'a'), std::u16string(119, u'a')},
        {"120 ASCII bytes lose one", std::u16string(120, u'a'), std::u16string(119, u'a')},
        {"a two-byte character is not halved", std::u16string(60, u'\u5c42'), std::u16string(59, u'\u5c42')},
        {"one byte, then two-byte characters", u"a" + std::u16string(60, u'\u5c42'), u"a" + std::u16string(59, u'\u5c42')},
        {"no code page 936 form", u"pad \U0001F600", std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<std::string> got = pad_tidy_edit::result_name_bytes(r.typed);
        ASSERT_EQ(got.has_value(), r.kept.has_value());
        // A refused name has no bytes to compare, and reading an empty optional is undefined.
        if (r.kept) {
            EXPECT_EQ(*got, WideToGbk(*r.kept));
        }
    }

    // A name that cannot be kept gets a box, and the dialog stays.
    calls.clear();
    auto again = open<CDialog_get_alay_ares>(0, pad_tidy_edit::tidy_mode);
    again->set_text(pad_tidy_dialog::id_name, QString::fromStdU16String(u"pad \U0001F600"));
    // The answer must be waiting before the click, because the box is asked for while the click is
    // still being handled.
    boxes.expect(ui::id_ok);
    click(*again, 1);
    EXPECT_TRUE(again->isVisible());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The refusal left the dialog open, so the test closes it itself.
    again->reject();
}

}  // namespace
