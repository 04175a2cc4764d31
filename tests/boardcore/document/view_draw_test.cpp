// Drawing and view of the document through its flat shells, against a
// recording stand-in of boardpaint: the two draw lists, per-layer draw
// modes, parts, pins, test points, the host's figures, marks and origins,
// the view's fit and conversions, and the two small views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/markorg_records.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/draw_settings.h"
#include "document/parts/pcb_package.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "document/exports/view_exports.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/marker_symbols.h"
#include "recording_boardpaint.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::recorded_call;
using dova::test::scoped_setting;

namespace {

// The recording stand-in with the view entries recorded too: the logical
// rectangle (position x, y; points[0] width, height), clearing, zoom and
// pan, conversions, marks, the origin cross, and boardcore's own views,
// whose canvases are never smaller than boardpaint's 5 pixels.
std::vector<recorded_call>* view_log = nullptr;
// Written by the getDrawObj entry and read back by getimgwidth and getimgheight; each new
// view_recording sets them to zero so no size carries over between tests.
int32_t view_width = 0, view_height = 0;
// Only its address is used, as a non-null handle for the views made by getDrawObj; the entries
// below ignore the handle they get.
int view_token = 0;
raster_canvas fake_canvas{};

// Needs a live view_recording, whose constructor points view_log at the log.
void note(recorded_call c) { view_log->push_back(std::move(c)); }

// The entries are lambdas without captures, so they reach the log and the view size through the
// variables above. Two of these objects alive together would therefore write to one log; a test
// makes one and keeps it to its end.
class view_recording {
public:
    // Starts from the table that is current once paint_ exists, so the shape entries it records
    // stay in place and only the view entries are replaced.
    view_recording() {
        view_log = &paint_.calls();
        view_width = view_height = 0;
        boardpaint_table t = boardpaint_entries();
        t.setLogicRec = [](boardpaint_api::draw_handle, double x, double y, double w, double h) noexcept {
            recorded_call c{"setLogicRec", 0, nullptr, {x, y}};
            c.points = {{w, h}};
            note(std::move(c));
            return 0;
        };
        t.setLogicRecReal = [](boardpaint_api::draw_handle, double x, double y, double w, double h) noexcept {
            recorded_call c{"setLogicRecReal", 0, nullptr, {x, y}};
            c.points = {{w, h}};
            note(std::move(c));
            return 0;
        };
        t.clearImage = [](boardpaint_api::draw_handle) noexcept { note({"clearImage"}); };
        t.drawOrign = [](boardpaint_api::draw_handle) noexcept { note({"drawOrign"}); };
        // recorded_call has no fields of its own for a mark, so the size goes into angle, the list
        // type into value and the orientation into count; the marks test reads them back from
        // there.
        t.markorg = [](boardpaint_api::draw_handle, int32_t type, const markorg_item* m) noexcept {
            recorded_call c{"markorg", 0, nullptr, {m->x, m->y}, m->size, type};
            c.text = m->label;
            c.count = static_cast<uint32_t>(m->orientation);
            note(std::move(c));
        };
        // A fixed colour that no test sets itself, so seeing it in a later setC shows that the
        // caller read the colour and put it back.
        t.getC = [](boardpaint_api::draw_handle) noexcept { return 0x123456u; };
        // The factor is kept in angle, the fixed point of the zoom in position.
        t.zoom = [](boardpaint_api::draw_handle, double f, int32_t x, int32_t y) noexcept {
            note({"zoom", 0, nullptr, {double(x), double(y)}, f});
            return 0;
        };
        // The position holds the axis in x and the distance in pixels in y, not a point.
        t.moveOffsetDP = [](boardpaint_api::draw_handle, int32_t axis, int32_t px) noexcept {
            note({"moveOffsetDP", 0, nullptr, {double(axis), double(px)}});
        };
        // Pixels are tenths of an inch, half a pixel off.
        t.LPtoDPxscreen = [](boardpaint_api::draw_handle, double* xy, int32_t n) noexcept {
            // xy holds n pairs, hence 2 * n values. A board value of 1.27 becomes 12.2; the half
            // pixel makes a conversion that was left out or done twice show up in the result.
            for (int32_t i = 0; i < 2 * n; ++i) xy[i] = xy[i] * 10 - 0.5;
        };
        // The exact inverse of the entry above: pixel 19 gives (19 + 0.5) / 10 = 1.95.
        t.DPtoLPxscreen = [](boardpaint_api::draw_handle, double* xy, int32_t n) noexcept {
            for (int32_t i = 0; i < 2 * n; ++i) xy[i] = (xy[i] + 0.5) / 10;
        };
        t.DPtoLPx = t.DPtoLPxscreen;
        // Logs the size asked for but keeps at least 5 by 5, so a request for 3 by 3 reports 5 by
        // 5 afterwards. The aperture view test relies on that difference.
        t.getDrawObj = [](int32_t w, int32_t h) noexcept {
            note({"getDrawObj", 0, nullptr, {double(w), double(h)}});
            view_width = std::max(w, 5);
            view_height = std::max(h, 5);
            return reinterpret_cast<boardpaint_api::draw_handle>(&view_token);
        };
        t.DestroyDrawObj = [](boardpaint_api::draw_handle) noexcept { note({"DestroyDrawObj"}); };
        t.getimgwidth = [](boardpaint_api::draw_handle) noexcept { return view_width; };
        t.getimgheight = [](boardpaint_api::draw_handle) noexcept { return view_height; };
        t.getWinBmp = [](boardpaint_api::draw_handle) noexcept { return &fake_canvas; };
        // Records the step and stride only and leaves the buffer untouched, so tests can check
        // that a copy was asked for but not its pixels.
        t.wdisplayImage2 = [](boardpaint_api::draw_handle, uint8_t*, int32_t, int32_t step, int32_t stride) noexcept {
            note({"wdisplayImage2", 0, nullptr, {double(step), double(stride)}});
            return 0;
        };
        dova::boardcore::install_boardpaint_entries(t);
    }

