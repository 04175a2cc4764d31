// The DXF unit dialog and the layer pad resize dialog: their edit objects
// over a small model of boardcore (a kept drawing that each re-read emits
// again at its scale), and the dialogs offscreen, driven by control id.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "common/layer_para_ex.h"
#include "dialogs/layers/dxf_unit.h"
#include "dialogs/layers/layer_resize.h"
#include "fake_boardcore.h"
#include "fs/fs.h"
#include "recorded_lookup.h"
#include "shell/files/dxf_open.h"
#include "test_support.h"
#include "ui_test_support.h"

namespace {

using unit_dlg = C_Dialog_dxf_set_unit;
using resize_dlg = C_Dialog_zoom_layer;
using dova::test::click;

// --- A board and a kept drawing ---

struct model_layer {
    std::string name;
    // A layer without items needs the empty box as well as a count of 0: lay_rect looks at the box
    // alone, and obj_n at the count alone.
    geo_rect box;  // [inches]; geo_rect_empty when it holds nothing
    int32_t items = 1;
    int32_t visible = 1;
};

// One call of _all_funs_type as all_funs takes it apart. The name is copied, so it can be compared
// after the caller's text is gone.
struct resize_call {
    int32_t type, layer;
    double fx, fy;
    std::string name;
};

// What boardcore keeps and answers. The drawing is emitted at each re-read
// scaled by the scale's magnitude about the origin.
struct board_model {
    // A new board begins with the two pad layers, both empty, so the first layer of a drawing gets
    // index 2. unit_links passes that number as the first new layer.
    std::vector<model_layer> layers{{"PADS", geo_rect_empty, 0}, {"ReadyPads", geo_rect_empty, 0}};
    // Stays as it was read. Each re-read scales it from the start, so the scales of several
    // re-reads do not multiply.
    std::vector<model_layer> drawing;
    std::vector<double> re_loads;
    // At 0 re_load still adds the layers, which is how a read that fails after emitting something
    // is played.
    int32_t re_load_answer = 1;
    int read_ends = 0;
    std::vector<int32_t> removed;
    std::vector<resize_call> resizes;
    // The place next_para has reached between two calls. It returns to 0 only with the answer that
    // ends the list, so a walk given up halfway makes the next one start in the middle.
    std::size_t cursor = 0;

    // The first read: it adds the drawing unscaled and leaves re_loads alone, so that list holds
    // just the re-reads.
    void read() { layers.insert(layers.end(), drawing.begin(), drawing.end()); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const model_layer& l : layers) out.push_back(l.name);
        return out;
    }
};
// The exports are plain functions and cannot reach a fixture, so they go through this pointer,
// which is set while a ScaleDialogs test lives. Assigning board = {} in a test keeps it good,
// because the object stays where it is.
board_model* model = nullptr;

// The exports that look up a layer by index ask this first, so an index off the list has no effect
// instead of reaching outside the vector.
bool valid(int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < model->layers.size(); }

