// The check dialogs over the recording boardcore, offscreen: which layers
// the pad extraction and the checks are given, in which unit their lengths
// go, what is stored, what a refused check leaves, and what follows a pad
// extraction that found pads or none.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/checks/aperture_check.h"
#include "dialogs/checks/clearance_checks.h"
#include "dialogs/checks/pad_extraction.h"
#include "dialogs/checks/selection_clearance.h"
#include "dialogs/layers/layer_type_table.h"
#include "fake_boardcore.h"
#include "test_support.h"
#include "ui/seams.h"
#include "ui_test_support.h"

namespace {

using X = boardcore_export;
using dova::test::click;
using dova::test::fake_layer;

// Units per inch. The stored lengths and those handed to boardcore are in inches, so a field in
// millimetres shows the inches times this factor.
constexpr double mm = 25.4;

// The built-in texts, whatever language file the build wrote.
const text_lookup defaults = [](std::u16string_view, std::u16string_view, std::u16string_view d) {
    return std::u16string(d);
};

// What boardcore was handed by _all_funs_type, copied while the call lasts.
struct sent_check {
    int32_t operation = 0;
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::string message_text;
    bool has_trace = false;
};
// At file level because the table takes plain functions, which have no fixture to write to. The
// fixture's constructor empties it for each test.
std::vector<sent_check> sent;
int32_t all_funs(void*, int32_t op, int32_t* ints, double* doubles, void* message) {
    sent_check s;
    s.operation = op;
    // The pointers carry no lengths, so these follow from the operation: 201 brings four ints and
    // one double, while the rest is taken as 202 with ten and three. A further operation needs its
    // own numbers here.
    const std::size_t ni = op == 201 ? 4 : 10, nd = op == 201 ? 1 : 3;
    s.ints.assign(ints, ints + ni);
    s.doubles.assign(doubles, doubles + nd);
    const auto* m = static_cast<const check_message*>(message);
    // Copies all 128 characters, zeros included, so that a test can compare the whole buffer;
    // reading it as a C string would stop at the first zero.
    s.message_text = std::string(m->text, m->text + 128);
    s.has_trace = m->trace != nullptr;
    sent.push_back(s);
    return 1;
}

// Two corners, with the centre at ((1 + 3) / 2, (2 + 6) / 2) = (2, 4). The two coordinates differ,
// so a swapped pair would show.
double selection_box[4] = {1.0, 2.0, 3.0, 6.0};
bool has_selection = true;
bool sellec_rect(void*, double* box) {
    std::memcpy(box, selection_box, sizeof selection_box);
    // The box is filled even when the answer is no, so a dialog has to go by the return value.
    return has_selection;
}

fake_layer layer(const char* name, int32_t kind, int32_t visible = 1, uint32_t colour = 0) {
    fake_layer l(name, kind);
    l.visible = visible;
    l.colour = colour;
    return l;
}

class CheckDialogs : public ::testing::Test {
protected:
    // The fake boardcore is one shared instance and sent and has_selection are file-level, so all
    // are set back before each test. The table is filled first and the two own functions are put
    // in afterwards, so that filling cannot replace them.
    CheckDialogs() {
        fake.reset();
        sent.clear();
        has_selection = true;
        dova::test::fill_boardcore_table(core);
        core._all_funs_type = all_funs;
        core._EDIT_sellecGetRect = sellec_rect;
        settings.Load(folder.path() / "env_dova.ini");
        for (int n = 1; n <= layer_type_row_count; ++n) types.rows.push_back(builtin_layer_type(n));
        // The found pads' type is pushed last on purpose: one test takes it away again with
        // pop_back().
        LayerTypeEntry found;
        found.type_code = found_pads_type_code;
        found.colour = 0x123456;
        types.rows.push_back(found);
    }
    // The address of token serves as the work handle, and the fake finds the layers by it. It must
    // be the same pointer that the links hand to the dialogs.
    void board(std::vector<fake_layer> layers) { fake.work(&token).layers = std::move(layers); }
    // The unit factor is a fixed number here, so a test on another unit builds another dialog. The
    // two colours differ to show their order in the sent record.
    check_links links(double factor = mm) {
        check_links l;
        l.core = &core;
        l.work = &token;
        l.settings = &settings;
        l.unit_factor = factor;
        l.find_p_colour = 0x0000FF;
        l.find_s_colour = 0x00FF00;
        return l;
    }
    // Unlike check_links, the unit comes through a function, so a test may change factor while the
    // dialog exists. The callbacks write into one journal, which makes their order checkable.
    std::unique_ptr<cform_auto_get_pads> extraction() {
        pad_extraction_links l;
        l.core = &core;
        l.work = &token;
        l.settings = &settings;
        l.unit_factor = [this] { return factor; };
        l.types = &types;
        l.layers_added = [this] { journal.push_back("layers added"); };
        l.select_layer_row = [this](int32_t row) { journal.push_back("row " + std::to_string(row)); };
        l.extraction_done = [this] { journal.push_back("history cleared"); };
        l.progress_shown = [this](const std::u16string&) { journal.push_back("progress"); };
        l.progress_reset = [this] { journal.push_back("progress reset"); };
        auto d = std::make_unique<cform_auto_get_pads>(std::move(l), defaults);
        // Fills the lists and picks the layers. The tests call it again before using the same
        // dialog once more.
        d->InitLayerChoices();
        d->show();
        return d;
    }
    // The id must belong to a combo box: the cast gives null for anything else, and the result is
    // dereferenced at once.
    static QComboBox& combo(const ui::dlg_base& d, int id) { return *qobject_cast<QComboBox*>(d.item(id)); }
    static std::vector<std::string> rows_of(const ui::dlg_base& d, int id) {
        std::vector<std::string> out;
        for (int i = 0; i < combo(d, id).count(); ++i) out.push_back(combo(d, id).itemText(i).toStdString());
        return out;
    }

    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable core;
    int token = 0;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni settings;
    layer_type_table types;
    double factor = mm;
    std::vector<std::string> journal;
    // Must stay above use_boxes, since members are built in this order and use_boxes takes a
    // reference to it.
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

// --- Pad extraction ---

TEST_F(CheckDialogs, ExtractionChoosesTheLastVisibleLayerOfEachTypeAndTypesUntypedLayers) {
    // Two visible layers can be copper: index 0, which gets type 11 from its name, and index 4.
    // The hidden one at 2 has the type as well, to show that visibility counts.
    board({layer("top.gtl", 0), layer("top.gts", 12), layer("hidden.gtl", 11, 0), layer("drill.drl", 50),
           layer("second", 11)});
    auto d = extraction();
    using D = cform_auto_get_pads;
    const std::vector<std::string> names{"top.gtl", "top.gts", "hidden.gtl", "drill.drl", "second"};
    // The five names take rows 0 to 4, so "NULL NULL" is row 5 in three of the lists. The silk
    // list has no such row.
    std::vector<std::string> with_null = names;
    with_null.push_back("NULL NULL");
    for (int id : {D::id_signal, D::id_mask, D::id_drill}) EXPECT_EQ(rows_of(*d, id), with_null) << id;
    EXPECT_EQ(rows_of(*d, D::id_silk), names);
    EXPECT_EQ(fake.work(&token).layers[0].kind, 11) << "the name says top copper";
    EXPECT_EQ(d->cur_sel(D::id_signal), 4) << "the later visible copper wins, the hidden one never";
    EXPECT_EQ(d->cur_sel(D::id_mask), 1);
    EXPECT_EQ(d->cur_sel(D::id_drill), 3);
    EXPECT_EQ(d->cur_sel(D::id_silk), -1);

    // "NULL NULL" chosen by the user clears the choice.
    QComboBox& mask = combo(*d, D::id_mask);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the signal is
    // sent by hand to play one.
    mask.setCurrentIndex(5);
    emit mask.activated(5);
    EXPECT_EQ(d->cur_sel(D::id_mask), -1);
    combo(*d, D::id_drill).setCurrentIndex(5);  // not through the user: OK still sends none
    click(*d, 1);
    const auto args = fake.last_args<X::_get_findpads>();
    ASSERT_TRUE(args.has_value());
    // Element 0 is the work pointer and the layers start at 1. The value 4 is the row of "second".
    EXPECT_EQ(std::get<1>(*args), 4);
    EXPECT_EQ(std::get<2>(*args), -1);
    EXPECT_EQ(std::get<3>(*args), -1) << "the silk list is never chosen";
    EXPECT_EQ(std::get<4>(*args), -1);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(CheckDialogs, ExtractionOnABoardWithoutLayersSendsNoLayerAndHalfTheMaskInInches) {
    auto d = extraction();
    using D = cform_auto_get_pads;
    for (int id : {D::id_signal, D::id_mask, D::id_drill}) {
        EXPECT_EQ(rows_of(*d, id), std::vector<std::string>{"NULL NULL"});
        EXPECT_EQ(d->cur_sel(id), -1);
    }
    EXPECT_EQ(d->text(D::id_mask_add), "0.0000");
    // The field is in millimetres: 0.1 / 25.4 is stored as it is, while boardcore gets half of it,
    // 0.05 / 25.4. A limit that is no number, like "abc" below, counts as 0.
    d->set_text(D::id_mask_add, "0.1");
    d->set_text(D::id_hole_limit, "abc");
    d->set_checked(D::id_combine, true);
    click(*d, 1);
    const auto args = fake.last_args<X::_get_findpads>();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ((std::array{std::get<1>(*args), std::get<2>(*args), std::get<3>(*args), std::get<4>(*args)}),
              (std::array{-1, -1, -1, -1}));
    EXPECT_EQ(std::get<5>(*args), 1);
    EXPECT_DOUBLE_EQ(std::get<8>(*args), 0.0);
    EXPECT_DOUBLE_EQ(std::get<9>(*args), 0.05 / mm);
    EXPECT_DOUBLE_EQ(settings.GetDouble("cform_auto_get_pads", "maskadd", -1), 0.1 / mm);
    EXPECT_DOUBLE_EQ(settings.GetDouble("cform_auto_get_pads", "dia_upper", -1), 0.0);
    // Nothing found: nothing follows but the progress.
    EXPECT_EQ(journal, (std::vector<std::string>{"progress", "progress reset"}));
    // Shown again in inches, the stored lengths follow the unit.
    factor = 1.0;
    // Reads the unit again and converts from the stored inches: 0.1 / 25.4 = 0.0039.
    d->InitLayerChoices();
    EXPECT_EQ(d->text(D::id_mask_add), "0.0039");
}

// Plays an extraction that finds pads by adding a layer to the fake. Its colour differs from the
// one in the type table, so a test can tell which of the two a layer ended up with.
int32_t find_pads_adds_layer(void* work, int32_t, int32_t, int32_t, int32_t, int32_t, boardcore_progress_fn,
                             boardcore_progress_fn, double, double) {
    fake_layer l("pads_find", found_pads_type_code);
    l.colour = 0x00ABCDEF;
    dova::test::fake_boardcore::instance().work(work).layers.push_back(l);
    return 1;
}

TEST_F(CheckDialogs, FoundPadsAreColouredByTheirTypeMadeCurrentAndEndTheHistory) {
    // Three layers to begin with, so the found one gets index 3.
    board({layer("PADS", 0), layer("ReadyPads", 0), layer("top.gtl", 11)});
    core._get_findpads = find_pads_adds_layer;
    auto d = extraction();
    click(*d, 1);
    // Good only until the next extraction, which adds a layer and may move the others in memory.
    const fake_layer& found = fake.work(&token).layers.at(3);
    EXPECT_EQ(found.colour, 0x123456u);
    EXPECT_EQ(found.colour2, 0x123456u);
    EXPECT_EQ(settings.GetInt("LS_COLOR_TYPE", "tp_75", -1), 0x00ABCDEF) << "the first colour is remembered";
    EXPECT_EQ(fake.count_calls("_setCurLayer(ptr,3)"), 1);
    // The order counts: the layer is announced before its row is selected, and the progress is
    // reset at the very end.
    EXPECT_EQ(journal, (std::vector<std::string>{"progress", "layers added", "row 3", "history cleared",
                                                 "progress reset"}));
    // A remembered colour stays.
    settings.WriteInt("LS_COLOR_TYPE", "tp_75", 7);
    d->InitLayerChoices();
    click(*d, 1);
    EXPECT_EQ(settings.GetInt("LS_COLOR_TYPE", "tp_75", -1), 7);
    // The second run added another layer behind the first found one, hence index 4.
    EXPECT_EQ(fake.count_calls("_setCurLayer(ptr,4)"), 1);

    // A type without a row keeps the colour the layer came with, never
    // black on the black board.
    types.rows.pop_back();
    // The type table is now without the found pads' row, which was the last one.
    d->InitLayerChoices();
    click(*d, 1);
    // Index 5 is the third found layer, behind the board's three and the two from the runs before.
    EXPECT_EQ(fake.work(&token).layers.at(5).colour, 0x00ABCDEFu);
}

// --- One-layer clearance check ---

TEST_F(CheckDialogs, OneLayerCheckRefusesOkWithoutALayer) {
    board({layer("only", 11)});
    cform_checkdis_fun d(links(), defaults);
    d.show();
    // The dialog starts on row 1, which a board with a single layer does not have, so no row is
    // chosen.
    EXPECT_EQ(d.cur_sel(cform_checkdis_fun::id_layer), -1);
    // The answer has to be queued before the click, because the box comes up while the click is
    // being handled.
    boxes.expect(ui::id_ok);
    click(d, 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Choose a layer");
    EXPECT_TRUE(d.isVisible()) << "it stays open";
    EXPECT_EQ(d.result(), 0);
    // The results are set on the dialog only by an accepted OK, so a caller finds none after a
    // refusal.
    EXPECT_FALSE(d.property("check_kind").isValid());
}

TEST_F(CheckDialogs, OneLayerCheckShowsTheUnitAndHandsBackInches) {
    board({layer("PADS", 0), layer("ReadyPads", 0), layer("top", 11)});
    {
        cform_checkdis_fun d(links(1.0), defaults);
        // The first-use distance is one inch, shown as 1.0000 here and as 25.4000 in millimetres
        // below.
        EXPECT_EQ(d.text(cform_checkdis_fun::id_distance), "1.0000");
    }
    cform_checkdis_fun d(links(), defaults);
    d.show();
    EXPECT_EQ(d.text(cform_checkdis_fun::id_distance), "25.4000");
    EXPECT_EQ(d.cur_sel(cform_checkdis_fun::id_layer), 1) << "row 1 to start with";
    combo(d, cform_checkdis_fun::id_layer).setCurrentIndex(2);
    d.set_text(cform_checkdis_fun::id_distance, "0.127");
    d.set_checked(cform_checkdis_fun::id_part_to_part, true);
    click(d, 1);
    EXPECT_EQ(d.result(), ui::id_ok);
    // The results go back as dynamic properties, read by name, with the distance in inches: 0.127
    // / 25.4 = 0.005.
    EXPECT_DOUBLE_EQ(d.property("distance").toDouble(), 0.005);
    EXPECT_EQ(d.property("check_kind").toInt(), 2);
    EXPECT_EQ(d.property("variant").toInt(), 1);
    EXPECT_DOUBLE_EQ(settings.GetDouble("cform_checkdis_fun", "dia_gap", 0), 0.005);
    // The part-to-part box never carries over.
    cform_checkdis_fun again(links(), defaults);
    EXPECT_FALSE(again.checked(cform_checkdis_fun::id_part_to_part));
    EXPECT_EQ(again.text(cform_checkdis_fun::id_distance), "0.1270");
}

// --- Two-layer clearance check ---

TEST_F(CheckDialogs, TwoLayerCheckWithOneVisibleLayerStoresButEndsWithCancel) {
    // Only row 1 is visible, so the first list takes it and nothing is left for the second.
    board({layer("a", 11, 0), layer("b", 11), layer("c", 12, 0)});
    using D = cform_checkdis_fun_all;
    D d(links(), defaults);
    d.show();
    EXPECT_EQ(d.cur_sel(D::id_first), 1);
    EXPECT_EQ(d.cur_sel(D::id_second), -1);
    d.set_text(D::id_distance, "0.254");
    d.set_checked(D::id_second_flag, true);
    boxes.expect(ui::id_ok);
    // Here OK does not keep the dialog open as in the one-layer check: the values are stored, the
    // box is shown and the dialog ends as cancelled without a call to boardcore.
    click(d, 1);
    EXPECT_EQ(d.result(), ui::id_cancel);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes.texts.size(), 1u);
    // 0.254 / 25.4 = 0.01, stored although the check did not run.
    EXPECT_DOUBLE_EQ(settings.GetDouble("cform_checkdis_fun_all", "dia_gap", 0), 0.01);
    // Both boxes on one layer: the same.
    D same(links(), defaults);
    same.show();
    // The first list already stands on row 1, the only visible layer, so both now name the same
    // one.
    combo(same, D::id_second).setCurrentIndex(1);
    boxes.expect(ui::id_ok);
    click(same, 1);
    EXPECT_EQ(same.result(), ui::id_cancel);
    EXPECT_TRUE(sent.empty());
    // Ticked in the first dialog, which ended as cancelled, and still read back here.
    EXPECT_TRUE(same.checked(D::id_second_flag)) << "the flags survive a reopening";
    EXPECT_FALSE(same.checked(D::id_first_flag));
}

TEST_F(CheckDialogs, TwoLayerCheckSendsFourIntsAndTheDistanceInInches) {
    board({layer("PADS", 0, 0), layer("top", 11), layer("mask", 12), layer("bottom", 21)});
    using D = cform_checkdis_fun_all;
    settings.WriteInt("cform_checkdis_fun_all", "cut1", 1);
    // A factor of 1000 shows one inch as 1000.0000, and the 4 typed below is sent as 4 / 1000 =
    // 0.004.
    D d(links(1000.0), defaults);
    d.show();
    EXPECT_EQ(d.text(D::id_distance), "1000.0000");
    EXPECT_EQ(d.cur_sel(D::id_first), 1);
    EXPECT_EQ(d.cur_sel(D::id_second), 2);
    EXPECT_TRUE(d.checked(D::id_first_flag));
    combo(d, D::id_second).setCurrentIndex(3);
    d.set_text(D::id_distance, "4");
    click(d, 1);
    EXPECT_EQ(d.result(), ui::id_ok);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].operation, 201);
    // First layer, second layer, then the two flags. The first flag comes from the stored cut1,
    // the second was never ticked.
    EXPECT_EQ(sent[0].ints, (std::vector<int32_t>{1, 3, 1, 0}));
    EXPECT_EQ(sent[0].doubles, std::vector<double>{0.004});
    // The message buffer must be all zeros when the call is made.
    EXPECT_EQ(sent[0].message_text, std::string(128, '\0'));
    EXPECT_TRUE(sent[0].has_trace);
}

// --- Stencil aperture check ---

TEST_F(CheckDialogs, ApertureCheckFirstUseAndItsRecord) {
    board({layer("paste", 14), layer("hidden", 11, 0), layer("pads", 11)});
    using D = cform_check_pad_stile;
    D d(links(), defaults);
    d.show();
    // The six check boxes have consecutive ids, and all are ticked when nothing is stored.
    for (int id = 1001; id <= 1006; ++id) EXPECT_TRUE(d.checked(id)) << id;
    EXPECT_EQ(d.text(D::id_lower), "60.0");
    EXPECT_EQ(d.text(D::id_upper), "110.0");
    EXPECT_EQ(d.text(D::id_distance), "1.2700");
    EXPECT_EQ(d.cur_sel(D::id_apertures), 0);
    // Row 1 has the copper type too, but it is hidden, so the pads come from row 2.
    EXPECT_EQ(d.cur_sel(D::id_pads), 2);
    d.set_checked(1002, false);
    d.set_checked(1006, false);
    d.set_text(D::id_lower, "120");  // above the upper end: sent as it is
    d.set_text(D::id_upper, "80");
    d.set_text(D::id_distance, "0.254");
    click(d, 1);
    EXPECT_EQ(d.result(), ui::id_ok);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].operation, 202);
    // Both layers, the two find colours, then the six boxes in the order of their ids: 1002 and
    // 1006 were cleared, so places 5 and 9, counted from 0, are zero.
    EXPECT_EQ(sent[0].ints, (std::vector<int32_t>{0, 2, 0x0000FF, 0x00FF00, 1, 0, 1, 1, 1, 0}));
    // Only the distance is converted, 0.254 / 25.4 = 0.01; the two limits go out as typed.
    EXPECT_EQ(sent[0].doubles, (std::vector<double>{0.01, 120.0, 80.0}));
    EXPECT_FALSE(sent[0].has_trace);
    EXPECT_EQ(settings.GetInt("cform_check_pad_stile", "m_chk2", -1), 0);
    EXPECT_DOUBLE_EQ(settings.GetDouble("cform_check_pad_stile", "prc_min", 0), 120.0);

    // The only visible layer the apertures: no pad layer, nothing runs.
    board({layer("paste", 14), layer("pads", 11, 0)});
    D alone(links(), defaults);
    alone.show();
    EXPECT_EQ(alone.cur_sel(D::id_pads), -1);
    EXPECT_FALSE(alone.checked(1002)) << "kept from the last OK";
    boxes.expect(ui::id_ok);
    click(alone, 1);
    EXPECT_EQ(alone.result(), ui::id_cancel);
    // Still the one record of the first dialog, so the refused check sent nothing.
    EXPECT_EQ(sent.size(), 1u);
}

