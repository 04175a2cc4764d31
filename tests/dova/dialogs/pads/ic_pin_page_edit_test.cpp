// The IC-pin page's logic without a window, over the recording boardcore
// with a scripted subtraction and selection box: the requests its fields
// make, the area-ratio search, the standard shape's turn and add, and the
// shape library flows on a real folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/pads/ic_pin_page_edit.h"
#include "services/gbk_text.h"
#include "test_support.h"
#include "tool_fixture.h"

namespace {

// Kinds 1 to 16 at rows 0 to 15; every one uses w, h, x and y.
StandardShapeTable table_of_kinds() {
    // Kind k sits at row k - 1, so shape_index 0 in the tests below means kind 1.
    StandardShapeTable t;
    for (int32_t k = 1; k <= 16; ++k) {
        StandardShape s;
        s.kind = k;
        s.labels = {{'w', 0, 0}, {'h', 0, 0}, {'x', 0, 0}, {'y', 0, 0}};
        t.entries.push_back(s);
    }
    // Both lists hold the same order, so a row and a position name the same shape.
    t.by_position = t.entries;
    return t;
}

TmpEditEntry rect(double x1, double y1, double x2, double y2) {
    TmpEditEntry e{};
    e.kind = host_kind_rect, e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.tag = 5;
    return e;
}

// The subtraction answers the solid alone as its piece (so the area
// follows the pre-offset), the selection box is scripted.
std::vector<TmpEditEntry> pieces;
// Pieces pile up over calls: a null records pointer empties the list, and each later call appends
// its first record and returns the total so far. The pointer handed out leads into the vector, so
// it is good only until the next call adds a piece or clears the list.
int32_t solid_as_piece(const void* records, int32_t count, void** out) {
    if (!records) {
        pieces.clear();
        return 0;
    }
    if (count < 1) return 0;
    pieces.push_back(static_cast<const TmpEditEntry*>(records)[0]);
    // The tag -1 tells a piece from the source rectangle, whose tag is 5.
    pieces.back().tag = -1;
    if (out) *out = pieces.data();
    return static_cast<int32_t>(pieces.size());
}
// Twice the objects' size: the first offset overshoots and the search runs.
geo_rect selection_box{0, 0, 2, 2};
bool scripted_box(void*, double* box) {
    box[0] = selection_box.x1, box[1] = selection_box.y1, box[2] = selection_box.x2, box[3] = selection_box.y2;
    return true;
}

struct stored_part {
    int32_t code = 0;
    std::string name, path;
};
std::vector<stored_part> stored;
// Copies both strings during the call, since the pointers belong to the caller. A null pointer is
// recorded as an empty string.
int64_t store_part(void*, int32_t code, int32_t, int32_t, int32_t, int32_t, int32_t, void* p8, const char* p9, void*,
                   void*, void*) {
    stored.push_back({code, p8 ? static_cast<const char*>(p8) : "", p9 ? p9 : ""});
    return 0;
}

class IcPinPageEdit : public dova::test::tool_fixture {
protected:
    // The order matters: the scripted exports, the settings and the libraries folder must be in
    // place before make_page builds the library list and opens the page. The globals are reset
    // first because they outlive each test.
    void SetUp() override {
        pieces.clear();
        stored.clear();
        selection_box = {0, 0, 2, 2};
        table._get_pol_brage = &solid_as_piece;
        table._EDIT_sellecGetRect = &scripted_box;
        table._select_Named_Part = &store_part;
        // The writer accepts everything and writes nothing, so the settings that the tests read
        // back come from memory.
        env.SetWriter([](const std::filesystem::path&, std::string_view) { return true; });
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load opens it.
        std::ofstream(folder.path() / "env_dova.ini").put('\n');
        env.Load(folder.path() / "env_dova.ini");
        std::filesystem::create_directories(libraries_folder());
        make_page();
    }
    std::filesystem::path libraries_folder() const { return folder.path() / "userfiles"; }
    // The list has to be built before the page, because extra_links hands the page a plain pointer
    // to it. The members are declared in the same order, so the page is also destroyed first.
    void make_page() {
        libraries = std::make_unique<ShapeLibraryList>(libraries_folder());
        page = std::make_unique<ic_pin_page_edit>(links(), extra_links());
        page->Open();
    }
    // The lambdas read the fixture's members when they are called, so a test can change factor,
    // live, oriented or polarity on an open page. Redraws and reloads only leave a line in the
    // journal.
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
        l.redraw = [this] { journal.push_back("redraw"); };
        l.sync_layer_list = [this] { journal.push_back("sync layers"); };
        l.reset_selection_marker = [this] { journal.push_back("marker 0"); };
        l.reload_selection = [this] { journal.push_back("reload selection"); };
        l.reload_objects = [this] { journal.push_back("reload objects"); };
        l.dark_polarity = [this] { return polarity; };
        return l;
    }
    // Stands in for the dialogs: questions and refusals are recorded, then answered from answer
    // and yes. Library names go through the real check, so a refused name in a test is one the
    // program refuses too.
    ic_pin_page_links extra_links() {
        ic_pin_page_links l;
        l.libraries = libraries.get();
        l.settings = &settings_values;
        l.ask_text = [this](const std::u16string& caption, const std::u16string& initial) {
            asked.push_back(caption + u"|" + initial);
            return answer;
        };
        l.check_library_name = [this](std::u16string_view name) {
            if (CheckLibraryName(name) == library_name_check::ok) return true;
            boxes.push_back(std::u16string(name));
            return false;
        };
        l.ask_yes_no = [this](const std::u16string& text, const std::u16string& caption) {
            boxes.push_back(caption + u"|" + text);
            return yes;
        };
        l.select_library_item = [this](int i) { selected_items.push_back(i); };
        return l;
    }
    void load(std::vector<TmpEditEntry> v) { objects.Load(v.data(), static_cast<int32_t>(v.size())); }