    // The live log, which tests clear between steps so that later counts cover only the calls
    // since then.
    std::vector<recorded_call>& calls() { return paint_.calls(); }
    void set_mode(int32_t m) { paint_.set_mode(m); }

    // The calls of one entry, in order.
    std::vector<recorded_call> of(const std::string& entry) const {
        // The result is a copy: it survives calls().clear(), but it does not grow with later
        // drawing, so a test that draws again has to ask again.
        std::vector<recorded_call> out;
        for (const recorded_call& c : *view_log)
            if (c.entry == entry) out.push_back(c);
        return out;
    }
    // Index of the first call of the entry at or after from, or -1.
    int first(const std::string& entry, size_t from = 0) const {
        for (size_t i = from; i < view_log->size(); ++i)
            if ((*view_log)[i].entry == entry) return static_cast<int>(i);
        return -1;
    }

private:
    dova::test::recording_boardpaint paint_;  // restores the earlier table last
};

// A document that draws into the recording (its handle), with no layers.
std::unique_ptr<pcb_work> recorded_work() {
    auto w = pcb_work::init_detached();
    // Without a handle the drawing shells do nothing, as NothingWithoutADrawObjectOrDocument
    // checks, so a test that expects calls has to start from here.
    w->draw_obj = dova::test::recording_boardpaint::handle();
    return w;
}

// A layer of the kind with one filled square at (x, y), its colour
// telling it apart in the recording.
gbr_layer& add_layer(pcb_work& w, const char* name, uint32_t kind, uint32_t colour, double x = 0, double y = 0) {
    auto l = std::make_shared<gbr_layer>(name, &w.shared_dcode_table);
    l->kind = kind;
    // Both colours are the same, so the recording shows this value whichever of the two the draw
    // picks.
    l->colour = l->colour2 = colour;
    const geo_point square[] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    l->first_sublayer().add_polygon(polarity_dark, square, 4);
    w.layers.push_back(l);
    // The document shares ownership of the layer, so the reference stays good when more layers are
    // added, for as long as the document keeps this one.
    return *l;
}

std::vector<std::string> names(const std::vector<gbr_layer*>& list) {
    std::vector<std::string> out;
    for (const gbr_layer* l : list) out.push_back(l->name);
    return out;
}

// The (colour, draw mode) of each shape drawn, in order: the colour last
// set and the mode last set when it was drawn.
std::vector<std::pair<uint32_t, int64_t>> drawn_shapes(const std::vector<recorded_call>& calls, int64_t mode) {
    // Replays the log as a small state machine: setC and setDrawMode change the running state, and
    // each shape is noted with the state at that point. The mode argument stands for the mode
    // before the first setDrawMode.
    std::vector<std::pair<uint32_t, int64_t>> out;
    uint32_t colour = 0;
    for (const recorded_call& c : calls) {
        if (c.entry == "setC") colour = static_cast<uint32_t>(c.value);
        if (c.entry == "setDrawMode") mode = c.value;
        // The prefix match takes in drawObjFlash_angleFirst as well as drawObjFlash.
        if (c.entry == "drawObjLine" || c.entry.rfind("drawObjFlash", 0) == 0) out.emplace_back(colour, mode);
        // This entry carries its mode with the call, so the running mode is not used for it.
        if (c.entry == "drawObjINTS") out.emplace_back(colour, c.value);
    }
    return out;
}

TEST(DrawLists, EditOrderPutsTheCurrentLayerOverTheOthersAndPlacementsLast) {
    // The lists depend on this process-wide mode, as the board material test shows, so it is fixed
    // here and put back at the end.
    scoped_setting<int32_t> mode(current_draw_mode, DRAW_FILLED);
    auto w = pcb_work::init_detached();
    add_layer(*w, "11", 11, 1);
    add_layer(*w, "600", 600, 2);
    add_layer(*w, "5", 5, 3);
    add_layer(*w, "21", 21, 4);
    add_layer(*w, "hidden", 22, 5).visible = 0;
    std::vector<gbr_layer*> list;
    // Layer 0 is the one of kind 11. It moves behind 21 and 600, which draws it over them, while
    // kind 5 still follows it; the hidden layer is in none of the lists.
    w->cur_layer = 0;
    w->list_layers_for_draw(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"21", "600", "11", "5"}));
    // A current layer outside the list is no current layer.
    w->cur_layer = 99;
    // The same vector is handed in again without being cleared, so the call has to replace its
    // contents, not add to them.
    w->list_layers_for_draw(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"11", "21", "600", "5"}));
    // A current placement layer still comes last, once.
    w->cur_layer = 2;
    w->list_layers_for_draw(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"11", "21", "600", "5"}));
}

TEST(DrawLists, BoardMaterialStandsInForTheKind60LayersInTheFilledMode) {
    auto w = pcb_work::init_detached();
    add_layer(*w, "60", 60, 0x00AA00).colour2 = 0x00BB00;
    add_layer(*w, "11", 11, 1);
    // The board material is held outside w->layers, so it takes no index and cur_layer 1 still
    // means the layer of kind 11.
    w->fr4_layer = std::make_unique<gbr_layer>("FR-4", &w->shared_dcode_table);
    w->cur_layer = 1;
    std::vector<gbr_layer*> list;
    {
        scoped_setting<int32_t> mode(current_draw_mode, DRAW_FILLED);
        w->list_layers_for_draw(list);
        EXPECT_EQ(names(list), (std::vector<std::string>{"FR-4", "11"}));
        // The test never gives the board material a colour: listing the layers copies both colours
        // from the kind 60 layer.
        EXPECT_EQ(w->fr4_layer->colour, 0x00AA00u);
        EXPECT_EQ(w->fr4_layer->colour2, 0x00BB00u);
        w->list_layers_by_kind(list);
        EXPECT_EQ(names(list), (std::vector<std::string>{"FR-4", "11"}));
        // Hiding the board material brings the kind 60 layer back into the list, so the board does
        // not vanish with it.
        w->fr4_layer->visible = 0;
        w->list_layers_for_draw(list);
        EXPECT_EQ(names(list), (std::vector<std::string>{"60", "11"})) << "hidden board material";
        w->fr4_layer->visible = 1;
    }
    // In outline mode the kind 60 layer is listed itself, although the board material exists and
    // is visible.
    scoped_setting<int32_t> mode(current_draw_mode, DRAW_OUTLINE);
    w->list_layers_for_draw(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"60", "11"}));
    // With the board material out of use, the kind 60 layer follows the usual rule and goes over
    // the others when it is current.
    w->cur_layer = 0;
    w->list_layers_for_draw(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"11", "60"}));
}