int32_t layer_num(void*) { return static_cast<int32_t>(model->layers.size()); }
// Erasing moves the later layers down by one, so a caller removing several has to go from the last
// to the first or stay at one index. removed keeps the index as it was at the moment of the call.
void remove_layer(void*, int32_t i) {
    if (!valid(i)) return;
    model->removed.push_back(i);
    model->layers.erase(model->layers.begin() + i);
}
// Adds the drawing behind the present layers and removes none, so clearing away the previous read
// is left to the caller. The scale is recorded with its sign, but only its magnitude sizes the
// boxes: 0.5 and -0.5 both turn 4 x 2 into 2 x 1.
int32_t re_load(void*, double scale) {
    model->re_loads.push_back(scale);
    const double s = std::fabs(scale);
    // Taken by value, so the copy is scaled and the kept drawing is not.
    for (model_layer l : model->drawing) {
        // The box of an empty layer is a marker and not a size, so it is not scaled.
        if (l.items > 0) l.box = {l.box.x1 * s, l.box.y1 * s, l.box.x2 * s, l.box.y2 * s};
        model->layers.push_back(l);
    }
    return model->re_load_answer;
}
// The comma counts the call and then answers 1, whatever the count is.
int32_t read_end() { return ++model->read_ends, 1; }
// Takes the two indices in either order and joins the boxes of the visible layers between them.
// Hidden layers add nothing, so a caller that wants to measure one has to show it first. If no
// layer counts, the empty box is returned.
void lay_rect(void*, double* out, int32_t a, int32_t b) {
    // The empty box is inside out, its low sides above its high ones, so the first real box
    // replaces it through min and max, and joining another empty one changes nothing.
    geo_rect r = geo_rect_empty;
    for (int32_t i = std::min(a, b); i <= std::max(a, b); ++i) {
        if (!valid(i) || !model->layers[static_cast<std::size_t>(i)].visible) continue;
        const geo_rect& l = model->layers[static_cast<std::size_t>(i)].box;
        r = {std::min(r.x1, l.x1), std::min(r.y1, l.y1), std::max(r.x2, l.x2), std::max(r.y2, l.y2)};
    }
    out[0] = r.x1, out[1] = r.y1, out[2] = r.x2, out[3] = r.y2;
}
// Walks the layers one call at a time: 1 with the next layer's data, or 0 at the end, where the
// same expression sets the cursor back for the next walk. p->name points into the model's own
// string and holds only until the layers change.
int32_t next_para(void*, layer_para_ex* p) {
    if (model->cursor >= model->layers.size()) return static_cast<int32_t>(model->cursor = 0);
    const model_layer& l = model->layers[model->cursor];
    p->index = static_cast<int32_t>(model->cursor++);
    p->name = l.name.c_str();
    p->visible = l.visible;
    p->item_count = l.items;
    return 1;
}
void set_draw(void*, int32_t i, int32_t on) {
    if (valid(i)) model->layers[static_cast<std::size_t>(i)].visible = on;
}
// An index off the list answers 0, the same as an empty layer.
int32_t obj_n(void*, int32_t i) { return valid(i) ? model->layers[static_cast<std::size_t>(i)].items : 0; }
// texts points at a pointer to the name, hence the double indirection. The factors for x and y are
// the first two doubles, and the layer is the first int.
int32_t all_funs(void*, int32_t type, int32_t* ints, double* doubles, void* texts) {
    const char* name = *static_cast<const char* const*>(texts);
    model->resizes.push_back({type, ints[0], doubles[0], doubles[1], name});
    return 0;
}

// Lays the model's functions over a table of fakes and keeps the board they act on. The resize
// tests build on it through LayerResize.
class ScaleDialogs : public ::testing::Test {
protected:
    ScaleDialogs() {
        model = &board;
        dova::test::fill_boardcore_table(core);
        core._getLayerNum = layer_num;
        core._removeLayer = remove_layer;
        core._dxf_re_load = re_load;
        core._dxf_read_end = read_end;
        core._getPCBLayRect = lay_rect;
        core._getLayerParaEx = next_para;
        core._setLayerDraw = set_draw;
        core._getLayerObjN = obj_n;
        core._all_funs_type = all_funs;
    }
    // The body of a destructor runs before the members go, so the pointer is cleared while board
    // still exists.
    ~ScaleDialogs() override { model = nullptr; }

    // A drawing of one layer, w × h inches from the origin, read onto the board.
    void read_drawing(double w, double h) {
        // items and visible keep their default of 1, so the layer counts as filled and is
        // measured.
        board.drawing = {{"OUTLINE", {0, 0, w, h}}};
        board.read();
    }
    // The unit dialog's links after a read onto the pad layers, in mm.
    dxf_unit_links unit_links(bool just_read = true) {
        dxf_unit_links l;
        l.core = &core;
        l.first_new_layer = 2;
        l.just_read = just_read;
        l.unit_factor = 25.4;
        l.layers_read_again = [this](int32_t first) {
            // The edit calls this after a re-read. Tidying here drops the empty layers as a first
            // read does, and the logged index lets a test count the refreshes.
            TidyDxfLayers(core, nullptr, first);
            refreshed_from.push_back(first);
        };
        return l;
    }

