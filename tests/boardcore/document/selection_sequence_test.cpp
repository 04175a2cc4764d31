// A seeded random sequence of the host's calls on one document: picks,
// rectangles, lines, inversion, deletion, moves between layers, the drawing
// tools in every mode with continuations, undo and redo, layer removal,
// reads into the outline layer through a stand-in plug-in, clearing, the
// selection's edit codes (moves, copies, turns, mirrors, into layers, job
// layers, polygons, alignment, selecting again and every flash, joining
// strokes), arcs fitted, trace names emptied, part arrays, openings in
// large pads and the questions about the selection.
// After every call the invariants of selection_fixture.h must hold. Built
// with the sanitizers, the run also shows that no item is used after it was
// freed or leaked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/pad_opening_params.h"
#include "document/exports/selection_query_exports.h"
#include "document/reading/reader_plugin.h"
#include "fake_reader_script.h"
#include "selection_fixture.h"

extern "C" {
// Declared by hand with C linkage, which carries no parameter types into the symbol: a list that
// differs from the library's definition would still link, and the call would pass wrong arguments.
bool _EDIT_aline_xyc_selc(void* work, int32_t type, int32_t a, int32_t b, const double* offset) noexcept;
int32_t _all_funs_type(void* work, int32_t type, int32_t* ints, double* doubles, void* texts) noexcept;
int32_t _select_test(void* work, int32_t op, const char*, const void*, int32_t, int32_t, void*) noexcept;
int32_t _get_pol_xor(void* work, void* params) noexcept;
}

using namespace dova::boardcore;
using dova::test::broken_invariant;
using dova::test::host_document;

namespace {

// A fixed seed makes a failure repeatable. std::mt19937 gives the same numbers everywhere, but the
// standard leaves the distributions' algorithms open, so another standard library may produce
// another sequence from this seed.
constexpr uint32_t seed = 20261214;
constexpr int calls = 10000;
// The board the points fall on [in].
constexpr double board_low = -0.5;
constexpr double board_high = 3.5;

using dova::test::drawn_kind;
using dova::test::drawn_kinds;

// Makes the calls on a document it does not own, so the document must outlive it. Every choice and
// argument comes from the one generator, so adding, removing or reordering a single draw changes
// all the calls after it.
class call_sequence {
public:
    explicit call_sequence(void* work) : work_(work), rng_(seed) {}

