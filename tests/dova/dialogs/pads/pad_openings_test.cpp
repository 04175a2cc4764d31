// The openings dialog over the recording boardcore: its three parameter
// sets in the settings file, the record boardcore is handed, the layer
// lists refilled, and the values it refuses or asks about.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/pads/pad_openings.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dlg = CDialog_form_laybigpad_holes_expdrill;
using X = boardcore_export;
using dova::test::click;

// A byte copy of the record, taken during the call and checked by offset later. The fields are
// packed without padding: int32 at 0, double at 4, int32 at 12, doubles at 16 and 24, int32 at 32,
// doubles at 36 and 44, the name pointer at 52, int32 at 60 and a double at 64, which ends at 72.
// The name is kept as its own string, so it stays readable when the caller's buffer is gone.
struct sent_record {
    unsigned char bytes[72];
    std::string name;
};
// These are globals because the export table takes plain function pointers, which can carry no
// fixture pointer. They outlive a test, so the fixture's constructor clears the list and the flag.
std::vector<sent_record> sent;
double selection_box[4] = {0, 0, 0, 0};
bool has_selection = false;

// Takes its copy first and then forwards to the fake boardcore, so the fake still sees the call
// and supplies the return value.
int32_t pol_xor(void* work, void* params) {
    sent_record r;
    std::memcpy(r.bytes, params, sizeof r.bytes);
    const char* name = nullptr;
    // Offset 52 is no multiple of 8, so the pointer is copied out by memcpy rather than read
    // through a cast. A null pointer is recorded as "(null)", which tells it from an empty name.
    std::memcpy(&name, r.bytes + 52, sizeof name);
    r.name = name ? name : "(null)";
    sent.push_back(r);
    return dova::test::fake_boardcore::instance().call<X::_get_pol_xor>(work, params);
}
// Fills the box even when it reports no selection, so a caller has to go by the return value and
// not by the numbers.
bool sellec_rect(void*, double* box) {
    std::memcpy(box, selection_box, sizeof selection_box);
    return has_selection;
}

// Reads a field at a byte offset with memcpy, since doubles at 4 or 36 are not aligned. The offset
// plus the size of T must stay within the 72 bytes; nothing checks it.
template <class T>
T at(const sent_record& r, std::size_t offset) {
    T v;
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}

class PadOpenings : public ::testing::Test {
protected:
    PadOpenings() {
        fake.reset();
        sent.clear();
        has_selection = false;
        // Filling the table comes before the two replacements below, as it would otherwise put the
        // fake's own functions back over them.
        dova::test::fill_boardcore_table(core);
        core._get_pol_xor = pol_xor;
        core._EDIT_sellecGetRect = sellec_rect;
        settings.Load(folder.path() / "env_dova.ini");
        // Three layers make a keep-out list of five entries, [NULL] before them and [Same Layer]
        // after them, and a pad layer list of three.
        for (const char* n : {"PADS", "ReadyPads", "top"}) fake.work(&token).layers.emplace_back(n, 0);
    }
    // Makes a dialog on the shared settings, so what one dialog keeps is what the next one starts
    // with. The layer lists are filled before showing. The links point into the fixture, so the
    // dialog must end before it.
    std::unique_ptr<dlg> open() {
        pad_openings_links l;
        l.core = &core;
        l.work = &token;
        l.settings = &settings;
        l.unit_factor = 25.4;
        l.applied = [this] { ++applied; };
        auto d = std::make_unique<dlg>(std::move(l), text_lookup{});
        d->FillLayerCombos();
        d->show();
        return d;
    }
    static QComboBox& combo(const dlg& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }
    // The fields of a set as shown, in one line.
    static std::string shown(const dlg& d) {
        // Joins the fields with bars and adds the angle check and the kind's index, so
        // "1|0.05|...|off|0" is set 1 with the angle unchecked and kind 0. One comparison then
        // covers the whole set.
        std::string s;
        for (int id : {dlg::id_set, dlg::id_width, dlg::id_gap, dlg::id_keepout_gap, dlg::id_cut_width, dlg::id_area,
                       dlg::id_name, dlg::id_min_hole})
            s += d.text(id).toStdString() + "|";
        return s + (d.checked(dlg::id_auto_angle) ? "on" : "off") + "|" + std::to_string(d.cur_sel(dlg::id_kind));
    }

    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable core;
    int token = 0;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    int applied = 0;
    dova::test::scripted_box boxes;
    // Holds a reference to boxes and must stay declared after it, so that the redirection ends
    // before the box it uses.
    ui::scoped_message_box use_boxes{boxes};
};