    StandardShapeTable shapes = table_of_kinds();
    TmpEditObjSet objects;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    PadEditorSettings settings_values;
    std::unique_ptr<ShapeLibraryList> libraries;
    std::unique_ptr<ic_pin_page_edit> page;
    // Display units per inch: 25.4 makes the typed sizes millimetres.
    double factor = 1.0;
    bool live = true;
    bool oriented = true;
    int32_t polarity = 1;
    // Empty means that the name question was cancelled, which differs from an empty name.
    std::optional<std::u16string> answer;
    bool yes = true;
    std::vector<std::u16string> asked, boxes;
    std::vector<int> selected_items;
};

TEST_F(IcPinPageEdit, FieldsMakeTheOperationsRequests) {
    load({rect(0, 0, 1, 0.5)});
    struct row {
        const char* name;
        std::string angle, count_x, count_y;
        int32_t a, n, m;
        double mode;
    };
    // The angle text picks the mode: x in either case gives 2, "auto" in exactly this spelling
    // gives 1, and the rest gives -1 with the text read as a whole number. So "Auto" becomes 0 and
    // "-30.9" becomes -30. Counts use their leading digits: "5x" is 5 and "x5" is 0.
    const row rows[] = {
        {"x", "x", "2", "3", 0, 2, 3, 2.0},          {"X", "X", "2", "3", 0, 2, 3, 2.0},
        {"auto", "auto", "1", "1", 0, 1, 1, 1.0},    {"Auto is a number", "Auto", "1", "1", 0, 1, 1, -1.0},
        {"45", "45", "4", "0", 45, 4, 0, -1.0},      {"truncated", "-30.9", "5x", "x5", -30, 5, 0, -1.0},
    };
    factor = 25.4;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        page->bridge_angle = r.angle, page->count_x = r.count_x, page->count_y = r.count_y;
        // In millimetres these are 0.254 / 25.4 = 0.01 and 0.508 / 25.4 = 0.02 inch.
        page->gap_x = "0.254", page->gap_y = "0.508";
        page->PreviewBridges(0.25);
        const shape_request& q = page->last_request;
        EXPECT_EQ(q.op, shape_op_bridges);
        EXPECT_EQ(q.a, r.a);
        EXPECT_EQ(q.n, r.n);
        EXPECT_EQ(q.m, r.m);
        EXPECT_NEAR(q.num1, 0.01, 1e-12);
        EXPECT_NEAR(q.num2, 0.02, 1e-12);
        EXPECT_EQ(q.num3, 0.25);
        EXPECT_EQ(q.num4, r.mode);
        EXPECT_EQ(page->context.bridge_pre_offset, 0.25);
    }
    // Pin ends in the display unit, "角度" as a.
    oriented = false;
    // The width may be typed as a fraction and is still a length here: 2.54 / 2 = 1.27 mm, which
    // is 0.05 inch.
    page->front = "0.254", page->back = "0.508", page->pin_width = "2.54/2";
    page->PreviewPinSize();
    EXPECT_EQ(page->last_request.op, shape_op_ic_pin_ends);
    EXPECT_EQ(page->last_request.a, 0);
    EXPECT_NEAR(page->last_request.num3, 0.05, 1e-12);
    // Swapping also runs the preview again, so the new request already has the former back length,
    // 0.02 inch, as its first number.
    page->SwapPinEnds();
    EXPECT_NEAR(page->last_request.num1, 0.02, 1e-12);
    // Hole bridges: "auto" exactly, the count twice.
    page->hole_angle = "Auto", page->hole_count = "3";
    page->PreviewHoleBridges();
    EXPECT_EQ(page->last_request.op, shape_op_hole_bridges);
    EXPECT_EQ(page->last_request.num4, -1.0);
    EXPECT_EQ(page->last_request.n, 3);
    EXPECT_EQ(page->last_request.m, 3);
    // The inner length starts a square hole.
    page->inner_length = "2.5";
    page->OnInnerLengthChanged();
    EXPECT_EQ(page->inner_width, "2.5");
    EXPECT_NEAR(page->last_request.num2, 2.5 / 25.4, 1e-12);
    // Not live: nothing runs.
    live = false;
    // An emptied request has op 0, so any operation that still ran would show.
    page->last_request = {};
    page->PreviewPinSize();
    page->PreviewHoleBridges();
    page->ConvertPins(pin_to_oval);
    EXPECT_EQ(page->last_request.op, 0);
}