    // One call, chosen at random; its description.
    std::string next() {
        std::ostringstream what;
        // Both ends count, giving 120 equally likely values. Those from 100 up, one in six, go to
        // edit_or_query; below that the width of each range is its weight, so undo has 10 values,
        // redo 8 and clearing the document 1.
        const int choice = pick(0, 119);
        if (choice >= 100) {
            edit_or_query(what);
        } else if (choice < 14) {
            const geo_point p = point();
            const int32_t mode = std::array<int32_t, 3>{0, 1, -1}[pick(0, 2)];
            // Zero stands twice, so half the picks start from code 0.
            int32_t code = std::array<int32_t, 4>{0, 0, -1002, -1005}[pick(0, 3)];
            std::array<int32_t, 7> counts{};
            // The code goes in by address, so the description shows what the call left there, not
            // necessarily what was drawn.
            _EDIT_sellectObjectPoint(mode, work_, 0, &p, counts.data(), &code);
            what << "point " << mode << " (" << p.x << ", " << p.y << ") code " << code;
        } else if (choice < 26) {
            const geo_point a = point(), b = point();
            // The corners are drawn independently and not sorted, so the second may lie left of or
            // below the first.
            const double box[] = {a.x, a.y, b.x, b.y};
            // 0x80070000 does not fit a signed 32-bit number, and braces refuse the narrowing
            // without the cast. It arrives as a negative mode.
            const int32_t mode = std::array<int32_t, 5>{0x70000, 0x30000, 0xF0000, int32_t(0x80070000u), 0x1000A}[pick(0, 4)];
            std::array<int32_t, 7> counts{};
            int32_t code = 0;
            _EDIT_sellectObjectRect(pick(0, 1), work_, 0, box, mode, counts.data(), &code);
            what << "rect " << mode;
        } else if (choice < 31) {
            const geo_point a = point(), b = point();
            _EDIT_sellectLineBound(work_, &a, &b);
            what << "line";
        } else if (choice < 35) {
            std::array<int32_t, 7> counts{};
            _EDIT_sellectObjectChg(work_, 0, counts.data());
            what << "invert";
        } else if (choice < 39) {
            _EDIT_sellecDO(work_, 101, nullptr, 0.0);
            what << "delete";
        } else if (choice < 42) {
            // Half steps reach from below the first layer to the layer count: with 3 layers, pick
            // gives -1 to 6 and the values run from -0.5 to 3.0, so fractions and numbers past the
            // last layer are tried too.
            const double values[] = {0.5 * pick(-1, 2 * layers()), 0.5 * pick(-1, 2 * layers())};
            _EDIT_sellecDO(work_, 1, values, 0.0);
            what << "move to layer " << values[0] << " -> " << values[1];
        } else if (choice < 50) {
            const geo_point a = point(), b = point();
            const double g[] = {a.x, a.y, b.x, b.y, 0.01 * pick(0, 5)};
            const int32_t type = pick(0, 6);
            // With 3 layers this gives -1 to 4, so the call also meets an index before the first
            // layer and two past the last.
            const int32_t index = pick(-1, layers() + 1);
            _EDIT_add(work_, index, 0, g, 0, type);
            what << "add " << type << " on " << index;
        } else if (choice < 72) {
            draw(what);
        } else if (choice < 82) {
            _EDIT_UNDO(work_);
            what << "undo";
        } else if (choice < 90) {
            _EDIT_REDO(work_);
            what << "redo";
        } else if (choice < 94) {
            // Stays a valid range when no layer is left: the index is then -1 or 0, and neither
            // names a layer.
            const int32_t index = pick(-1, layers());
            _removeLayer(work_, index);
            what << "remove layer " << index;
        } else if (choice < 98) {
            const int32_t index = pick(-1, layers());
            _readGerbData_tolay(work_, "board", nullptr, 1, nullptr, index);
            what << "read to the outline layer " << index;
        } else if (choice < 99) {
            _clear(work_);
            what << "clear";
        } else {
            _EDIT_sellectClear(work_);
            what << "clear selection";
        }
        return what.str();
    }

private:
    // Both ends are included, and low must not exceed high.
    int32_t pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(rng_); }
    double coordinate() { return std::uniform_real_distribution<double>(board_low, board_high)(rng_); }
    // Braces evaluate from left to right, so x is drawn before y; as arguments of an ordinary
    // function call the order would be open.
    geo_point point() { return {coordinate(), coordinate()}; }
    // Asked afresh each time, because the calls add and remove layers.
    int32_t layers() const { return static_cast<pcb_work*>(work_)->layer_count(); }

    // A drawing tool: a mode of every kind, a kind, sometimes continuing
    // the action before.
    void draw(std::ostringstream& what) {
        const int32_t mode = std::array<int32_t, 8>{10, 11, 12, 13, 2, -1, -2, -3}[pick(0, 7)];
        const bool continues = pick(0, 1) == 1;
        if (pick(0, 15) == 0) {
            const char text[] = "DOVA";
            // The text travels through the point parameter, and 4 counts its characters without
            // the closing zero. Read as points, that count would run far past the array.
            _EDIT_bmp_gbr_add(work_, mode, reinterpret_cast<const geo_point*>(text), 4, 2002, 1);
            what << "qr code, mode " << mode;
            return;
        }
        const drawn_kind k = drawn_kinds[static_cast<size_t>(pick(0, drawn_kinds.size() - 1))];
        std::vector<geo_point> p;
        for (int32_t i = 0; i < k.points; ++i) p.push_back(point());
        // Widths, radii and angles where the kind reads them.
        if (k.code == 5 || k.code == 7) p[2] = {0.01 * pick(0, 4), 0.0};
        if (k.code == 11 || k.code == 12) p[0] = {0.01 * pick(0, 4), 0.0};
        // Both values are multiples of 30 from 0 to 360, so equal pairs and the pair 0 and 360
        // come up. Writing p[2] here and for kinds 5 and 7 needs at least three points listed for
        // those kinds in drawn_kinds.
        if (k.code == 8 || k.code == 17) p[2] = {30.0 * pick(0, 12), 30.0 * pick(0, 12)};
        // The sign carries the continuation: -5 is kind 5 continuing the action before.
        const int32_t code = continues ? -k.code : k.code;
        // Mode 2 takes a number from 1 to 15 in place of the kind, so the continuation has no
        // effect there.
        _EDIT_bmp_gbr_add(work_, mode, p.data(), k.points, mode == 2 ? pick(1, 15) : code, pick(0, 1));
        what << "draw mode " << mode << " code " << code;
    }