TEST(DrawLists, KindOrderTakesUnlistedKindsFirstThenThePriorityTable) {
    auto w = pcb_work::init_detached();
    // Kinds 99 and 0 are the unlisted ones and keep the order they were added in. The rest are
    // added as 6, 11, 21, 50, 12 and come out as 11, 21, 12, 50, 6, so neither the adding order
    // nor the number decides.
    for (uint32_t kind : {6u, 11u, 99u, 21u, 50u, 12u, 0u}) add_layer(*w, std::to_string(kind).c_str(), kind, 1);
    w->cur_layer = 1;  // no place of its own in this order
    std::vector<gbr_layer*> list;
    w->list_layers_by_kind(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"99", "0", "11", "21", "12", "50", "6"}));
}

TEST(DrawDocument, EachLayerInItsOwnModeWithTheCallbackBetweenLayers) {
    // With batching off the shapes are recorded one by one, each with its colour and mode, which
    // is what drawn_shapes reads.
    scoped_setting<bool> item_by_item(batched_draw_enabled, false);
    scoped_setting<int32_t> mode(current_draw_mode, DRAW_FILLED);
    view_recording paint;
    auto w = recorded_work();
    add_layer(*w, "a", 11, 0xA);
    add_layer(*w, "b", 12, 0xB).extra_param = 3;  // filled whatever the draw's mode
    add_layer(*w, "c", 13, 0xC);
    add_layer(*w, "d", 14, 0xD).extra_param = 2;
    // No current layer, so none is moved to the end and the expected list can follow a, b, c, d.
    w->cur_layer = -1;
    // The counter is static because a lambda without captures cannot reach a local variable; it is
    // set to 0 separately since a static keeps its value if the test runs again in the same
    // process.
    static int between = 0;
    between = 0;
    _draw(w.get(), DRAW_OUTLINE, [] { ++between; });
    // Four layers have three gaps, and the callback does not run after the last one.
    EXPECT_EQ(between, 3) << "once fewer than the layers drawn";
    const auto shapes = drawn_shapes(paint.calls(), 0);
    EXPECT_EQ(shapes, (std::vector<std::pair<uint32_t, int64_t>>{
                          {0xA, DRAW_OUTLINE}, {0xB, DRAW_FILLED}, {0xC, DRAW_OUTLINE}, {0xD, DRAW_CENTRELINE}}));
    // The global was filled before the draw, so this also shows that _draw leaves its own mode
    // argument there; the scoped setting undoes it when the test ends.
    EXPECT_EQ(current_draw_mode.load(), DRAW_OUTLINE) << "the draw's mode comes back after each own mode";
    ASSERT_FALSE(paint.calls().empty());
    EXPECT_EQ(paint.calls().back().entry, "drawOrign") << "the origin cross over everything";

    // The kind order runs the same steps.
    paint.calls().clear();
    between = 0;
    // A null callback is accepted even with several layers to draw between.
    _draw_bm(w.get(), DRAW_FILLED, nullptr);
    EXPECT_EQ(drawn_shapes(paint.calls(), 0).size(), 4u);
    EXPECT_EQ(paint.calls().back().entry, "drawOrign");
}

// A package of one round pin at the origin, on the document's table.
pcb_package& one_pin_package(pcb_work& w) {
    w.shared_dcode_table.start(10, "C");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(w.shared_dcode_table.add_circle(1, 0, 0, 0.05));
    // The aperture is built in the order start, add, commit; the index that commit returns is what
    // the pin's flash refers to.
    const int32_t pad = w.shared_dcode_table.commit();
    pcb_package& p = w.packages.add_package("p");
    p.pin_sublayer(1, nullptr).add_flash(pad, polarity_dark, 0, 0, 0);
    return p;
}

// Parts drawn as their pins only, the view settings restored afterwards.
struct pins_only_view {
    // Initialised before the constructor body changes the switches, so it holds the settings the
    // destructor has to put back, also when an ASSERT leaves the test early.
    part_view_settings earlier = part_view;
    pins_only_view() { part_view.switches = {1, 0, 0, 0, 0, 0}; }
    ~pins_only_view() { part_view = earlier; }
};