TEST_F(IcPinPageEdit, AreaRatioSearch) {
    struct row {
        const char* name;
        std::string ratio;
        double selected_area;
        double stored;
        std::string shown;
        int previews_at_most;
    };
    const double nan = std::nan("");
    // The ratio is the area of the pieces over the selected area. An area of 2.0 puts the unit
    // square at 50 % with no offset, already under 60, so one preview is enough. An area of 0 or
    // one that is no number gives no ratio to show. The larger limit allows one preview at offset
    // 0, one at the first offset and one for each halving.
    const row rows[] = {
        {"converges on 60 %", "60", 1.0, 60, "60.0", 2 + bridge_search_halvings},
        {"5 is used and kept as 9", "5", 1.0, 9, "9.0", 2 + bridge_search_halvings},
        {"already below the target: offset 0 only", "60", 2.0, 60, "50.0", 1},
        {"no area: nothing shown, offset 0 only", "60", 0.0, 60, "", 1},
        {"an area that is no number", "60", nan, 60, "", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load({rect(0, 0, 1, 1)});
        // Scripts the selected area that the search divides by.
        fake.script<boardcore_export::_getObjsArea>(r.selected_area);
        page->ratio = r.ratio;
        page->bridge_angle = "auto", page->count_x = "0", page->count_y = "0";
        page->FitBridgesToAreaRatio();
        EXPECT_EQ(page->ratio_done, r.shown);
        // The field keeps what was typed: 5 stays on show although the search and the stored
        // setting use 9.
        EXPECT_EQ(page->ratio, r.ratio);
        EXPECT_EQ(settings_values.value("pedt_bragebili"), r.stored);
        EXPECT_LE(page->search_previews, r.previews_at_most);
        EXPECT_GE(page->search_previews, 1);
        ASSERT_EQ(objects.Working().size(), 1u);
        if (r.previews_at_most == 1) {
            EXPECT_EQ(page->context.bridge_pre_offset, 0.0);
        }
        // The shown ratio is the preview that stays.
        if (r.selected_area == 1.0) {
            EXPECT_NEAR(Area(objects.Working()[0]) * 100, r.stored, bridge_ratio_tolerance);
        }
        EXPECT_FALSE(page->context.piece_size.ready);
    }
    // The largest piece of the 60 % search: a square of about 0.7746.
    load({rect(0, 0, 1, 1)});
    fake.script<boardcore_export::_getObjsArea>(1.0);
    page->ratio = "60";
    page->FitBridgesToAreaRatio();
    // The side is the square root of 0.6, about 0.7746. The search stops within a tolerance, so
    // the fourth decimal may differ and only three are compared; the X at index 6 shows that four
    // are printed.
    EXPECT_EQ(page->piece_size.substr(0, 5), "0.774");
    EXPECT_EQ(page->piece_size.find('X'), 6u);
}

TEST_F(IcPinPageEdit, TurnTheStandardShape) {
    struct row {
        const char* name;
        std::string w, h, r;
        std::string w_after, h_after, r_after;
    };
    // Turning swaps width and height and adds 90 degrees: 300 becomes 390, which is 30 after a
    // full turn, and 270 becomes 360, which is 0. Sizes are written back with four decimals and
    // the angle with three. Without sizes the texts stay as typed.
    const row rows[] = {
        {"300 turns to 30", "1", "2", "300", "2.0000", "1.0000", "30.000"},
        {"270 turns to 0", "1", "2", "270", "2.0000", "1.0000", "0.000"},
        {"no sizes: nothing", "", "", "45", "", "", "45"},
    };
    load({rect(0, 0, 1, 1)});
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared for each row, so that a set flag means this turn placed the shape.
        objects.hasSingle = false;
        page->w = r.w, page->h = r.h, page->r = r.r;
        page->TurnShape();
        EXPECT_EQ(page->w, r.w_after);
        EXPECT_EQ(page->h, r.h_after);
        EXPECT_EQ(page->r, r.r_after);
        EXPECT_TRUE(page->shape_live);
        EXPECT_EQ(objects.hasSingle, !r.w.empty());
    }
    // Later choices still place the shape.
    page->w = "1", page->h = "1";
    page->OnShapeSelected();
    EXPECT_TRUE(objects.hasSingle);
}