    // The selection's edit codes and the questions about it; the lists the
    // questions hand out are read whole.
    void edit_or_query(std::ostringstream& what) {
        // 1004 stands twice and so comes up in 2 of 18 draws.
        static constexpr std::array<int32_t, 18> codes{1001, 1002, 1003, 1004, 1005, 1006, 3001, 5001, 6001,
                                                        60001, 60002, 60003, 60005, 70001, 1004, 2, 3, 1010};
        const int choice = pick(0, 10);
        if (choice == 10) {
            processing(what);
            return;
        }
        if (choice < 5) {
            // Four times in five 70001 ends the turn without a call, and its empty description
            // leaves a blank line in the trail of a failure.
            const int32_t code = codes[static_cast<size_t>(pick(0, codes.size() - 1))];
            // Polygons of a large selection take long: rarely.
            if (code == 70001 && pick(0, 4) != 0) return;
            // Codes 1005 and 1006 get a half step from -1.0 up to the layer count as their first
            // value, the others a board coordinate.
            const double values[] = {code >= 1005 && code <= 1006 ? 0.5 * pick(-2, 2 * layers()) : coordinate(),
                                     coordinate()};
            const double value = std::array<double, 4>{0.0, -1.0, 90.0, 0.01}[pick(0, 3)];
            _EDIT_sellecDO(work_, code, values, value);
            what << "edit " << code << " (" << values[0] << ", " << values[1] << ") " << value;
        } else if (choice < 6) {
            const double offset[] = {coordinate(), coordinate()};
            const int32_t type = pick(0, 5), a = pick(-1, layers()), b = pick(-1, layers());
            _EDIT_aline_xyc_selc(work_, type, a, b, offset);
            what << "align pads " << type << " of " << a << ", " << b;
        } else if (choice < 7) {
            // The call is not told the array's length, so the 100 elements must cover all it
            // writes.
            std::array<double, 100> areas{};
            _getObjsArea(work_, areas.data());
            _getObjsLength(work_);
            _lay_objects_Area(work_, pick(-1, layers()));
            geo_point* first = nullptr;
            const int32_t n = _getObjsInfo(work_, &first);
            double sum = 0;
            // Each measure is six points. Adding them up touches the whole list, so the sanitizers
            // report one that is shorter than its count or already freed.
            for (int32_t i = 0; i < 6 * n; ++i) sum += first[i].x;
            what << "areas, length, " << n << " measures (" << sum << ")";
        } else if (choice < 9) {
            const int32_t index = pick(-1, layers());
            pad_info_record* rows = nullptr;
            const int32_t n = _getPadsInfo(work_, &rows, index);
            // About one row in four is flagged, directly in the list the call handed out. This has
            // to come before the deletion below, after which the rows are not touched here.
            for (int32_t i = 0; i < n; ++i) rows[i].flag = pick(0, 3) == 0;
            // Sometimes the board changes between the list and its flags.
            if (pick(0, 1) == 0) _EDIT_sellecDO(work_, 101, nullptr, 0.0);
            // The null list makes this the second half of the exchange, in which the flags written
            // above are taken back.
            _getPadsInfo(work_, nullptr, index);
            what << "pad list of " << index << ": " << n << " rows, flagged back";
        } else {
            const geo_point p = point();
            const int32_t mode = pick(0, 2);
            geo_point* first = nullptr;
            const bool found = _getObjObjDistance(work_, &first, &p, mode);
            double sum = 0;
            // The list's length depends on the mode: 6 points for mode 0, 9 for mode 1 and 3 for
            // mode 2. Without a find, first may still be null and is not read.
            if (found)
                for (int32_t i = 0; i < (mode == 2 ? 3 : mode == 1 ? 9 : 6); ++i) sum += first[i].x;
            what << "distance mode " << mode << (found ? " found " : " none ") << sum;
        }
    }