    board_model board;
    BoardcoreExportTable core;
    std::vector<int32_t> refreshed_from;
    // Answers message boxes from a script and keeps their texts. use_boxes is built from it and so
    // has to stay declared after it.
    dova::test::scripted_box boxes;
    ui::scoped_message_box use_boxes{boxes};
};

// --- The DXF unit dialog's rules ---

TEST_F(ScaleDialogs, TheFirstShowReadsAMetreSizedDrawingAgainAtMillimetres) {
    struct row {
        const char* name;
        double w, h;  // as read [inches]
        const char* first;
        std::vector<double> re_loads;
        const char* after;
    };
    // 120 x 80 in is 3048 x 2032 mm, both sides over a metre, so the drawing is read again at 1 /
    // 25.4 and comes to 120 x 80 mm. In the last row 1100 mm is over a metre but 900 mm is not,
    // and one long side is not enough.
    const row rows[] = {
        {"120 x 80 inch: millimetres read as inches", 120, 80, "3048.000 , 2032.000 mm", {1 / 25.4},
         "120.000 , 80.000 mm"},
        {"30 x 20 inch: left as read", 30, 20, "762.000 , 508.000 mm", {}, "762.000 , 508.000 mm"},
        {"1100 x 900 mm: one side under a metre", 1100 / 25.4, 900 / 25.4, "1100.000 , 900.000 mm", {},
         "1100.000 , 900.000 mm"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board = {};
        read_drawing(r.w, r.h);
        dxf_unit_edit edit(unit_links());
        // The size is read before first_show to prove that building the edit does not rescale
        // anything by itself.
        EXPECT_EQ(edit.size_text(), r.first);
        edit.first_show();
        EXPECT_EQ(board.re_loads, r.re_loads);
        EXPECT_EQ(edit.size_text(), r.after);
        EXPECT_EQ(board.names(), (std::vector<std::string>{"PADS", "ReadyPads", "OUTLINE"}));
        // The check runs at the first show only.
        EXPECT_EQ(edit.first_show(), std::nullopt);
        EXPECT_EQ(board.re_loads.size(), r.re_loads.size());
    }
    // Not after a read: no check.
    board = {};
    // The size that set off the re-read in the first row, so an empty list here proves that
    // just_read decides.
    read_drawing(120, 80);
    dxf_unit_edit later(unit_links(false));
    EXPECT_EQ(later.first_show(), std::nullopt);
    EXPECT_TRUE(board.re_loads.empty());
}

TEST_F(ScaleDialogs, TheSizeTextFollowsTheDisplayUnitAndShowsZerosForNothingRead) {
    // The unit sets the number of decimals, 2 for mil, 3 for mm and 5 for inch: 3 in reads 3000.00
    // mil or 76.200 mm.
    EXPECT_EQ(DxfSizeText(3.0, 2.0, 1000.0), "3000.00 , 2000.00 mil");
    EXPECT_EQ(DxfSizeText(3.0, 2.0, 25.4), "76.200 , 50.800 mm");
    EXPECT_EQ(DxfSizeText(3.0, 2.0, 1.0), "3.00000 , 2.00000 inch");
    // Nothing read: no layer past the first new index, or only empty ones
    // (boardcore's ±1e200 box); the layers before the read are not measured.
    board.layers.push_back({"top", {0, 0, 5, 5}});
    dxf_unit_links l = unit_links();
    // The 5 x 5 layer has index 2, so nothing lies at 3 or beyond and its size must not show.
    l.first_new_layer = 3;
    EXPECT_EQ(dxf_unit_edit(l).size_text(), "0.000 , 0.000 mm");
    // Now there is a layer at index 3, but it holds nothing. The text must stay at zeros and not
    // show the width of the empty box.
    board.layers.push_back({"empty", geo_rect_empty, 0});
    EXPECT_EQ(dxf_unit_edit(l).size_text(), "0.000 , 0.000 mm");
}

TEST_F(ScaleDialogs, AReReadDividesByTheFactorAndCarriesTheTextsFlagAsTheSign) {
    struct row {
        const char16_t* factor;
        bool texts;
        double scale;
    };
    // The scale sent is 1 / factor, so 2 gives 0.5 and 0.001 gives 1000, and importing the texts
    // turns the sign. Spaces round the number are allowed.
    for (const row& r : {row{u"2", false, 0.5}, row{u"2", true, -0.5}, row{u" 25.4 ", false, 1 / 25.4},
                         row{u"0.001", false, 1000.0}}) {
        SCOPED_TRACE(QString::fromStdU16String(r.factor).toStdString());
        board = {};
        read_drawing(4, 2);
        dxf_unit_edit edit(unit_links(false));
        edit.factor_text = r.factor;
        edit.import_texts = r.texts;
        EXPECT_EQ(edit.reread(), dxf_reread_result::done);
        ASSERT_EQ(board.re_loads.size(), 1u);
        EXPECT_DOUBLE_EQ(board.re_loads[0], r.scale);
        // re_load only adds layers, so a single OUTLINE shows that the edit took the earlier one
        // away.
        EXPECT_EQ(board.names(), (std::vector<std::string>{"PADS", "ReadyPads", "OUTLINE"}));
        EXPECT_EQ(refreshed_from, std::vector<int32_t>{2});
        refreshed_from.clear();
    }
}

TEST_F(ScaleDialogs, ARefusedFactorLeavesTheDrawingsLayersAsTheyAre) {
    // The limit must be passed and not just met, so 0.00001 is refused along with 0. A negative
    // factor would be mixed up with the sign that carries the texts flag, 1e999 is too large for a
    // double, and 2mm has text after its number.
    for (const char16_t* typed : {u"0", u"abc", u"1e999", u"", u"-2", u"0.00001", u"2mm", u"nan"}) {
        SCOPED_TRACE(QString::fromStdU16String(typed).toStdString());
        board = {};
        read_drawing(4, 2);
        dxf_unit_edit edit(unit_links(false));
        edit.factor_text = typed;
        EXPECT_EQ(edit.reread(), dxf_reread_result::bad_factor);
        // The factor is checked before a layer is removed. In the other order a mistyped number
        // would cost the board its drawing.
        EXPECT_TRUE(board.removed.empty());
        EXPECT_TRUE(board.re_loads.empty());
        EXPECT_TRUE(refreshed_from.empty());
        EXPECT_EQ(board.names(), (std::vector<std::string>{"PADS", "ReadyPads", "OUTLINE"}));
    }
}

TEST_F(ScaleDialogs, SeveralReReadsKeepOnlyTheLastReadsLayersAndThePadLayersStay) {
    // A drawing with an empty layer, as some files have: a read drops it,
    // and so does every re-read.
    board.layers.clear();  // an empty board: the read brings the pad layers
    board.drawing = {{"PADS", geo_rect_empty, 0},
                     {"ReadyPads", geo_rect_empty, 0},
                     {"FAB", {0, 0, 8, 4}, 12},
                     {"ORIGIN", geo_rect_empty, 0},
                     {"DIMS", {1, 1, 2, 2}, 3}};
    board.read();
    // Tidying from index 0 also passes the pad layers, which are as empty as ORIGIN. Only ORIGIN
    // goes.
    TidyDxfLayers(core, nullptr, 0);
    const std::vector<std::string> read = {"PADS", "ReadyPads", "FAB", "DIMS"};
    ASSERT_EQ(board.names(), read);
    // The re-reads emit the drawing's layers without the pad layers.
    board.drawing.erase(board.drawing.begin(), board.drawing.begin() + 2);
    // The re-read makes this layer anew from the drawing, so it comes back visible. Left hidden,
    // it would be missing from the measured size.
    board.layers[2].visible = 0;  // hidden by the user meanwhile
    {
        dxf_unit_links l = unit_links(false);
        // The read began on an empty board, so the pad layers lie within the range of new layers.
        // The re-reads do not bring them again, so the edit must keep them when it clears that
        // range.
        l.first_new_layer = 0;
        dxf_unit_edit edit(l);
        for (const char16_t* f : {u"2", u"1000", u"25.4"}) {
            edit.factor_text = f;
            EXPECT_EQ(edit.reread(), dxf_reread_result::done);
            EXPECT_EQ(board.names(), read);
        }
        for (const model_layer& l : board.layers) EXPECT_EQ(l.visible, 1) << l.name;
        // Only the last factor counts: 8 / 25.4 comes straight from the drawing, not divided by 2
        // and 1000 as well.
        EXPECT_DOUBLE_EQ(board.layers[2].box.x2, 8 / 25.4);
        // DIMS lies inside FAB, so the joined box is FAB's: 8 / 25.4 in is shown as 8 mm.
        EXPECT_EQ(edit.size_text(), "8.000 , 4.000 mm");
        EXPECT_EQ(refreshed_from, (std::vector<int32_t>{0, 0, 0}));
        // Ended by hand here, and the edit is destroyed at the end of the block. That must not end
        // the import a second time.
        edit.end();
        EXPECT_EQ(board.read_ends, 1);
    }
    EXPECT_EQ(board.read_ends, 1) << "ended once";
}

TEST_F(ScaleDialogs, AReReadBoardcoreRefusesKeepsWhatWasEmitted) {
    read_drawing(4, 2);
    board.re_load_answer = 0;
    dxf_unit_edit edit(unit_links(false));
    edit.factor_text = u"2";
    EXPECT_EQ(edit.reread(), dxf_reread_result::read_failed);
    // The old OUTLINE is gone and the one here was added before boardcore answered 0. The refresh
    // runs all the same, so the new layer is tidied like any other.
    EXPECT_EQ(board.names(), (std::vector<std::string>{"PADS", "ReadyPads", "OUTLINE"}));
    EXPECT_EQ(refreshed_from, std::vector<int32_t>{2});
}

// --- The DXF unit dialog ---

TEST_F(ScaleDialogs, EveryWayOutOfTheUnitDialogEndsTheImportOnce) {
    const std::vector<std::pair<const char*, std::function<void(unit_dlg&)>>> ways = {
        {"OK", [](unit_dlg& d) { click(d, 1); }},
        {"Cancel", [](unit_dlg& d) { click(d, 2); }},
        {"Esc", [](unit_dlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](unit_dlg& d) { d.close(); }},
        {"Enter in the factor", [](unit_dlg& d) { QTest::keyClick(d.item(unit_dlg::id_factor), Qt::Key_Return); }},
        {"destruction", [](unit_dlg&) {}},
    };
    dova::test::recorded_lookup texts;
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        board = {};
        read_drawing(4, 2);
        {
            unit_dlg d(unit_links(false), texts.fn());
            d.show();
            way(d);
            // The dialog still exists here, so the destruction row has ended nothing yet, while
            // the other ways have. After the block the count must be 1 for each, which shows that
            // the destructor ends the import only if nothing did before. The name is a const
            // char*, so one side is made a std::string to compare the text and not the addresses.
            EXPECT_EQ(board.read_ends, name == std::string("destruction") ? 0 : 1);
            if (name != std::string("destruction")) {
                EXPECT_FALSE(d.isVisible());
            }
        }
        EXPECT_EQ(board.read_ends, 1);
        EXPECT_EQ(board.names(), (std::vector<std::string>{"PADS", "ReadyPads", "OUTLINE"})) << "the layers stay";
    }
}