// Kind 1 takes W as its height when a size changes, not on a new choice;
// the y ratio is of H either way.
TEST_F(IcPinPageEdit, KindOneTakesTheWidthAsHeightOnValueChanges) {
    load({rect(0, 0, 1, 1)});
    const standard_shape_context ctx{shapes, {}, {}};
    // Draws the shape into a separate set with a known height and compares the markers exactly.
    // The markers agree only if the page used the same height, which shows a choice that the page
    // does not expose itself.
    const auto same_markers = [&](double h) {
        TmpEditObjSet reference;
        ShowStandardShapeAt(ctx, reference, 0, {0.5, 0.5}, 1.0, h, 0.0, 1.0 / 3, 2.0 / 3);
        for (std::size_t i = 0; i < reference.markers.size(); ++i)
            if (reference.markers[i].x != objects.markers[i].x || reference.markers[i].y != objects.markers[i].y)
                return false;
        return true;
    };
    page->centre = {0.5, 0.5};
    page->shape_index = 0;
    page->w = "1", page->h = "2", page->r = "0";
    page->OnShapeValueChanged();
    EXPECT_TRUE(same_markers(1.0));
    EXPECT_FALSE(same_markers(2.0));
    page->OnShapeSelected();
    EXPECT_TRUE(same_markers(2.0));
    // The default of -1 differs from the expected index, so reading 0 shows that the chosen shape
    // was stored.
    EXPECT_EQ(env.GetInt("CDialog_editor_a2", "imgid", -1), 0);
}