TEST_F(PadOpenings, AFreshSettingsFileShowsSetOneDefaultsAndTheSetsComeRoundAgain) {
    auto d = open();
    EXPECT_EQ(shown(*d), "1|0.05|0.05|0.05|0.05|2.005|newlay|0.005|off|0");
    EXPECT_EQ(combo(*d, dlg::id_kind).currentText(), "NULL");
    EXPECT_EQ(combo(*d, dlg::id_kind).count(), 4);

    // Set 1 kept with a round type and other values; sets 2 and 3 stay default.
    d->set_text(dlg::id_width, "0.3");
    d->set_text(dlg::id_name, "holes");
    d->set_checked(dlg::id_auto_angle, true);
    combo(*d, dlg::id_kind).setCurrentIndex(1);
    // OK stores the shown set under keys that end in its number, here "_1".
    click(*d, 1);
    EXPECT_EQ(settings.GetString("CDialog_form_laybigpad_holes_expdrill", "tpwidth_1", ""), "0.3");
    EXPECT_EQ(settings.GetInt("CDialog_form_laybigpad_holes_expdrill", "m_kongtype_1", 0), 1);
    // Set 3 is written straight into the settings while the dialog is open. That it turns up below
    // shows that a set is read when it is stepped to, not when the dialog opens.
    settings.WriteString("CDialog_form_laybigpad_holes_expdrill", "tpgap_3", "0.7");
    settings.WriteInt("CDialog_form_laybigpad_holes_expdrill", "m_kongtype_3", 3);

    const std::string one = "1|0.3|0.05|0.05|0.05|2.005|holes|0.005|on|1";
    EXPECT_EQ(shown(*d), one);
    click(*d, dlg::id_set);
    EXPECT_EQ(shown(*d), "2|0.05|0.05|0.05|0.05|2.005|newlay|0.005|off|0");
    click(*d, dlg::id_set);
    EXPECT_EQ(shown(*d), "3|0.05|0.7|0.05|0.05|2.005|newlay|0.005|off|3");
    click(*d, dlg::id_set);
    EXPECT_EQ(shown(*d), one);
    // A new dialog starts at set 1 with its kept values.
    EXPECT_EQ(shown(*open()), one);
}