    // Arcs fitted, trace names emptied, a part array and openings in the
    // selected pads.
    void processing(std::ostringstream& what) {
        // Reached by one call in 66, about 150 times in a run, so each of the four branches gets
        // fewer than 40 turns on average.
        const int choice = pick(0, 3);
        if (choice == 0) {
            _select_test(work_, 1, nullptr, nullptr, 0, 0, nullptr);
            what << "fit arcs";
        } else if (choice == 1) {
            _select_test(work_, 52, nullptr, nullptr, 0, 0, nullptr);
            what << "clear trace names";
        } else if (choice == 2) {
            int32_t ints[1] = {pick(0, 1)};
            double d[4] = {coordinate(), coordinate(), 0.5 * pick(0, 6), 0.5 * pick(0, 6)};
            _all_funs_type(work_, 50002, ints, d, nullptr);
            what << "part array " << ints[0];
        } else {
            // The ranges take in size and gap zero, a negative keepout gap of -0.005, and keepout
            // layers -1 and one past the last.
            pad_opening_params p;
            p.opening_kind = pick(0, 4);
            p.opening_size = 0.02 * pick(0, 3);
            p.opening_gap = 0.01 * pick(0, 2);
            p.keepout_layer = pick(-1, layers());
            p.keepout_gap = 0.005 * pick(-1, 1);
            p.auto_angle = pick(0, 1);
            _get_pol_xor(work_, &p);
            what << "openings kind " << p.opening_kind << " size " << p.opening_size;
        }
    }

    void* work_;
    std::mt19937 rng_;
};

// The stand-in read: one or two layers of a few squares each.
int32_t read_squares(dova::test::fake_reader_read& r) {
    // Counts over all reads of the process, so the reads alternate between one layer and two,
    // beginning with one.
    static int reads = 0;
    const int layers = 1 + reads++ % 2;
    for (int l = 0; l < layers; ++l) {
        auto* sub = static_cast<gbr_sublayer*>(r.callbacks.open_layer(r.work, "read.gbr", 11));
        if (!sub) return 0;
        for (int i = 0; i < 3; ++i) {
            // Squares of side 0.5 start at 0, 0.7 and 1.4 on the diagonal and do not touch. The
            // second layer is shifted by 0.1 and overlaps the first; its last corner at 2.0 still
            // lies where the random points fall.
            const double x = 0.7 * i + 0.1 * l;
            const std::array<geo_point, 4> p{{{x, x}, {x + 0.5, x}, {x + 0.5, x + 0.5}, {x, x + 0.5}}};
            sub->add_polygon(polarity_dark, p.data(), 4);
        }
    }
    return 1;
}

TEST(SelectionSequence, RandomCallsKeepTheDocumentSound) {
    app_mode = app_mode_main;
    host_document doc;
    ASSERT_EQ(dova::test::read_fixture(doc.handle, "gerber/boards/core/core.GTL", 11), 1);
    use_reader_plugin_file(1, dova::test::test_module("fake_reader_gerber.so").string());
    dova::test::set_fake_reader_script(read_squares);

    call_sequence sequence(doc.handle);
    std::vector<std::string> recent;
    // That the run did reach the states it is about: steps to undo and
    // redo, and selected items.
    size_t most_steps = 0;
    // Counts calls, not layers: the break below stops at the first layer with a selection, which
    // keeps the number comparable with calls.
    int with_selection = 0;
    for (int i = 0; i < calls; ++i) {
        recent.push_back(sequence.next());
        // Taken after every call, since the count can fall again before the run ends.
        most_steps = std::max(most_steps, doc->history.step_count());
        for (const layer_ptr& l : doc->layers)
            if (dova::test::selected_count(*l) > 0) {
                ++with_selection;
                break;
            }
        if (recent.size() > 8) recent.erase(recent.begin());
        // Checked after each call, so the first broken invariant names the call that caused it,
        // and the trail shows that call and up to seven before it.
        const std::string broken = broken_invariant(doc.handle);
        if (broken.empty()) continue;
        std::string trail;
        for (const std::string& s : recent) trail += "\n  " + s;
        FAIL() << "call " << i << ": " << broken << "; the last calls:" << trail;
    }
    // Without these two bounds a run whose calls were all refused would pass. More than 1000 of
    // the 10000 calls must leave something selected.
    EXPECT_GE(most_steps, 5u);
    EXPECT_GT(with_selection, calls / 10);
    // The plug-in file, the script and the reader state outlive this document, so they are put
    // back for the tests that follow.
    use_reader_plugin_file(1, "");
    dova::test::set_fake_reader_script(nullptr);
    reader_state = reader_idle;
}

}  // namespace