TEST_F(IcPinPageEdit, AddAndConfirm) {
    load({rect(0, 0, 1, 1)});
    // Zero is not the fixture's default, so finding it in the request shows that the polarity was
    // really asked for.
    polarity = 0;
    page->w = "1", page->h = "1";
    // Choosing the shape places it as the single object, which AddShape then sends.
    page->OnShapeSelected();
    ASSERT_TRUE(objects.hasSingle);
    page->AddShape();
    const auto add = fake.last_args<boardcore_export::_d_select_netobj_s>();
    ASSERT_TRUE(add);
    EXPECT_EQ(std::get<1>(*add), 0) << "the polarity byte";
    EXPECT_EQ(std::get<3>(*add), netobj_add);
    EXPECT_EQ(fake.count_calls("_EDIT_sellectClear"), 1);

    // Without this the earlier add would still count in the check for no calls below.
    fake.clear_log();
    page->shape_index = -1;
    page->ConfirmEdit();
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0) << "no shape chosen";
    page->shape_index = 0;
    page->ConfirmEdit();
    const auto confirm = fake.last_args<boardcore_export::_d_select_netobj_s>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(std::get<3>(*confirm), netobj_replace);
    // The second argument depends on the operation: the polarity when adding, the number of
    // records when replacing, and the board layer when copying to a layer. Here it is the one
    // loaded object, and two after the conversion of two pins below.
    EXPECT_EQ(std::get<1>(*confirm), 1);

    // Convert: the target kept for the operation, then confirmed.
    load({rect(0, 0, 0.3, 0.6), rect(1, 0, 1.3, 0.6)});
    fake.clear_log();
    page->ConvertPins(pin_to_oval);
    EXPECT_EQ(page->context.pin_convert_mode, pin_to_oval);
    const auto converted = fake.last_args<boardcore_export::_d_select_netobj_s>();
    ASSERT_TRUE(converted);
    EXPECT_EQ(std::get<1>(*converted), 2);
    // The oval for a pin of 0.3 by 0.6 is a track, that is a line with round ends; the circle
    // further down is a round.
    EXPECT_EQ(static_cast<const TmpEditEntry*>(std::get<2>(*converted))[0].kind, host_kind_track);
    page->ConvertPins(pin_to_circle);  // the hidden "转圆形"
    EXPECT_EQ(static_cast<const TmpEditEntry*>(std::get<2>(*fake.last_args<boardcore_export::_d_select_netobj_s>()))[0].kind,
              host_kind_round);

    // The hidden layer replace: item k is board layer k + 1; none chosen, nothing.
    fake.clear_log();
    page->layer_selected = -1;
    page->LayerReplace();
    EXPECT_EQ(fake.count_calls("_d_select_netobj_s"), 0);
    page->layer_selected = 2;
    page->LayerReplace();
    const auto replaced = fake.last_args<boardcore_export::_d_select_netobj_s>();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(std::get<1>(*replaced), 3);
    EXPECT_EQ(std::get<3>(*replaced), netobj_copy_layer);
}

TEST_F(IcPinPageEdit, NewLibrary) {
    EXPECT_EQ(page->library_items, (std::vector<std::u16string>{u"defaultlib"}));
    answer = u"newLib";
    page->NewLibrary();
    // Each question is recorded as its caption, a bar and the offered text, so the second part is
    // the suggested name and not the answer.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"Add a LibraryName|newLib"}));
    EXPECT_TRUE(std::filesystem::exists(libraries_folder() / "newLib.gsp"));
    EXPECT_EQ(page->library_items, (std::vector<std::u16string>{u"defaultlib", u"newLib"}));
    EXPECT_EQ(page->library_selected, 1);
    EXPECT_EQ(page->library_text, u"newLib");
    EXPECT_EQ(selected_items, (std::vector<int>{1}));

    struct row {
        const char* name;
        std::optional<std::u16string> answer;
        bool box;
    };
    // Cancelling and an empty name end quietly, while a path that leaves the folder is refused
    // with a box. In all three cases the list keeps its two entries and no item is selected.
    for (const row& r : {row{"cancel", std::nullopt, false}, row{"empty", u"", false}, row{"outside", u"../x", true}}) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        selected_items.clear();
        answer = r.answer;
        page->NewLibrary();
        EXPECT_EQ(boxes.size(), r.box ? 1u : 0u);
        EXPECT_TRUE(selected_items.empty());
        EXPECT_EQ(page->library_items.size(), 2u);
    }
    // This is where "../x" would have landed, one level above the libraries folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.gsp"));
    // A default iterator marks the end, so the distance is the number of entries in the folder,
    // and a stray file would raise it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(libraries_folder()), {}), 2);
}