TEST(DrawDocument, PartsThenHighlightedPinsThenMarksBeforeOrigins) {
    scoped_setting<bool> item_by_item(batched_draw_enabled, false);
    pins_only_view view;
    view_recording paint;
    auto w = recorded_work();
    add_layer(*w, "a", 11, 0xA);
    pcb_package& package = one_pin_package(*w);
    // Both parts share one package and differ only in x, so a flash at x = 2.0 can only belong to
    // U2.
    w->parts.emplace_back("U1", 1.0, 1.0, 0.0, &package, 0);
    w->parts.emplace_back("U2", 2.0, 1.0, 0.0, &package, 0);
    w->show_parts_side0 = 1;
    part_pin_record pin;
    pin.part_index = 1;
    pin.pin_index = 0;
    w->pin_cache.records.push_back(pin);
    pin.part_index = 7;  // names no part
    w->pin_cache.records.push_back(pin);
    // These are indexes into the pin cache, not pin numbers: 0 is pin 0 of U2, 1 is the record
    // whose part 7 does not exist, and 5 lies past the two records. Only the first may draw
    // anything.
    w->highlighted_pins = {0, 1, 5};
    // The origin is added before the mark, so marks coming out first shows that the draw goes list
    // by list, not by the order of adding.
    _markorg_mod(w.get(), 2, 1, 0, "origin", 3, 4, 1, 0, 0);
    _markorg_mod(w.get(), 1, 1, 0, "mark", 5, 6, 0, 0, 0.2);
    _draw(w.get(), DRAW_FILLED, nullptr);

    // Layer a at its colour, both parts in the view colour, then pin 0 of
    // U2 in the highlight colour; nothing for the pin naming no part.
    const auto shapes = drawn_shapes(paint.calls(), 0);
    // One square of the layer, one pin for each of the two parts and one highlighted pin.
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(shapes[0].first, 0xAu);
    EXPECT_EQ(shapes[1].first, part_view.colours[0]);
    EXPECT_EQ(shapes[2].first, part_view.colours[0]);
    EXPECT_EQ(shapes[3].first, 0xFFFFFFFFu);
    std::vector<recorded_call> flashes;
    for (const recorded_call& c : paint.calls())
        if (c.entry.rfind("drawObjFlash", 0) == 0) flashes.push_back(c);
    // The layer's square is a polygon and is not counted here, so the flashes are the two part
    // pins followed by the highlighted one.
    ASSERT_EQ(flashes.size(), 3u);
    EXPECT_EQ(flashes[2].position.x, 2.0) << "the highlighted pin is U2's";

    const int mark = paint.first("markorg");
    ASSERT_GE(mark, 0);
    EXPECT_GT(mark, paint.first(flashes[0].entry));
    const auto marks = paint.of("markorg");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].value, 1);
    EXPECT_EQ(marks[0].text, "mark");
    EXPECT_EQ(marks[0].angle, 0.2) << "the mark's size";
    EXPECT_EQ(marks[1].value, 2);
    EXPECT_EQ(marks[1].text, "origin");
    EXPECT_EQ(marks[1].count, 1u) << "the origin's value";
    EXPECT_EQ(paint.calls().back().entry, "drawOrign");
    // The bound i + 1 leaves out the last call, which is the origin cross just checked.
    for (size_t i = static_cast<size_t>(mark); i + 1 < paint.calls().size(); ++i)
        EXPECT_EQ(paint.calls()[i].entry, "markorg") << "nothing between the marks and the cross";
}

TEST(DrawDocument, NothingWithoutADrawObjectOrDocument) {
    // The recording is installed although no call is expected: a shell that went ahead without a
    // draw object would leave a trace in the log.
    view_recording paint;
    auto w = pcb_work::init_detached();
    add_layer(*w, "a", 11, 0xA);
    _markorg_mod(w.get(), 1, 1, 0, "m", 0, 0, 0, 0, 0);
    _draw(w.get(), 0, nullptr);
    _draw_bm(w.get(), 0, nullptr);
    _draw(nullptr, 0, nullptr);
    _drawHome(w.get());
    _setBackColor(w.get(), 1);
    _clearImage(w.get());
    _moveOffsetDP(w.get(), 1, 5);
    // Any non-null address serves as the buffer, since without a draw object nothing is written to
    // it.
    _display(w.get(), reinterpret_cast<uint8_t*>(&paint), nullptr, 3, 30);
    _zoom(w.get(), 2, 0, 0);
    const double box[] = {0, 0, 1, 1};
    _zoom_areas(w.get(), box);
    _dra_whiteline_lp(w.get(), 0, 0, 1, 1, 5);
    const draw_obj_record shape{0, 1, 0, draw_obj_square, 0, 0, 0, 0, {}, 1, {}};
    _draw_objs(w.get(), &shape, 1);
    EXPECT_TRUE(paint.calls().empty());
    EXPECT_EQ(_getBmpPtr(w.get()), nullptr);
    EXPECT_EQ(_getBmpPtr(nullptr), nullptr);
    // The three fallbacks.
    EXPECT_EQ(_LtoD(w.get(), 2.9), 2);
    // Without a view the value is truncated toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(_LtoD(w.get(), -2.9), -2);
    // A value beyond the integer range is held at the limit; a plain cast of 1e300 would be
    // undefined in C++. The null document takes the same path.
    EXPECT_EQ(_LtoD(nullptr, 1e300), INT32_MAX);
    EXPECT_EQ(_DtoL1(w.get()), 1.0);
}

TEST(View, HomeFitsTheVisibleBoardWithMargins) {
    view_recording paint;
    auto w = recorded_work();
    _drawHome(w.get());
    auto rects = paint.of("setLogicRec");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(paint.calls().front().entry, "clearImage");
    // An empty document is shown as a box from -5 to 5 with a margin of 2.5 percent on each side:
    // 10 * 0.025 = 0.25, so the view starts at -5.25 and is 10.5 wide.
    EXPECT_DOUBLE_EQ(rects[0].position.x, -5.25);
    EXPECT_DOUBLE_EQ(rects[0].position.y, -5.25);
    EXPECT_DOUBLE_EQ(rects[0].points[0].x, 10.5);
    EXPECT_DOUBLE_EQ(rects[0].points[0].y, 10.5);

    add_layer(*w, "board", 11, 1, 2, 1);           // 2..3 by 1..2
    // Lies far from the visible square, so the view would become much larger if hidden layers
    // counted.
    add_layer(*w, "hidden", 11, 1, 9, 9).visible = 0;
    paint.calls().clear();
    _drawHome(w.get());
    rects = paint.of("setLogicRec");
    ASSERT_EQ(rects.size(), 1u);
    // The square is 1 wide, so the margin is 0.025 on each side: 2 - 0.025 = 1.975 and 1 + 2 *
    // 0.025 = 1.05.
    EXPECT_DOUBLE_EQ(rects[0].position.x, 1.975);
    EXPECT_DOUBLE_EQ(rects[0].position.y, 0.975);
    EXPECT_DOUBLE_EQ(rects[0].points[0].x, 1.05);
    EXPECT_DOUBLE_EQ(rects[0].points[0].y, 1.05);
}