TEST_F(ScaleDialogs, TheUnitDialogShowsTheSizeReReadsAndNamesARefusedField) {
    // Both sides are over a metre, so that showing the dialog sets off the re-read.
    read_drawing(120, 80);
    dova::test::recorded_lookup texts;
    unit_dlg d(unit_links(), texts.fn());
    EXPECT_EQ(texts.keys(u"C_Dialog_dxf_set_unit"), dova::test::template_keys(6, 1));
    EXPECT_EQ(d.windowTitle(), "dxf unit");
    EXPECT_EQ(d.text(unit_dlg::id_factor), "1.00");
    d.show();
    // The first show read it again at 25.4.
    EXPECT_EQ(d.text(unit_dlg::id_factor), "25.4");
    EXPECT_EQ(d.text(unit_dlg::id_size), "120.000 , 80.000 mm");

    d.set_text(unit_dlg::id_factor, "2");
    click(d, unit_dlg::id_import_texts);
    click(d, unit_dlg::id_reimport);
    // The first scale comes from the show, the second from the button: factor 2 with the texts on
    // gives -1 / 2.
    EXPECT_EQ(board.re_loads, (std::vector<double>{1 / 25.4, -0.5}));
    // 120 in / 2 = 60 in, which is 1524 mm. The factor works on the drawing as first read and not
    // on the size shown before.
    EXPECT_EQ(d.text(unit_dlg::id_size), "1524.000 , 1016.000 mm");

    // The answer is queued before the click, because the box opens and is answered inside it.
    boxes.expect(ui::id_ok);
    d.set_text(unit_dlg::id_factor, "abc");
    click(d, unit_dlg::id_reimport);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{"Unit: must be a number above 0.00001"}));
    EXPECT_EQ(board.re_loads.size(), 2u);
    EXPECT_TRUE(d.isVisible());

    board.re_load_answer = 0;
    boxes.expect(ui::id_ok);
    d.set_text(unit_dlg::id_factor, "1");
    click(d, unit_dlg::id_reimport);
    EXPECT_EQ(boxes.texts.back(), "Open file(dxf) error.");
    // A failed re-read leaves the dialog open and the import running, so another factor can be
    // tried. Only the OK below ends it.
    EXPECT_EQ(board.read_ends, 0);
    click(d, 1);
    EXPECT_EQ(board.read_ends, 1);
}