// --- Selection clearance ---

TEST_F(CheckDialogs, SelectionClearanceShowsTheUnitAndAppliesItsMethodAtTheSelectionsCentre) {
    using D = c_safe_check_selected_objs;
    // One stored length in three units: 0.003 inches, times 1000 gives 3, times 25.4 gives 0.0762.
    const std::pair<double, const char*> units[] = {{1.0, "0.0030"}, {1000.0, "3.0000"}, {mm, "0.0762"}};
    for (const auto& [f, shown] : units) EXPECT_EQ(D(links(f), defaults).text(D::id_distance), shown);

    const std::pair<int, int32_t> methods[] = {{D::id_cut, 5107}, {D::id_shield, 5106}};
    for (const auto& [radio, op] : methods) {
        SCOPED_TRACE(op);
        D d(links(), defaults);
        d.show();
        click(d, radio);
        d.set_text(D::id_distance, "0.254");
        click(d, 1);
        EXPECT_EQ(d.result(), ui::id_ok);
        // Element 2 is left out here, since it is only a pointer to the centre point; the point
        // itself is checked further down, while the call lasts.
        const auto args = fake.last_args<X::_EDIT_sellecDO>();
        ASSERT_TRUE(args.has_value());
        EXPECT_EQ(std::get<1>(*args), op);
        EXPECT_DOUBLE_EQ(std::get<3>(*args), 0.01);
        // A new dialog reads the method back from the settings.
        EXPECT_EQ(D(links(), defaults).checked(radio), true) << "the method is kept";
    }
    // The centre point of the selection's box.
    double centre[2] = {0, 0};
    // Kept so that the recording function can be put back for the last part, which counts the
    // calls in the log.
    const auto recording = core._EDIT_sellecDO;
    // The table needs a plain function, so the lambda can capture nothing and has to leave the
    // point in a file-level variable. The dialog has already read the box by then, so writing over
    // its first two numbers does not change the centre.
    core._EDIT_sellecDO = [](void*, int32_t, const double* p, double) {
        std::memcpy(selection_box, p, 2 * sizeof(double));
    };
    D d(links(), defaults);
    click(d, 1);
    std::memcpy(centre, selection_box, sizeof centre);
    EXPECT_EQ(centre[0], 2.0);
    EXPECT_EQ(centre[1], 4.0);

    // The selection emptied meanwhile: stored, not applied.
    fake.clear_log();
    core._EDIT_sellecDO = recording;
    has_selection = false;
    D emptied(links(), defaults);
    emptied.set_text(D::id_distance, "0.508");
    click(emptied, 1);
    // OK still counts as accepted with nothing selected, and 0.508 / 25.4 = 0.02 is stored for the
    // next time.
    EXPECT_EQ(emptied.result(), ui::id_ok);
    EXPECT_EQ(fake.count_calls("_EDIT_sellecDO"), 0);
    EXPECT_DOUBLE_EQ(settings.GetDouble("DOVA_MAIN", "default_area_sel_safe_gap", 0), 0.02);
}

}  // namespace