TEST_F(IcPinPageEdit, SaveToLibrary) {
    const std::string default_path = WideToGbk((libraries_folder() / "defaultlib.gsp").u16string());
    EXPECT_EQ(page->shape_name, u"NEWPT");
    EXPECT_EQ(page->library_selected, 0);
    // Nothing asked, nothing stored.
    struct quiet {
        const char* name;
        std::u16string library, shape;
        bool yes;
        std::size_t boxes;
    };
    // An empty library or shape name ends before anything is asked. The single box of the "No" row
    // is the question itself, while that of the "outside" row is the refusal; no question follows
    // it although yes is set.
    for (const quiet& r : {quiet{"no library", u"", u"NEWPT", true, 0}, quiet{"no name", u"defaultlib", u"", true, 0},
                           quiet{"No", u"defaultlib", u"NEWPT", false, 1}, quiet{"outside", u"../x", u"A", true, 1}}) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        page->library_text = r.library, page->shape_name = r.shape;
        yes = r.yes;
        page->SaveToLibrary();
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(boxes.size(), r.boxes);
        // The next name is offered only after a successful store, so the typed one must still be
        // there.
        EXPECT_EQ(page->shape_name, r.shape);
    }
    // Yes: code 1 with the name and the path in code page 936, the next
    // name offered and kept.
    yes = true;
    boxes.clear();
    page->library_text = u"defaultlib", page->shape_name = u"NEWPT";
    page->SaveToLibrary();
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"Add a Shape|defaultlib : NEWPT"}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].code, part_store_named);
    EXPECT_EQ(stored[0].name, "NEWPT");
    EXPECT_EQ(stored[0].path, default_path);
    EXPECT_EQ(page->shape_name, u"NEWPT1");
    EXPECT_EQ(env.GetString("CDialog_editor_a2", "defaultpnnamet", ""), "NEWPT1");
    // The default of 9 could not pass for the stored index 0.
    EXPECT_EQ(env.GetInt("CDialog_editor_a2", "defaultLibID", 9), 0);

    // 90 characters are stored as their first 80; Chinese in code page 936;
    // a typed library that is not listed stays off the list.
    page->shape_name = std::u16string(45, u'\u5f15') + std::u16string(45, u'A');
    page->library_text = u"\u5e93";
    page->library_selected = -1;
    page->SaveToLibrary();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].name, WideToGbk(std::u16string(45, u'\u5f15') + std::u16string(35, u'A')));
    EXPECT_EQ(stored[1].path, WideToGbk((libraries_folder() / u"\u5e93.gsp").u16string()));
    // The next name grows from the shortened one, so it is 81 characters long and would be cut
    // again when stored.
    EXPECT_EQ(page->shape_name, std::u16string(45, u'\u5f15') + std::u16string(35, u'A') + u"1");
    EXPECT_EQ(env.GetInt("CDialog_editor_a2", "defaultLibID", 9), -1);
    EXPECT_EQ(libraries->names().size(), 1u);
    // The emoji takes two UTF-16 units but counts as one character. The cut keeps the pair whole
    // and returns three units for a limit of 2.
    EXPECT_EQ(CutToCharacters(u"a\U0001F600b", 2), u"a\U0001F600");
}

TEST_F(IcPinPageEdit, FillLibraryListKeepsTheShownName) {
    std::ofstream(libraries_folder() / "lib.gsp").put('\n');
    std::ofstream(libraries_folder() / "lib2.gsp").put('\n');
    // The list was read when the fixture was set up, so it has to be reset to find the two new
    // files.
    libraries->Reset();
    env.WriteInt("CDialog_editor_a2", "defaultLibID", 1);
    page->library_text = u"lib";
    page->FillLibraryList();
    EXPECT_EQ(page->library_items, (std::vector<std::u16string>{u"defaultlib", u"lib", u"lib2"}));
    EXPECT_EQ(page->library_text, u"lib");
    // This name matches no item, so the selection falls back to the stored index 1.
    page->library_text = u"gone";
    page->FillLibraryList();
    EXPECT_EQ(page->library_selected, 1) << "the kept item";
    // Index 7 is past the three items, so neither the name nor the index helps and nothing is
    // selected.
    env.WriteInt("CDialog_editor_a2", "defaultLibID", 7);
    page->library_text = u"gone";
    page->FillLibraryList();
    EXPECT_EQ(page->library_selected, -1);
}

}  // namespace
