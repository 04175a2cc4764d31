/*
 * Opens the layer picking dialog over made-up names, works its list and buttons with simulated
 * clicks, and checks the answer it leaves in the caller's int. The layer cases go through open(),
 * which sets the dialog's fields after construction and before show(), because the rows depend on
 * them. The step form is tested once directly, with step_names filled, and once through
 * ChooseOdbStep with a scripted runner. The answer is a zero-based row, or -1 when nothing is
 * checked or the dialog is cancelled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/layers/layer_picker.h"
#include "layer_dialog_test_support.h"
#include "recorded_lookup.h"
#include "shell/files/odb_step_choice.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using dlg = CSelectALayer;
using dova::test::checked_rows;
using dova::test::click;
using dova::test::row_texts;
using dova::test::tick;

std::vector<std::string> layer_names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("L" + std::to_string(i));
    return names;
}

// The dialog keeps the address of result, so this struct is handed around by unique_ptr and stays
// in place. The dialog is declared last and is therefore destroyed first, before the result and
// the lookups it was given.
struct opened {
    int result = 99;  // the caller's place; the dialog must overwrite it
    dova::test::recorded_lookup lookups;
    std::unique_ptr<dlg> d;
};

std::unique_ptr<opened> open(std::vector<std::string> names, int mode, bool hide_last, int current) {
    auto o = std::make_unique<opened>();
    o->d = std::make_unique<dlg>(std::move(names), &o->result);
    o->d->m_nChoiceMode = mode;
    o->d->m_bHideLastLayer = hide_last;
    o->d->current_layer_row = current;
    o->d->lookup = o->lookups.fn();
    o->d->show();
    return o;
}

TEST(LayerPicker, RowsEndWithTheNewLayerRow) {
    struct row {
        const char* name;
        bool hide_last;
        std::vector<QString> texts;
    };
    // The leading number is the row's position, and the new layer's own number is two less: row 6
    // offers Layer_4, and with the last layer hidden row 5 offers Layer_3.
    const std::vector<row> rows = {
        {"all layers", false, {"1 L1", "2 L2", "3 L3", "4 L4", "5 L5", "6 [new]Layer_4"}},
        {"last layer hidden", true, {"1 L1", "2 L2", "3 L3", "4 L4", "5 [new]Layer_3"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto o = open(layer_names(5), 1, r.hide_last, -1);
        EXPECT_EQ(row_texts(o->d->list()), r.texts);
        EXPECT_EQ(o->d->m_nRows, r.texts.size());
        EXPECT_TRUE(o->d->item(dlg::id_check_all)->isHidden());
    }

    // Names are code page 936; one that does not decode shows U+FFFD.
    auto o = open({"\xb6\xa5\xb2\xe3", "\xff"}, 1, false, -1);
    EXPECT_EQ(row_texts(o->d->list()), (std::vector<QString>{QString::fromStdU16String(u"1 顶层"), QString::fromStdU16String(u"2 \uFFFD"), "3 [new]Layer_1"}));
    EXPECT_EQ(o->lookups.keys(u"CSelectALayer"), dova::test::template_keys(3, 0));
    dova::test::save_screenshot(*o->d, "layer_picker");
}

// The check rules of both forms, each run ending in OK or Cancel.
TEST(LayerPicker, ChoiceRulesAndAnswers) {
    // In mode 1 a tick clears the row checked before; in mode -1 checks add up and the answer is
    // the highest checked row, so {0, 2} gives 2. The new-layer row answers with its own index, 5
    // after five layers or 4 when the last one is hidden.
    struct row {
        const char* name;
        int layers;
        int mode;
        bool hide_last;
        // Starts out checked in mode 1 only. With several rows allowed, current row 2 starts
        // unchecked: ticking it there switches it on, whereas ticking the checked row 0 in mode 1
        // switches it off.
        int current;  // the main window's selected row
        std::function<void(dlg&)> act;
        // What the caller's int holds afterwards. It starts as 99, so an expected -1 proves that
        // the dialog wrote it.
        int answer;
        std::vector<int> checked;
        // The id of the button that ended the dialog: 1 for OK, 2 for Cancel.
        int dialog_result = 1;
    };
    const auto ok = [](dlg& d) { click(d, 1); };
    const std::vector<row> rows = {
        {"the new-layer row", 5, 1, false, -1, [&](dlg& d) { tick(d.list(), 5); ok(d); }, 5, {5}},
        {"the new-layer row, last hidden", 5, 1, true, -1, [&](dlg& d) { tick(d.list(), 4); ok(d); }, 4, {4}},
        {"the current row starts checked", 5, 1, false, 1, ok, 1, {1}},
        {"row 3 while row 1 is checked", 5, 1, false, 0, [&](dlg& d) { tick(d.list(), 2); ok(d); }, 2, {2}},
        {"row 1 while row 3 is checked", 5, 1, false, 2, [&](dlg& d) { tick(d.list(), 0); ok(d); }, 0, {0}},
        {"unchecking the only checked row", 5, 1, false, 0, [&](dlg& d) { tick(d.list(), 0); ok(d); }, -1, {}},
        {"several rows: check all", 3, -1, false, -1, [&](dlg& d) { click(d, dlg::id_check_all); ok(d); }, 3,
         {0, 1, 2, 3}},
        {"several rows: two ticked", 3, -1, false, 2, [&](dlg& d) { tick(d.list(), 0); tick(d.list(), 2); ok(d); },
         2, {0, 2}},
        {"no layers", 0, 1, false, 0, ok, -1, {}},
        {"cancel", 5, 1, false, 1, [](dlg& d) { click(d, 2); }, -1, {1}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        auto o = open(layer_names(r.layers), r.mode, r.hide_last, r.current);
        EXPECT_EQ(o->d->item(dlg::id_check_all)->isHidden(), r.mode == 1);
        r.act(*o->d);
        EXPECT_EQ(o->d->result(), r.dialog_result);
        EXPECT_EQ(o->result, r.answer);
        EXPECT_EQ(checked_rows(o->d->list()), r.checked);
        if (r.dialog_result == 1) {
            // After OK there is one flag per row, the new-layer row included: rows 0 and 2 of
            // three layers give {1, 0, 1, 0}. A cancelled run is left out of this comparison.
            std::vector<int> expected(o->d->m_nRows, 0);
            for (const int c : r.checked) expected[static_cast<std::size_t>(c)] = 1;
            EXPECT_EQ(o->d->m_rowChecks, expected);
        }
    }
}

// Several rows: check all reaches the new-layer row too.
TEST(LayerPicker, CheckAllTicksEveryRowIncludingTheNewLayer) {
    auto o = open(layer_names(5), -1, false, -1);
    click(*o->d, dlg::id_check_all);
    // Five layers take rows 0 to 4; row 5 is the new layer.
    EXPECT_EQ(checked_rows(o->d->list()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    dova::test::save_screenshot(*o->d, "layer_picker_several");
    click(*o->d, 2);
}

TEST(LayerPicker, StepForm) {
    int result = 99;
    dova::test::recorded_lookup lookups;
    dlg d(layer_names(5), &result);
    // Asks for several rows on purpose: with step names present the dialog turns this into the
    // single choice, 1, and hides the check-all box.
    d.m_nChoiceMode = -1;
    d.step_names = {"pcb", "panel"};
    d.lookup = lookups.fn();
    d.show();
    EXPECT_EQ(d.windowTitle(), QString::fromStdU16String(u"选择step"));
    // Steps are listed without a number and without a new-layer row, and the first one starts
    // checked although no current row was set.
    EXPECT_EQ(row_texts(d.list()), (std::vector<QString>{"pcb", "panel"}));
    EXPECT_EQ(checked_rows(d.list()), std::vector<int>{0});
    EXPECT_TRUE(d.item(dlg::id_check_all)->isHidden());
    EXPECT_EQ(d.m_nChoiceMode, 1);
    EXPECT_EQ(lookups.keys(u"CSelectALayer"), dova::test::template_keys(3, 0, {u"odb_sel_step"}));
    dova::test::save_screenshot(d, "layer_picker_steps");
    tick(d.list(), 1);
    EXPECT_EQ(checked_rows(d.list()), std::vector<int>{1});
    click(d, 2);
    // Row 1 was checked at this point; cancelling discards it and answers -1.
    EXPECT_EQ(result, -1);
}

// The step form registered with the step choice: its answer is passed on,
// and a cancelled choice reads no step.
TEST(LayerPicker, StepFormThroughTheStepChoice) {
    dova::test::scripted_runner runner;
    // While this object lives, modal dialogs go to the scripted runner, so ChooseOdbStep returns
    // without waiting for a user.
    ui::scoped_modal_runner seam{runner};
    dova::test::recorded_lookup lookups;
    // The registered form refers to the local lookups, which is why it is taken out again at the
    // end of the test.
    SetOdbStepForm([&] { return RunOdbStepForm(OdbStepNames(), lookups.fn()); });
    struct row {
        const char* name;
        std::function<void(QDialog&)> step;
        int32_t step_read;
    };
    const std::vector<row> rows = {
        {"OK on the first row", [](QDialog& d) { click(static_cast<dlg&>(d), 1); }, 0},
        {"the second row",
         [](QDialog& d) {
             // The runner hands over a plain QDialog. The cast holds because the form registered
             // above opens this dialog class.
             auto& picker = static_cast<dlg&>(d);
             tick(picker.list(), 1);
             click(picker, 1);
         },
         1},
        {"cancel", [](QDialog& d) { click(static_cast<dlg&>(d), 2); }, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        runner.expect(r.step);
        // Two step names, each ended by CR LF; the last line end adds no third row.
        EXPECT_EQ(ChooseOdbStep("pcb\r\npanel\r\n"), r.step_read);
        // The names are gone once the choice is over, after a cancel too, so one case cannot leave
        // its steps to the next.
        EXPECT_TRUE(OdbStepNames().empty());
    }
    EXPECT_TRUE(runner.done());
    SetOdbStepForm({});
    TakeOdbStepRefusal();
}

}  // namespace