// --- The layer pad resize dialog's rules ---

struct settings_file {
    settings_file() {
        std::ofstream(path(), std::ios::binary) << "\n";
        // Holds back whatever Load prints, so it does not mix with the test's output. The capture
        // has to be released right after, as gtest allows only one for standard output at a time.
        testing::internal::CaptureStdout();
        ini.Load(path());
        testing::internal::GetCapturedStdout();
    }
    std::filesystem::path path() const { return folder.path() / "env_dova.ini"; }
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni ini;
};

class LayerResize : public ScaleDialogs {
protected:
    LayerResize() {
        // Behind the two pad layers these get the indices 2, 3 and 4. The second is 0.0005 in wide
        // and 2 in high, so its x side alone is too small to stretch.
        board.layers.push_back({"top", {0, 0, 10, 5}});
        board.layers.push_back({"sliver", {1, 1, 1.0005, 3}});
        board.layers.push_back({"hidden", {0, 0, 1, 1}, 1, 0});
    }
    layer_resize_links links(double unit_factor = 1.0) {
        layer_resize_links l;
        l.core = &core;
        l.settings = &settings.ini;
        l.unit_factor = unit_factor;
        l.selected_row = 2;
        // Stands for the step that records the new layer in the history, so a refusal must leave
        // the count at 0.
        l.layer_added = [this] { ++added; };
        return l;
    }
    settings_file settings;
    int added = 0;
};