TEST_F(PadOpenings, TheRecordHoldsInchesTheListChoicesAndTheName) {
    struct row {
        const char* name;
        int keepout;      // list index; -1 none chosen
        int pad_layer;    // list index; -1 none chosen
        const char* typed_name;
        int32_t keepout_layer, source_layer;
        const char* sent_name;
    };
    // The keep-out layer sent is the list index less one: -1 gives -2, [NULL] at 0 gives -1, the
    // first layer at 1 gives 0, and [Same Layer] at 4 gives 3. The pad layer index goes out
    // unchanged, and an empty name becomes "newlay".
    const row rows[] = {
        {"no choice at all", -1, -1, "holes", -2, -1, "holes"},
        {"[NULL]", 0, 2, "holes", -1, 2, "holes"},
        {"the first layer", 1, 0, "holes", 0, 0, "holes"},
        {"[Same Layer]: the layer count", 4, 1, "", 3, 1, "newlay"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        // The settings carry over from the previous row's OK, so the row sets the fields it checks
        // instead of counting on defaults.
        auto d = open();
        combo(*d, dlg::id_kind).setCurrentIndex(1);
        d->set_text(dlg::id_width, "0.5");
        d->set_text(dlg::id_gap, "0.25");
        d->set_text(dlg::id_area, "4");
        d->set_text(dlg::id_keepout_gap, "-0.1");
        d->set_text(dlg::id_cut_width, "0.02");
        d->set_text(dlg::id_min_hole, "2*0.1");
        d->set_text(dlg::id_name, r.typed_name);
        d->set_checked(dlg::id_auto_angle, true);
        combo(*d, dlg::id_keepout).setCurrentIndex(r.keepout);
        combo(*d, dlg::id_pad_layer).setCurrentIndex(r.pad_layer);
        click(*d, 1);
        EXPECT_TRUE(d->isVisible()) << "OK leaves the dialog open";
        ASSERT_EQ(sent.size(), 1u);
        const sent_record& s = sent[0];
        EXPECT_EQ(at<int32_t>(s, 0), r.source_layer);
        // An area divides by the square of the unit factor, 25.4 * 25.4 = 645.16, where lengths
        // divide by 25.4.
        EXPECT_DOUBLE_EQ(at<double>(s, 4), 4 / 645.16);
        EXPECT_EQ(at<int32_t>(s, 12), 1);
        EXPECT_DOUBLE_EQ(at<double>(s, 16), 0.5 / 25.4);
        EXPECT_DOUBLE_EQ(at<double>(s, 24), 0.25 / 25.4);
        EXPECT_EQ(at<int32_t>(s, 32), r.keepout_layer);
        EXPECT_DOUBLE_EQ(at<double>(s, 36), -0.1 / 25.4);
        EXPECT_DOUBLE_EQ(at<double>(s, 44), 0.02 / 25.4);
        EXPECT_EQ(s.name, r.sent_name);
        EXPECT_EQ(at<int32_t>(s, 60), 1);
        EXPECT_DOUBLE_EQ(at<double>(s, 64), 0.2 / 25.4) << "an expression";
    }
    // The callback ran once for each OK; the counter runs on across the four rows.
    EXPECT_EQ(applied, 4);
}

TEST_F(PadOpenings, ALayerAddedWhileShownRefillsBothListsAndKeepsTheKeepOutIndex) {
    auto d = open();
    EXPECT_EQ(combo(*d, dlg::id_keepout).count(), 5);
    EXPECT_EQ(combo(*d, dlg::id_keepout).itemText(4), "[Same Layer]");
    EXPECT_EQ(combo(*d, dlg::id_pad_layer).count(), 3);
    EXPECT_EQ(d->cur_sel(dlg::id_keepout), -1) << "no choice at the first showing";
    // Index 3 is "top". The new layer goes in at 4, ahead of [Same Layer], so the kept index still
    // means the same layer after the refill. The pad layer list, by contrast, loses its choice.
    combo(*d, dlg::id_keepout).setCurrentIndex(3);
    combo(*d, dlg::id_pad_layer).setCurrentIndex(2);
    fake.work(&token).layers.emplace_back("bottom", 0);
    d->FillLayerCombos();
    EXPECT_EQ(combo(*d, dlg::id_keepout).count(), 6);
    EXPECT_EQ(combo(*d, dlg::id_keepout).itemText(4), "bottom");
    EXPECT_EQ(d->cur_sel(dlg::id_keepout), 3);
    EXPECT_EQ(combo(*d, dlg::id_pad_layer).count(), 4);
    EXPECT_EQ(d->cur_sel(dlg::id_pad_layer), -1);
    // Cancel hides; the lists and fields stay for the next showing.
    click(*d, 2);
    EXPECT_FALSE(d->isVisible());
    d->show();
    EXPECT_EQ(d->cur_sel(dlg::id_keepout), 3);
}

TEST_F(PadOpenings, ValuesThatMakeNoGridOrAnUnboundedOneAreRefused) {
    struct row {
        const char* name;
        int kind;
        const char *width, *gap, *area;
        bool refused;
    };
    // What counts is width plus spacing as the step of the grid: 0.5 with -1 gives a step of -0.5
    // and is refused, while 0.5 with 0 gives 0.5 and passes. Kind 0 makes no grid, so its width
    // and spacing are not judged.
    const row rows[] = {
        {"width 0", 1, "0", "0.25", "4", true},
        {"negative width", 2, "-0.5", "0.25", "4", true},
        {"spacing -1", 1, "0.5", "-1", "4", true},
        {"spacing 0 touches", 3, "0.5", "0", "4", false},
        {"a width too large for a double reads as 0", 1, "1e999", "0.25", "4", true},
        {"no openings: width unused", 0, "0", "-1", "4", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        boxes.texts.clear();
        auto d = open();
        combo(*d, dlg::id_kind).setCurrentIndex(r.kind);
        d->set_text(dlg::id_width, r.width);
        d->set_text(dlg::id_gap, r.gap);
        d->set_text(dlg::id_area, r.area);
        // An answer is scripted just for the refused rows, and the count of texts below shows that
        // the other rows raise no box.
        if (r.refused) boxes.expect(ui::id_ok);
        click(*d, 1);
        EXPECT_EQ(sent.size(), r.refused ? 0u : 1u);
        EXPECT_EQ(boxes.texts.size(), r.refused ? 1u : 0u);
        EXPECT_TRUE(d->isVisible());
    }
}

TEST_F(PadOpenings, TheCountEstimateAsksAboveAHundredThousandAndRefusesAboveTenMillion) {
    struct estimate_row {
        double w, h, pitch, openings;
    };
    // The estimate is (w / pitch + 3) * (h / pitch + 3): 2 by 1 at pitch 1 gives 5 * 4 = 20, and
    // an empty box still gives 3 * 3 = 9.
    for (const estimate_row& r : {estimate_row{2, 1, 1, 20}, estimate_row{0, 0, 0.1, 9},
                                  estimate_row{1, 1, 0.01, 103 * 103}, estimate_row{10, 10, 1e-4, 100003.0 * 100003}})
        EXPECT_DOUBLE_EQ(pad_openings_edit::estimated_openings(r.w, r.h, r.pitch), r.openings) << r.w << " " << r.pitch;

    struct row {
        const char* name;
        bool selection;
        double side;  // of the selection's box [inches]
        const char* width;  // [mm], spacing 0
        int answer;         // to the question; 0 none asked
        bool sent;
    };
    // With spacing 0 the pitch is the width. 0.0762 mm is 0.003 in, so a 1 in box has about 336
    // openings a side, 112896 in total, and the question comes. 0.0254 mm on 10 in gives 10003 a
    // side, over a hundred million, and is refused. Without a selection there is no box to
    // estimate from, so even 0.001 mm goes through.
    const row rows[] = {
        {"nothing selected", false, 0, "0.001", 0, true},
        {"a few", true, 0.1, "0.254", 0, true},           // 13 x 13
        {"many, yes", true, 1, "0.0762", ui::id_yes, true},  // 336 x 336
        {"many, no", true, 1, "0.0762", ui::id_no, false},
        {"too many", true, 10, "0.0254", 0, false},          // 10003 x 10003
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        boxes.texts.clear();
        has_selection = r.selection;
        // The box starts at 1, 1 rather than at the origin, so an estimate that took the far
        // corner for the size would come out wrong.
        selection_box[0] = selection_box[1] = 1.0;
        selection_box[2] = selection_box[3] = 1.0 + r.side;
        auto d = open();
        combo(*d, dlg::id_kind).setCurrentIndex(1);
        d->set_text(dlg::id_width, r.width);
        d->set_text(dlg::id_gap, "0");
        // The refusal also raises a box, answered with OK, although its answer column is 0 because
        // no question is put.
        const bool asked = r.answer != 0 || std::string(r.name) == "too many";
        if (asked) boxes.expect(r.answer != 0 ? r.answer : ui::id_ok);
        click(*d, 1);
        EXPECT_EQ(boxes.texts.size(), asked ? 1u : 0u);
        EXPECT_EQ(sent.size(), r.sent ? 1u : 0u);
    }
}

}  // namespace
