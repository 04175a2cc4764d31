// boardcore's flat exports of the work object and its layers, built into
// this program so that the cases can look at the process-wide settings they
// change. Bad handles and indices give the neutral results.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/exports/work_exports.h"
#include "document/work/settings.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::scoped_setting;

namespace {

// A document of the host's factory, destroyed with _destroyObj.
struct host_work {
    // The factory also writes process-wide settings: the worker count becomes 2 and the mode
    // becomes main. A case that needs another mode must therefore set it after making this object.
    host_work() {
        int32_t out = -1;
        handle = _ssgetWorkO2(64, 48, &out, nullptr, 2);
        EXPECT_EQ(out, 0);
    }
    // Cases that declare their scoped_setting after this object have the setting put back before
    // the document is destroyed, as locals end in reverse order.
    ~host_work() { _destroyObj(handle); }
    pcb_work& operator*() const { return *static_cast<pcb_work*>(handle); }
    pcb_work* operator->() const { return static_cast<pcb_work*>(handle); }
    void* handle = nullptr;
};

// The names in list order, so one comparison checks which layers are there and where they stand.
std::vector<std::string> names_of(void* work) {
    std::vector<std::string> out;
    for (const layer_ptr& l : static_cast<pcb_work*>(work)->layers) out.push_back(l->name);
    return out;
}

TEST(WorkExports, FactoriesSetTheirSettings) {
    // The starting values, 9 workers and the placement-export mode, differ from what the factory
    // should store, so the checks below can't pass by chance.
    scoped_setting workers(worker_count, 9);
    scoped_setting mode(app_mode, app_mode_placement_export);
    dova::env_color_table host{};
    int32_t out = -1;
    void* w = _ssgetWorkO2(64, 48, &out, &host, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(worker_count.load(), 3);
    EXPECT_EQ(app_mode.load(), app_mode_main);
    // The settings keep the address of the local table, not a copy. That is why the pointer is set
    // to null before this case ends.
    EXPECT_EQ(host_settings.load(), &host);
    EXPECT_EQ(static_cast<pcb_work*>(w)->draw_obj, shared_draw_object());
    EXPECT_NE(shared_draw_object(), nullptr);
    _destroyObj(w);
    host_settings = nullptr;

    // _ssgetWorkOexx changes no setting; _ssgetWorkO sets the two host
    // callbacks to the no-op and no other.
    void* x = _ssgetWorkOexx(10, 10);
    ASSERT_NE(x, nullptr);
    // Still 3 from the first factory: this one takes no worker count and must leave the setting
    // alone.
    EXPECT_EQ(worker_count.load(), 3);
    _destroyObj(x);
    scoped_setting<host_progress_fn> progress(progress_callback, nullptr);
    // Negative widths give no document, and the refusal comes before the callbacks are set; the
    // null put in above must still be there.
    EXPECT_EQ(_ssgetWorkO(-1, 10, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(_ssgetWorkO(-2, 10, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(progress_callback.load(), nullptr) << "no document asked: nothing changed";
    void* y = _ssgetWorkO(10, 10, nullptr, nullptr, nullptr);
    ASSERT_NE(y, nullptr);
    const host_progress_fn p = progress_callback.load();
    ASSERT_NE(p, nullptr) << "the no-op, never a null call";
    EXPECT_EQ(p(50), 0);
    ASSERT_NE(host_status_callback.load(), nullptr);
    // Calling through the pointer shows that the status callback can be used although the host
    // passed none.
    host_status_callback.load()("stage");
    _destroyObj(y);
    _destroyObj(nullptr);
}

TEST(WorkExportsDeathTest, PlacementExportModeEndsTheProcessInsteadOfMakingADocument) {
    // The threadsafe style starts the test program anew for the child instead of running on in a
    // forked copy, so threads of this process can't disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Type 31 switches the mode inside the child, so the parent keeps its own. The exit code tells
    // the two outcomes apart: 0 when the factory ends the process, 3 when it returns and the next
    // statement is reached.
    EXPECT_EXIT(
        {
            _getVersio(31, 0, 0.0, nullptr);
            _ssgetWorkO(10, 10, nullptr, nullptr, nullptr);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(WorkExports, VersionTypes) {
    // These settings are plain strings, saved here and written back by hand at the end, since
    // later cases expect the default layer names.
    const std::string folder = program_dir, pads = pads_layer_name, ready = ready_pads_layer_name;
    scoped_setting mode(app_mode, app_mode_main);
    std::string given = "/opt/dova";
    EXPECT_EQ(_getVersio(0, 0, 0.0, given.c_str()), 0);
    given = "changed";
    EXPECT_EQ(program_dir, "/opt/dova") << "a copy: the host's buffer may go";
    EXPECT_EQ(_getVersio(21, 0, 0.0, "Pads2"), 0);
    EXPECT_EQ(_getVersio(22, 0, 0.0, "Ready2"), 0);
    EXPECT_EQ(pads_layer_name, "Pads2");
    EXPECT_EQ(ready_pads_layer_name, "Ready2");
    // The longest name taken has pad_layer_name_max characters: one more is refused and leaves the
    // earlier name, exactly that many is stored.
    const std::string too_long(pad_layer_name_max + 1, 'x');
    _getVersio(21, 0, 0.0, too_long.c_str());
    EXPECT_EQ(pads_layer_name, "Pads2") << "a name past its buffer is refused";
    _getVersio(21, 0, 0.0, std::string(pad_layer_name_max, 'y').c_str());
    EXPECT_EQ(pads_layer_name.size(), pad_layer_name_max);
    // Neighbours of the handled types 1, 21, 22 and 31 among them: an unhandled type answers 0 and
    // leaves folder and mode alone, even with text attached.
    for (const int32_t other : {2, 3, 20, 23, 30, 32, -1}) {
        EXPECT_EQ(_getVersio(other, 0, 0.0, "zzz"), 0) << other;
        EXPECT_EQ(program_dir, "/opt/dova") << other;
        EXPECT_EQ(app_mode.load(), app_mode_main) << other;
    }
    // The plus sign turns the lambda into a plain function pointer, which can be passed as an
    // untyped pointer and compared afterwards.
    auto outliner = +[](double, const char* const*, int32_t) -> const geo_point* { return nullptr; };
    _getVersio(1, 0, 0.0, reinterpret_cast<const void*>(outliner));
    EXPECT_EQ(text_outline_callback.load(), outliner);
    // Cleared so that no later case calls this lambda for text outlines.
    text_outline_callback = nullptr;
    _getVersio(31, 0, 0.0, nullptr);
    EXPECT_EQ(app_mode.load(), app_mode_placement_export);

    testing::internal::CaptureStdout();
    // Both calls print the folder in force when they finish: type 1 leaves /opt/dova standing,
    // while type 0 stores /here first and then prints it.
    _getVersifuns(1, 0, 0.0, "/elsewhere");
    _getVersifuns(0, 0, 0.0, "/here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  path:  /opt/dova\r\n  path:  /here\r\n");
    EXPECT_EQ(_get_gbr_bmp("/there"), 0);
    EXPECT_EQ(program_dir, "/there");
    program_dir = folder;
    pads_layer_name = pads;
    ready_pads_layer_name = ready;
}

TEST(WorkExports, ModifiedFlagAndPaths) {
    host_work w;
    // Type 3 reads the flag, 2 sets it and 1 clears it. Setting answers 0 here, so a following
    // read is needed to see that the flag is up.
    EXPECT_EQ(_pcb_modify(w.handle, 3), 0);
    EXPECT_EQ(_pcb_modify(w.handle, 2), 0);
    EXPECT_EQ(_pcb_modify(w.handle, 3), 1);
    EXPECT_EQ(_pcb_modify(w.handle, 0), 1) << "other types return the flag unchanged";
    EXPECT_EQ(_pcb_modify(w.handle, 1), 0);
    EXPECT_EQ(_pcb_modify(w.handle, 7), 0);

    // The low byte of the type picks the path: 0x100 means the same as 0, and 0x201 below the same
    // as 1. The result points at the stored text.
    const void* stored = _set_path(w.handle, 0x100, "/second");  // low byte 0
    EXPECT_STREQ(static_cast<const char*>(stored), "/second");
    _set_path(w.handle, 1, "/last");
    EXPECT_STREQ(_get_path(w.handle, 0x201), "/last");
    EXPECT_STREQ(_get_path(w.handle, 0), "/second");
    EXPECT_EQ(_clear(w.handle), 0);
    EXPECT_STREQ(_get_path(w.handle, 1), "/last") << "emptying keeps the paths";
}

TEST(WorkExports, LayerRowsOfTheList) {
    scoped_setting mode(app_mode, app_mode_main);
    host_work w;
    EXPECT_EQ(_addLayer(w.handle, "top", 11), 2);
    EXPECT_EQ(_addLayer(w.handle, "drill", 50), 3);
    EXPECT_EQ(_getLayerNum(w.handle), 4);
    w->layers[2]->first_sublayer().add_line(0, 1, {0, 0}, {1, 1});
    w->layers[2]->first_sublayer().add_line(0, 1, {0, 0}, {2, 1});
    // The selection holds plain pointers to items that the sub-layer owns, so an item has to be in
    // the sub-layer before it can be selected.
    w->layers[2]->sublayers[0]->selected.push_back(w->layers[2]->sublayers[0]->items[1].get());
    int32_t selected = -1;
    EXPECT_EQ(_getLayerObjNum(w.handle, 2, &selected), 2);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(_getLayerObjN(w.handle, 2), 2);
    // One below the first index, one past the last of the four layers, and a very large one. The
    // calls without a result must change nothing; the layer count after the loop shows that no
    // removal took place.
    for (const int32_t bad : {-1, 4, 1 << 30}) {
        // Reset in each round, so the 0 expected below must have been written by the call.
        selected = -1;
        EXPECT_EQ(_getLayerObjNum(w.handle, bad, &selected), 0) << bad;
        EXPECT_EQ(selected, 0) << bad;
        EXPECT_EQ(_getLayerObjN(w.handle, bad), 0) << bad;
        EXPECT_FALSE(_getLayerDraw(w.handle, bad)) << bad;
        _setLayerDraw(w.handle, bad, 0);
        _setLayerEdit(w.handle, bad, 0);
        _setLayerPara(w.handle, bad, 1, 2, 3, 4);
        _removeLayer(w.handle, bad);
    }
    EXPECT_EQ(_getLayerObjNum(w.handle, 2, nullptr), 2);
    EXPECT_EQ(_getLayerNum(w.handle), 4);

    // The flag is taken as a single byte: 0x100 switches drawing off, while 0x101 switches it on.
    _setLayerDraw(w.handle, 2, 0x100);  // low byte 0
    EXPECT_FALSE(_getLayerDraw(w.handle, 2));
    _setLayerDraw(w.handle, 2, 0x101);
    EXPECT_TRUE(_getLayerDraw(w.handle, 2));
    _setLayerEdit(w.handle, 2, 0x200);
    EXPECT_EQ(w->layers[2]->editable, 0);
    _setLayerPara(w.handle, 3, 0x11, 0x22, 40, 7);
    EXPECT_EQ(w->layers[3]->colour, 0x11u);
    EXPECT_EQ(w->layers[3]->colour2, 0x22u);
    EXPECT_EQ(w->layers[3]->kind, 40u);
    EXPECT_EQ(w->layers[3]->sub_kind, 7u);

    // _setCurLayer keeps what it gets; the list survives whatever follows.
    _setCurLayer(w.handle, 99);
    // The index is stored unchecked and tested on use: current_layer() answers null for 99.
    EXPECT_EQ(w->cur_layer, 99);
    EXPECT_EQ(w->current_layer(), nullptr);

    // An order must name the numbers 1 to 4 once each. The rows break this with a repeated 2, with
    // a 0 and with a 5; a refused order leaves the list untouched.
    const int32_t bad_orders[][4] = {{2, 2, 1, 3}, {1, 2, 0, 3}, {1, 2, 3, 5}};
    for (const auto& order : bad_orders) {
        _reOrderLayers(w.handle, order);
        EXPECT_EQ(names_of(w.handle), (std::vector<std::string>{"PADS", "ReadyPads", "top", "drill"}));
    }
    // Entries are old positions counted from 1, listed in the new order: 4 brings drill to the
    // front, 3 puts top second, then PADS and ReadyPads follow.
    const int32_t order[] = {4, 3, 1, 2};
    _reOrderLayers(w.handle, order);
    EXPECT_EQ(names_of(w.handle), (std::vector<std::string>{"drill", "top", "PADS", "ReadyPads"}));
    _reOrderLayers(w.handle, nullptr);

    // Cleared first, because the layer calls above may have set the flag already.
    w->modified = 0;
    _removeLayer(w.handle, 0);
    EXPECT_EQ(names_of(w.handle), (std::vector<std::string>{"top", "PADS", "ReadyPads"}));
    EXPECT_EQ(w->modified, 1);
    EXPECT_EQ(_clear(w.handle), 0);
    // Emptying takes out PADS and ReadyPads too, not just the layers the host added.
    EXPECT_EQ(_getLayerNum(w.handle), 0);
}

TEST(WorkExports, LayerParameterCursorsGoRoundAndRestart) {
    scoped_setting mode(app_mode, app_mode_main);
    // The two cursors are process-wide and not part of a document, so a walk left half done by
    // another case would shift the rows here.
    layer_para_cursor = 0;
    layer_para_ex_cursor = 0;
    host_work w;
    _addLayer(w.handle, "top", 50);
    w->layers[2]->colour = 0x010203;
    w->layers[2]->span_first = 3;
    std::vector<std::string> names;
    int32_t colour = 0, colour2 = 0, kind = 0, sub_kind = 0, first = 0, last = 0, reserved = -1;
    // One call more than there are layers: three calls give the rows, the fourth gives null and
    // sets the cursor back to the start.
    for (int i = 0; i < _getLayerNum(w.handle) + 1; ++i) {
        const char* n = _getLayerPara(w.handle, &colour, &colour2, &kind, &sub_kind, &first, &last, &reserved);
        names.push_back(n ? n : "(null)");
        if (n && std::strcmp(n, "top") == 0) {
            EXPECT_EQ(colour, 0x010203);
            EXPECT_EQ(kind, 50);
            EXPECT_EQ(first, 3);
            EXPECT_EQ(last, 255);
            EXPECT_EQ(reserved, 0);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PADS", "ReadyPads", "top", "(null)"}));
    EXPECT_STREQ(_getLayerPara(w.handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), "PADS")
        << "starts again; every out-argument may be null";
    // The call above moved the cursor on by one row, so it is put back for whoever walks next.
    layer_para_cursor = 0;

    std::vector<int32_t> indices;
    layer_para_ex record{};
    while (_getLayerParaEx(w.handle, &record) == 1) indices.push_back(record.index);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2}));
    // The 0 that ended the loop also set this cursor back, as null does for the other walk.
    EXPECT_EQ(_getLayerParaEx(w.handle, &record), 1) << "starts again";
    EXPECT_EQ(record.index, 0);
    EXPECT_STREQ(record.name, "PADS");
    layer_para_ex_cursor = 0;

    layer_para_ex change{};
    change.index = 2;
    change.visible = 0;
    change.name = "renamed";
    change.kind = 21;
    change.reserved_int = 77;
    const layer_para_ex before = change;
    _setLayerParaEx(w.handle, &change);
    EXPECT_EQ(w->layers[2]->name, "renamed");
    EXPECT_EQ(w->layers[2]->kind, 21u);
    EXPECT_EQ(w->layers[2]->visible, 0);
    EXPECT_EQ(std::memcmp(&change, &before, sizeof change), 0) << "the host's record is not written";
    // Index 3 is one past the last layer. Neither this record nor a null one may rename or add a
    // layer.
    change.index = 3;
    change.name = "nowhere";
    _setLayerParaEx(w.handle, &change);
    _setLayerParaEx(w.handle, nullptr);
    EXPECT_EQ(names_of(w.handle), (std::vector<std::string>{"PADS", "ReadyPads", "renamed"}));
}

TEST(WorkExports, TextLayerNameAndTestPoints) {
    host_work w;
    // Set after the document is made, since the factory puts the mode back to main. In this mode
    // no PADS and ReadyPads are brought in, so the added layer has index 0.
    scoped_setting mode(app_mode, app_mode_placement_export);
    EXPECT_EQ(_get_text_add_ontxtlay(w.handle), nullptr);
    _addLayer(w.handle, "Text", 73);
    EXPECT_EQ(_get_text_add_ontxtlay(w.handle), nullptr) << "no sub-layer: none, and none made";
    EXPECT_TRUE(w->layers[0]->sublayers.empty());
    w->layers[0]->add_sublayer("labels");
    EXPECT_STREQ(_get_text_add_ontxtlay(w.handle), "labels");

    // Starts as a pointer that is not null, so the null expected below must have been written by
    // the call.
    const test_point_record* records = reinterpret_cast<const test_point_record*>(1);
    EXPECT_EQ(_get_testPoint(w.handle, &records), 0);
    EXPECT_EQ(records, nullptr);
    w->test_point_records.resize(2);
    EXPECT_EQ(_get_testPoint(w.handle, &records), 2);
    // The result points into the document's own vector, not to a copy, so it holds until that
    // vector is resized or the document goes.
    EXPECT_EQ(records, w->test_point_records.data());
    EXPECT_EQ(records[1].number, -1);
    EXPECT_EQ(records[1].value8, 1);
}

TEST(WorkExports, BoxesOfTheLayers) {
    host_work w;
    scoped_setting mode(app_mode, app_mode_placement_export);
    _addLayer(w.handle, "a", 11);
    _addLayer(w.handle, "b", 11);
    w->layers[0]->first_sublayer().add_line(0, 1, {0, 0}, {1, 1});
    w->layers[1]->first_sublayer().add_line(0, 1, {5, 5}, {6, 7});
    double box[4] = {};
    _getPCBBodyRect(w.handle, box);
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 6, 7}));
    _getPCBLayRect(w.handle, box, 1, 0);
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{0, 0, 6, 7}));
    // Index 9 names no layer and is passed over. The result is smaller than what the box held
    // before, so the call starts afresh instead of growing the given box.
    _getPCBLayRect(w.handle, box, 1, 9);
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{5, 5, 6, 7}));
    _setLayerDraw(w.handle, 0, 0);
    _setLayerDraw(w.handle, 1, 0);
    // The empty box is turned inside out: taking minimum and maximum against it gives the first
    // real box unchanged. Hidden layers add nothing, so hiding both leaves just this.
    const std::vector<double> empty{1e200, 1e200, -1e200, -1e200};
    _getPCBBodyRect(w.handle, box);
    EXPECT_EQ(std::vector<double>(box, box + 4), empty);
    _getPCBDrawLayRect(w.handle, box);
    EXPECT_EQ(std::vector<double>(box, box + 4), empty);
    _getPCBBodyRect(w.handle, nullptr);
}

// A null handle gives every row's neutral result and touches nothing.
TEST(WorkExports, NullHandle) {
    int32_t n = -1;
    layer_para_ex record{};
    const test_point_record* records = nullptr;
    // Filled with 7 so that a write by one of the three box calls would show at the end.
    double box[4] = {7, 7, 7, 7};
    // A failed add answers -1, because 0 is the index of a real layer.
    EXPECT_EQ(_addLayer(nullptr, "x", 11), -1);
    EXPECT_EQ(_getLayerNum(nullptr), 0);
    EXPECT_EQ(_getLayerObjNum(nullptr, 0, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(_getLayerObjN(nullptr, 0), 0);
    EXPECT_FALSE(_getLayerDraw(nullptr, 0));
    EXPECT_EQ(_getLayerPara(nullptr, &n, &n, &n, &n, &n, &n, &n), nullptr);
    EXPECT_EQ(_getLayerParaEx(nullptr, &record), 0);
    EXPECT_EQ(_get_text_add_ontxtlay(nullptr), nullptr);
    EXPECT_EQ(_get_testPoint(nullptr, &records), 0);
    EXPECT_EQ(_pcb_modify(nullptr, 3), 0);
    EXPECT_EQ(_set_path(nullptr, 1, "x"), nullptr);
    EXPECT_EQ(_get_path(nullptr, 1), nullptr);
    EXPECT_EQ(_clear(nullptr), 0);
    _removeLayer(nullptr, 0);
    _reOrderLayers(nullptr, nullptr);
    _setCurLayer(nullptr, 1);
    _setLayerEdit(nullptr, 0, 1);
    _setLayerDraw(nullptr, 0, 1);
    _setLayerPara(nullptr, 0, 1, 1, 1, 1);
    _setLayerParaEx(nullptr, &record);
    _getPCBBodyRect(nullptr, box);
    _getPCBDrawLayRect(nullptr, box);
    _getPCBLayRect(nullptr, box, 0, 1);
    EXPECT_EQ(box[0], 7);
}

}  // namespace