TEST(View, PointConversionsAndBoxes) {
    view_recording paint;
    auto w = recorded_work();
    // Board to integer window points: in place, and truncated toward zero.
    geo_point board[] = {{1.27, -1.27}, {0.0, 0.0}};
    // Filled with 9 so that an entry left unwritten would be noticed.
    int32_t pixels[4] = {9, 9, 9, 9};
    _LPtoDPex(w.get(), board, pixels, 2);
    // 1.27 * 10 - 0.5 = 12.2 and -1.27 * 10 - 0.5 = -13.2. The board array itself is overwritten,
    // so a caller that still needs the board points has to keep a copy.
    EXPECT_DOUBLE_EQ(board[0].x, 12.2);
    EXPECT_DOUBLE_EQ(board[0].y, -13.2);
    EXPECT_EQ(pixels[0], 12);
    EXPECT_EQ(pixels[1], -13);
    EXPECT_EQ(pixels[2], 0) << "-0.5 truncates to 0";
    const int32_t window[] = {19, -1};
    geo_point out[1] = {};
    _DPtoLPex(w.get(), window, out, 1);
    EXPECT_DOUBLE_EQ(out[0].x, 1.95);
    // Window point -1 gives (-1 + 0.5) / 10 = -0.05.
    EXPECT_DOUBLE_EQ(out[0].y, -0.05);
    geo_point p[] = {{1, 2}};
    _LPtoDPx(w.get(), p, 0);
    EXPECT_EQ(p[0].x, 1) << "count 0 converts nothing";
    _LPtoDPx(w.get(), p, 1);
    EXPECT_EQ(p[0].x, 9.5);
    _DPtoLPx(w.get(), p, 1);
    // There and back again: 2 becomes 19.5 on the screen and (19.5 + 0.5) / 10 = 2 on the board.
    EXPECT_DOUBLE_EQ(p[0].y, 2);

    // The box is given as two corners, (1, 2) and (4, 8), while boardpaint is handed a corner and
    // a size: 4 - 1 = 3 and 8 - 2 = 6. No margin is added, unlike in _drawHome.
    const double box[] = {1, 2, 4, 8};
    _zoom_areas(w.get(), box);
    const auto rects = paint.of("setLogicRecReal");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].position.x, 1);
    EXPECT_EQ(rects[0].position.y, 2);
    EXPECT_EQ(rects[0].points[0].x, 3);
    EXPECT_EQ(rects[0].points[0].y, 6);
}

TEST(View, HairlineAndHostFigures) {
    view_recording paint;
    auto w = recorded_work();
    // Sets the mode that the hairline has to bring back after drawing in centreline mode; without
    // a known start the second setDrawMode could not be checked.
    paint.set_mode(DRAW_FILLED);
    _dra_whiteline_lp(w.get(), 0, 0, 1, 1, 0x00FF00);
    auto lines = paint.of("drawObjLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].shape_type, SHAPE_TRACK);
    const auto modes = paint.of("setDrawMode");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].value, DRAW_CENTRELINE);
    EXPECT_EQ(modes[1].value, DRAW_FILLED);
    const auto colours = paint.of("setC");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].value, 0x00FF00);
    EXPECT_EQ(colours[1].value, 0x123456) << "the colour comes back";

    // Circles, a line between them, a square and a kind that draws nothing;
    // the circles are numbered 1 and 2 at a size per the number's length.
    paint.calls().clear();
    std::vector<draw_obj_record> records(5);
    const int32_t kinds[] = {draw_obj_numbered_circle, draw_obj_line, draw_obj_numbered_circle, draw_obj_square, 7};
    // x1 is the record's index, which lets a recorded shape or text be traced to its record: the
    // second circle is record 2.
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].kind = kinds[i];
        records[i].draw_mode = DRAW_OUTLINE;
        records[i].colour = static_cast<uint32_t>(i + 1);
        records[i].x1 = static_cast<double>(i);
        records[i].size = 0.3;
    }
    _draw_objs(w.get(), records.data(), static_cast<int32_t>(records.size()));
    lines = paint.of("drawObjLine");
    // Five records give four shapes, because kind 7 draws nothing and does not stop the ones
    // around it.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].shape_type, SHAPE_CIRCLE);
    EXPECT_EQ(lines[1].shape_type, SHAPE_TRACK);
    EXPECT_EQ(lines[2].shape_type, SHAPE_CIRCLE);
    EXPECT_EQ(lines[3].shape_type, SHAPE_CENTER_RECT);
    const auto texts = paint.of("drawObjText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "1");
    // The number counts circles, not records: the circle at record 2 is the second one and shows
    // 2.
    EXPECT_EQ(texts[1].text, "2");
    EXPECT_EQ(texts[1].position.x, 2.0);
    // A number of one digit is drawn at half the circle's size: 0.3 / 2 = 0.15.
    EXPECT_DOUBLE_EQ(texts[0].text_rec.height, 0.15);
    EXPECT_EQ(texts[0].text_rec.style, 1);
    EXPECT_EQ(paint.of("setDrawMode").back().value, DRAW_FILLED) << "the mode comes back";
    // A negative count and a null array both draw nothing, so the count of lines below is still
    // the four from before.
    _draw_objs(w.get(), records.data(), -1);
    _draw_objs(w.get(), nullptr, 3);
    EXPECT_EQ(paint.of("drawObjLine").size(), 4u);
}