TEST_F(LayerResize, FactorsAndStretchesBecomeTheFactorsSentOrAreRefused) {
    struct row {
        const char* name;
        int layer;
        bool stretch;
        const char16_t *x, *y;
        resize_problem problem;
        resize_field field;
        double fx, fy;  // sent when no problem
    };
    using P = resize_problem;
    using F = resize_field;
    // A stretch becomes the factor (side + stretch) / side: on 10 x 5 a stretch of 1 and 0 gives
    // 11 / 10 = 1.1 and 5 / 5 = 1, and -10 gives 0, which is refused. Plain factors go out as
    // typed, negative ones too. When both fields are bad the outcome names x.
    const row rows[] = {
        {"factors 1.1 and 1.1", 2, false, u"1.1", u"1.1", P::none, F::none, 1.1, 1.1},
        {"negative factors mirror", 2, false, u"-1", u"1", P::none, F::none, -1, 1},
        {"stretch 1 and 0 on 10 x 5", 2, true, u"1", u"0", P::none, F::none, 1.1, 1.0},
        {"stretch -10 flattens x to nothing", 2, true, u"-10", u"0", P::factor_near_zero, F::x, 0, 0},
        {"stretch on a 0.0005-wide layer", 3, true, u"1", u"1", P::layer_too_small, F::x, 0, 0},
        {"stretch on an empty pad layer", 0, true, u"1", u"1", P::layer_too_small, F::x, 0, 0},
        {"factors 0 and 0", 2, false, u"0", u"0", P::factor_near_zero, F::x, 0, 0},
        {"x 0 with y 2", 2, false, u"0", u"2", P::factor_near_zero, F::x, 0, 0},
        {"x 2 with y 0.00001", 2, false, u"2", u"0.00001", P::factor_near_zero, F::y, 0, 0},
        {"x not a number", 2, false, u"abc", u"1", P::not_a_number, F::x, 0, 0},
        {"y not finite", 2, false, u"1", u"1e999", P::not_a_number, F::y, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        board.resizes.clear();
        added = 0;
        layer_resize_edit edit(links());
        edit.layer = r.layer;
        edit.stretch = r.stretch;
        edit.x_text = r.x;
        edit.y_text = r.y;
        const resize_outcome out = edit.apply();
        EXPECT_EQ(out.problem, r.problem);
        EXPECT_EQ(out.field, r.field);
        EXPECT_EQ(out.sent, r.problem == P::none);
        if (r.problem != P::none) {
            EXPECT_TRUE(board.resizes.empty());
            EXPECT_EQ(added, 0) << "the history is left alone";
            continue;
        }
        ASSERT_EQ(board.resizes.size(), 1u);
        const resize_call& c = board.resizes[0];
        EXPECT_EQ(c.type, 105);
        EXPECT_EQ(c.layer, r.layer);
        // Compared with a tolerance, because a stretch reaches its factor through a sum and a
        // division that may round.
        EXPECT_NEAR(c.fx, r.fx, 1e-12);
        EXPECT_NEAR(c.fy, r.fy, 1e-12);
        EXPECT_EQ(c.name, "Layer_4");
        EXPECT_EQ(added, 1);
    }
}

TEST_F(LayerResize, TheLayersNameAndNumbersComeFromTheBoardAndTheSettings) {
    {
        layer_resize_edit edit(links(25.4));
        const std::vector<std::u16string> names = {u"PADS", u"ReadyPads", u"top", u"sliver", u"hidden"};
        EXPECT_EQ(edit.layer_names(), names);
        EXPECT_EQ(edit.result_name, u"Layer_4");
        EXPECT_EQ(edit.layer, 2);
        EXPECT_FALSE(edit.stretch);
        EXPECT_EQ(edit.x_text, u"0.0010");
        EXPECT_EQ(edit.y_text, u"0.0010");
        // Kept as typed, refused or not: the mode and each number that reads.
        edit.stretch = true;
        edit.x_text = u"2.5";
        edit.y_text = u"abc";
        // The refusal concerns y alone, yet the mode and x are stored by the same call.
        EXPECT_EQ(edit.apply().problem, resize_problem::not_a_number);
        EXPECT_EQ(settings.ini.Lookup("C_Dialog_zoom_layer", "ztype"), "1");
        EXPECT_EQ(settings.ini.Lookup("C_Dialog_zoom_layer", "dx"), "2.5");
        edit.y_text = u"-0.12345";
        edit.apply();
        // Stored with all five decimals, though the field shows only four in millimetres.
        EXPECT_EQ(settings.ini.Lookup("C_Dialog_zoom_layer", "dy"), "-0.12345");
    }
    // The next dialog shows them in its unit's format; a selection past the
    // layers falls back to the first.
    struct unit_row {
        double factor;
        const char16_t *x, *y;
    };
    // The stored numbers are only formatted for the unit and not converted: 2.5 stays 2.5 in each
    // of them, with 2, 4 or 5 decimals. The full value stays in the settings, so rounding in one
    // unit does not carry over to the next.
    for (const unit_row& u : {unit_row{1000, u"2.50", u"-0.12"}, unit_row{25.4, u"2.5000", u"-0.1235"},
                              unit_row{1, u"2.50000", u"-0.12345"}}) {
        layer_resize_links l = links(u.factor);
        l.selected_row = 9;
        layer_resize_edit edit(l);
        EXPECT_TRUE(edit.stretch);
        EXPECT_EQ(edit.x_text, u.x);
        EXPECT_EQ(edit.y_text, u.y);
        EXPECT_EQ(edit.layer, 0);
    }
    // An empty name is refused; a board without layers sends nothing.
    layer_resize_edit named(links());
    named.result_name.clear();
    EXPECT_EQ(named.apply().field, resize_field::name);
    board.layers.clear();
    board.resizes.clear();
    layer_resize_edit none(links());
    EXPECT_EQ(none.layer, -1);
    EXPECT_TRUE(none.result_name.empty());
    none.result_name = u"x";
    // Both numbers and the name are good, so only the lack of a layer can keep the call from going
    // out.
    none.x_text = none.y_text = u"2";
    const resize_outcome out = none.apply();
    EXPECT_FALSE(out.sent);
    // No problem is reported although nothing was sent, so a caller has to look at sent as well to
    // know whether a layer was made.
    EXPECT_EQ(out.problem, resize_problem::none);
    EXPECT_TRUE(board.resizes.empty());
}

// --- The layer pad resize dialog ---

TEST_F(LayerResize, TheDialogBindsTheEditAndStaysOpenOverARefusal) {
    dova::test::recorded_lookup texts;
    resize_dlg d(links(25.4), texts.fn());
    EXPECT_EQ(texts.keys(u"C_Dialog_zoom_layer"), dova::test::template_keys(7, 2));
    auto* layers = qobject_cast<QComboBox*>(d.item(resize_dlg::id_layer));
    ASSERT_EQ(layers->count(), 5);
    EXPECT_EQ(layers->currentText(), "top");
    EXPECT_EQ(d.text(resize_dlg::id_name), "Layer_4");
    EXPECT_TRUE(d.checked(resize_dlg::id_by_factors));
    d.show();

    boxes.expect(ui::id_ok);
    // Only y is made bad. The starting x of 0.0010 is small but still accepted, so the message
    // names Y.
    d.set_text(resize_dlg::id_y, "0");
    click(d, 1);
    EXPECT_EQ(boxes.texts, (std::vector<QString>{"Y: gives a scale too near zero"}));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(board.resizes.empty());

    click(d, resize_dlg::id_by_distances);
    d.set_text(resize_dlg::id_x, "25.4");
    d.set_text(resize_dlg::id_y, "0");
    d.set_text(resize_dlg::id_name, QString::fromUtf8("放大"));
    // Enter in a text field works as OK does, and this time the dialog closes, since nothing is
    // refused.
    QTest::keyClick(d.item(resize_dlg::id_name), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), ui::id_ok);
    ASSERT_EQ(board.resizes.size(), 1u);
    EXPECT_NEAR(board.resizes[0].fx, 1.1, 1e-12);  // 254 mm wide, 25.4 mm more
    EXPECT_NEAR(board.resizes[0].fy, 1.0, 1e-12);
    // Each of the two characters takes two bytes in this code page and three in UTF-8, so these
    // four bytes show that the name was converted on its way to boardcore.
    EXPECT_EQ(board.resizes[0].name, "\xb7\xc5\xb4\xf3") << "code page 936";
    EXPECT_EQ(added, 1);
}

}  // namespace