TEST(View, TestPointsWithMarkersAndNumbers) {
    view_recording paint;
    auto w = recorded_work();
    // A unit circle for marker types 1 and 2, the table as it was afterwards.
    auto symbol = std::make_unique<marker_symbol>();
    symbol->outline.add_circle({0, 0}, 1.0);
    std::vector<std::unique_ptr<marker_symbol>> earlier;
    // The marker table is shared by the whole process. The earlier one is parked here and swapped
    // back by restore_table, whose destructor also runs when an ASSERT ends the test; earlier has
    // to be declared first so that it outlives restore_table.
    earlier.swap(marker_symbol_table);
    marker_symbol_table.push_back(std::move(symbol));
    struct restore {
        std::vector<std::unique_ptr<marker_symbol>>& e;
        ~restore() { marker_symbol_table.swap(e); }
    } restore_table{earlier};

    const auto point = [](double x, int32_t number, double size, int32_t side) {
        test_point_record r;
        r.marker_type = 1;
        r.x = x;
        r.y = 1;
        r.used = 1;
        r.number = number;
        r.colour = 0x42;
        r.marker_size = size;
        r.side = side;
        return r;
    };
    // Each point covers one case: size 0 with a number, a four-digit number on side 2, a point to
    // be marked unused, and a point without a number that will be selected.
    w->test_point_records = {point(1, 12, 0.0, 1), point(2, 1234, 0.2, 2), point(3, 5, 0.2, 2), point(4, -1, 0.1, 1)};
    w->test_point_records[2].used = 0;
    w->test_point_records[3].selected = 1;
    w->show_test_points_side1 = 1;
    w->show_test_points_side2 = 1;
    w->show_test_point_numbers = 1;
    w->draw_test_points();

    const auto flashes = paint.of("drawObjFlash");
    ASSERT_EQ(flashes.size(), 3u) << "the unused point is not drawn";
    const auto texts = paint.of("text_01_angleFirst");
    ASSERT_EQ(texts.size(), 2u) << "no number for -1";
    EXPECT_EQ(texts[0].text, "12");
    EXPECT_DOUBLE_EQ(texts[0].text_rec.height, 0.03) << "size 0 draws at 0.03";
    EXPECT_DOUBLE_EQ(texts[0].text_rec.char_width, 0.0) << "the width as stored";
    EXPECT_EQ(texts[1].text, "1234");
    // The number 1234 on a marker of size 0.2 is drawn 0.1 high.
    EXPECT_DOUBLE_EQ(texts[1].text_rec.height, 0.1);
    EXPECT_EQ(texts[1].position.x, 2.0);
    const auto colours = paint.of("setC");
    // One colour for each point drawn: the stored 0x42 twice, then the selection colour in place
    // of the fourth point's own 0x42.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0].value, 0x42);
    EXPECT_EQ(colours[2].value, 0xFFFFFFFF) << "selected";
    EXPECT_EQ(paint.of("setDrawMode").back().value, DRAW_OUTLINE);

    // A hidden side is not drawn.
    paint.calls().clear();
    w->show_test_points_side2 = 0;
    w->draw_test_points();
    // The two points left are those on side 1, numbers 12 and -1.
    EXPECT_EQ(paint.of("drawObjFlash").size(), 2u);
    w->show_test_points_side1 = 0;
    paint.calls().clear();
    w->draw_test_points();
    // With both sides off not even a colour or mode is set.
    EXPECT_TRUE(paint.calls().empty());
}

TEST(View, ApertureViewWithoutLayerClearsCopiesAndReturnsTheCanvas) {
    view_recording paint;
    auto w = recorded_work();
    uint8_t buffer[3 * 8 * 8] = {};
    // The start value -7 shows whether the sizes were written at all; without a layer they have to
    // stay as they are.
    double out_w = -7, out_h = -7;
    // The last argument is the layer index, and -1 names none. The view is still made, cleared and
    // copied, so the buffer does not keep an earlier picture.
    EXPECT_EQ(_drawDCodeSingle(w.get(), 0, 0, buffer, nullptr, 3, 24, 8, 8, &out_w, &out_h, -1), &fake_canvas);
    EXPECT_EQ(out_w, -7);
    EXPECT_EQ(out_h, -7);
    std::vector<std::string> entries;
    for (const recorded_call& c : paint.calls()) entries.push_back(c.entry);
    EXPECT_EQ(entries, (std::vector<std::string>{"getDrawObj", "clearImage", "setC", "setDrawMode", "wdisplayImage2"}));

    // A round aperture of 0.1: fitted with quarter margins, its size out.
    w->shared_dcode_table.start(10, "C");
    ASSERT_TRUE(w->shared_dcode_table.add_circle(1, 0, 0, 0.1));
    w->shared_dcode_table.commit();
    add_layer(*w, "pads", 11, 1);
    paint.calls().clear();
    _drawDCodeSingle(w.get(), 0, 0, buffer, nullptr, 3, 24, 8, 8, &out_w, &out_h, 0);
    EXPECT_EQ(paint.first("getDrawObj"), -1) << "the same size keeps the view";
    EXPECT_DOUBLE_EQ(out_w, 0.1);
    EXPECT_DOUBLE_EQ(out_h, 0.1);
    const auto rects = paint.of("setLogicRec");
    ASSERT_EQ(rects.size(), 1u);
    // A quarter of 0.1 is added on each side: -0.05 - 0.025 = -0.075, and the width is 0.1 * 1.5 =
    // 0.15.
    EXPECT_DOUBLE_EQ(rects[0].position.x, -0.075);
    EXPECT_DOUBLE_EQ(rects[0].points[0].x, 0.15);
    // The flash may go through either entry, so the two counts are added and only one drawing is
    // required.
    EXPECT_EQ(paint.of("drawObjFlash").size() + paint.of("drawObjFlash_angleFirst").size(), 1u);

    // Another size re-makes the view; one boardpaint would make larger than
    // asked is drawn but not copied into the smaller buffer; no size at all
    // makes nothing (a width of -1 would switch boardpaint's raster library).
    paint.calls().clear();
    _drawDCodeSingle(w.get(), 0, 0, buffer, nullptr, 3, 9, 3, 3, nullptr, nullptr, 0);
    EXPECT_GE(paint.first("DestroyDrawObj"), 0);
    EXPECT_GE(paint.first("getDrawObj"), 0);
    EXPECT_EQ(paint.first("wdisplayImage2"), -1);
    paint.calls().clear();
    EXPECT_EQ(_drawDCodeSingle(w.get(), 0, 0, buffer, nullptr, 3, 9, -1, 3, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(paint.first("getDrawObj"), -1);
}

TEST(View, SelectionViewFitsZoomsPansAndOrders) {
    view_recording paint;
    auto w = recorded_work();
    uint8_t buffer[3 * 10 * 10] = {};
    double out_w = -7, out_h = -7;
    // Without layers the box is all zeros.
    EXPECT_EQ(_spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, &out_w, &out_h, 0, 0, 0, 0), 0);
    EXPECT_EQ(out_w, 0);
    EXPECT_EQ(out_h, 0);

    // Four pads at the corners of a square, all selected.
    w->shared_dcode_table.start(10, "C");
    ASSERT_TRUE(w->shared_dcode_table.add_circle(1, 0, 0, 0.1));
    const int32_t pad = w->shared_dcode_table.commit();
    auto layer = std::make_shared<gbr_layer>("pads", &w->shared_dcode_table);
    gbr_sublayer& sub = layer->first_sublayer();
    // Added in an order that is neither of the two angular orders expected further down, so those
    // can only come from sorting.
    for (geo_point p : {geo_point{1, 1}, {0, 1}, {1, 0}, {0, 0}}) sub.add_flash(pad, polarity_dark, p.x, p.y, 0);
    w->layers.push_back(layer);
    // Nothing selected is no box either (not the empty box's size).
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, &out_w, &out_h, 0, 0, 0, 0);
    EXPECT_EQ(out_w, 0);
    layer->select_all();
    paint.calls().clear();
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, &out_w, &out_h, 0, 0, 0, 0);
    // The centres span 0 to 1 and each pad reaches 0.05 beyond, so the box runs from -0.05 to 1.05
    // and is 1.1 wide.
    EXPECT_DOUBLE_EQ(out_w, 1.1);
    EXPECT_DOUBLE_EQ(out_h, 1.1);
    const auto rects = paint.of("setLogicRec");
    ASSERT_EQ(rects.size(), 1u);
    // The same quarter margins as in the aperture view: -0.05 - 0.275 = -0.325, and 1.1 * 1.5 =
    // 1.65.
    EXPECT_DOUBLE_EQ(rects[0].position.x, -0.05 - 1.1 / 4);
    EXPECT_DOUBLE_EQ(rects[0].points[0].y, 1.65);
    EXPECT_EQ(paint.of("text_01_angleFirst").size(), 4u) << "the running numbers";
    EXPECT_GE(paint.first("wdisplayImage2"), 0);

    paint.calls().clear();
    // The argument after the sizes is the command: -1 zooms out, 1 zooms in, 4 pans. The last two
    // values are the point to zoom about, or the distances to pan by.
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, nullptr, nullptr, -1, 0, 4, 5);
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, nullptr, nullptr, 1, 0, 4, 5);
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, nullptr, nullptr, 4, 0, 4, 5);
    const auto zooms = paint.of("zoom");
    ASSERT_EQ(zooms.size(), 2u);
    // The two factors are reciprocal, so one step out and one step in bring back the same scale.
    EXPECT_DOUBLE_EQ(zooms[0].angle, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(zooms[1].angle, 1.5);
    EXPECT_EQ(zooms[1].position.x, 4);
    const auto pans = paint.of("moveOffsetDP");
    ASSERT_EQ(pans.size(), 2u);
    // One pan command becomes two calls, axis 1 by 4 pixels and then axis 2 by 5.
    EXPECT_EQ(pans[0].position.x, 1);
    EXPECT_EQ(pans[0].position.y, 4);
    EXPECT_EQ(pans[1].position.x, 2);
    EXPECT_EQ(pans[1].position.y, 5);

    // 101 and 102: by angle about the centre from the lower left pad, up and
    // down; the view's point is converted to the board first.
    // The selection's pads as (x, y) of their box centres.
    using xy = std::pair<double, double>;
    // Reads sub.selected afresh on each call, because the commands below reorder the selection
    // itself and not just what is drawn.
    const auto order = [&] {
        std::vector<xy> out;
        for (const gbr_item* item : sub.selected)
            out.emplace_back((item->bounds.x1 + item->bounds.x2) / 2, (item->bounds.y1 + item->bounds.y2) / 2);
        return out;
    };
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, nullptr, nullptr, 101, 0, 0, 0);
    // Seen from the centre (0.5, 0.5) the pads lie at 225, 315, 45 and 135 degrees, so this is one
    // anticlockwise turn from the lower left.
    EXPECT_EQ(order(), (std::vector<xy>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    _spi_select_dodraw(w.get(), 0, buffer, nullptr, 3, 30, 10, 10, nullptr, nullptr, 102, 0, 0, 0);
    // The same first pad, then the other way round.
    EXPECT_EQ(order(), (std::vector<xy>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
}

TEST(View, SwitchesOfTheDrawing) {
    auto w = pcb_work::init_detached();
    scoped_setting<int32_t> style(text_style_switch, 0);
    struct row {
        int32_t type;
        uint8_t pcb_work::*flag;
    };
    // The type numbers run against the side numbers for parts: 0 switches side 1 and 1 switches
    // side 0. For test points 3 and 4 follow the sides in order.
    const row rows[] = {{0, &pcb_work::show_parts_side1},
                        {1, &pcb_work::show_parts_side0},
                        {3, &pcb_work::show_test_points_side1},
                        {4, &pcb_work::show_test_points_side2},
                        {11, &pcb_work::show_test_point_numbers}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.type);
        _setDrawPart(w.get(), r.type, 0x101);  // the low byte counts
        EXPECT_EQ((*w).*r.flag, 1);
        _setDrawPart(w.get(), r.type, 0);
        EXPECT_EQ((*w).*r.flag, 0);
    }
    // For 21 and 22 the type itself selects the style and the value is ignored: 22 with 0 sets
    // style 1, and 21 with 7 sets style 0.
    _setDrawPart(w.get(), 22, 0);
    EXPECT_EQ(text_style_switch.load(), 1);
    _setDrawPart(w.get(), 21, 7);
    EXPECT_EQ(text_style_switch.load(), 0);
    _setDrawPart(nullptr, 0, 1);

    scoped_setting<uint32_t> colour(marker_colour, marker_colour_default);
    scoped_setting<double> size(marker_text_size, marker_text_size_default);
    // Colour and size are process-wide settings, so the call takes effect without a document;
    // hence the two scoped settings above.
    _setSpiSZColor(nullptr, 0x123, 0.2);
    EXPECT_EQ(marker_colour.load(), 0x123u);
    EXPECT_EQ(marker_text_size.load(), 0.2);
}

TEST(View, PartsInGivenColours) {
    scoped_setting<bool> item_by_item(batched_draw_enabled, false);
    pins_only_view view;
    view_recording paint;
    auto w = recorded_work();
    pcb_package& package = one_pin_package(*w);
    w->parts.emplace_back("U1", 1.0, 1.0, 0.0, &package, 0);
    w->parts.emplace_back("U2", 2.0, 1.0, 0.0, &package, 0);
    // Puts U2 on side 1 while U1 stays on side 0, so each side switch governs exactly one of the
    // parts.
    w->parts.back().side = 1;
    // Pairs of part index and colour, not in part order: U2 gets 0x22, U1 gets 0x11, and index 9
    // names no part. The count passed to the shell is in values, not pairs.
    const int32_t pairs[] = {1, 0x22, 0, 0x11, 9, 0x99, 0};
    w->show_parts_side0 = 1;
    _draw_parts_color(w.get(), pairs, 7);  // the lone last value is no pair
    auto shapes = drawn_shapes(paint.calls(), 0);
    ASSERT_EQ(shapes.size(), 1u) << "side 1 is not shown";
    EXPECT_EQ(shapes[0].first, 0x11u);
    paint.calls().clear();
    w->show_parts_side1 = 1;
    _draw_parts_color(w.get(), pairs, 3);  // (1, 0x22) only
    shapes = drawn_shapes(paint.calls(), 0);
    ASSERT_EQ(shapes.size(), 1u);
    // U1 is on a shown side but is not in the list, so it is not drawn: a part needs both a pair
    // and a shown side here.
    EXPECT_EQ(shapes[0].first, 0x22u);
    paint.calls().clear();
    w->show_parts_side0 = w->show_parts_side1 = 0;
    w->draw_parts_in_colours(pairs);
    EXPECT_EQ(drawn_shapes(paint.calls(), 0).size(), 2u) << "any side, whatever the switches";
}

TEST(Marks, ListsThroughTheShells) {
    auto w = pcb_work::init_detached();
    for (const char* name : {"m0", "m1", "m2"}) _markorg_mod(w.get(), 1, 1, 0, name, 1, 2, 3, 4, 0.5);
    // Action 2 removes by index, and its other arguments do not matter. Taking out index 0 moves
    // m1 and m2 down to 0 and 1.
    _markorg_mod(w.get(), 1, 2, 0, nullptr, 0, 0, 0, 0, 0);
    int32_t count = -1;
    const auto* marks = reinterpret_cast<const mark_exchange_record*>(_markorg_get(w.get(), 1, &count));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(marks[0].name, "m1");
    EXPECT_STREQ(marks[1].name, "m2");
    EXPECT_EQ(marks[1].x, 1);
    EXPECT_EQ(marks[1].value2, 4);
    EXPECT_EQ(marks[1].size, 0.5);

    // Bad lists, actions and indices change nothing; the last goes alone.
    for (int32_t index : {-1, 2, 1 << 30}) _markorg_mod(w.get(), 1, 2, index, nullptr, 0, 0, 0, 0, 0);
    _markorg_mod(w.get(), 3, 1, 0, "x", 0, 0, 0, 0, 0);
    _markorg_mod(w.get(), 1, 3, 0, "x", 0, 0, 0, 0, 0);
    EXPECT_EQ(w->mark_list.size(), 2u);
    _markorg_mod(w.get(), 1, 2, 1, nullptr, 0, 0, 0, 0, 0);
    ASSERT_EQ(w->mark_list.size(), 1u);
    EXPECT_EQ(w->mark_list[0].name, "m1");

    _markorg_mod(w.get(), 2, 1, 0, "o0", 1, 2, 7, 8, 9);
    _markorg_mod(w.get(), 2, 1, 0, nullptr, 3, 4, 5, 0, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(_markorg_get(w.get(), 2, &count));
    ASSERT_EQ(count, 2);
    origin_exchange_record second;
    // The origin records lie 28 bytes apart, so the second starts at byte 28. Copying the bytes
    // out puts no demand on the alignment of that address.
    std::memcpy(&second, bytes + 28, sizeof second);
    // The origin was added with a null name, which reads back as an empty string and not as a null
    // pointer.
    EXPECT_STREQ(second.name, "");
    EXPECT_EQ(second.x, 3);
    EXPECT_EQ(second.value1, 5);

    EXPECT_EQ(_markorg_get(w.get(), 3, &count), nullptr);
    // An unknown list also sets the count to 0, so a caller that looks only at the count does not
    // go on with the 2 from the call before.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_markorg_get(nullptr, 1, &count), nullptr);
    EXPECT_EQ(_markorg_get(w.get(), 1, nullptr), nullptr);
    // Clearing the document empties the marks and the origins, and an empty list is returned as
    // null with a count of 0.
    w->clear();
    EXPECT_EQ(_markorg_get(w.get(), 1, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(w->origin_list.empty());
}

}  // namespace
