// Part names from the character layer's texts, by prefix and at the
// positions the host drops selected texts on; the placement texts; all
// through the flat shells.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/exports/naming_exports.h"
#include "document/parts/naming_state.h"
#include "model/trace_signature.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::add_round;
using dova::test::host_document;
using dova::test::new_layer;

namespace {

// Layer kinds as the naming code tells them apart: names are read from character layers, placement
// texts from the two placement layers. Kind 11, used below, is none of these.
constexpr int32_t kind_characters = 8;
constexpr int32_t kind_placement_top = 5;
constexpr int32_t kind_placement_bottom = 6;

// A text item of height 0.1 with its insertion point at p, in the layer's
// first sub-layer; selected when asked.
gbr_item* add_text(gbr_layer& l, const char* s, geo_point p, bool selected = false) {
    text_record r;
    r.height = 0.1;
    r.char_width = 0.08;
    r.x = p.x;
    r.y = p.y;
    r.text = s;
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_text(r);
    // The text just added is the last item. The returned pointer stays owned by the sub-layer and
    // must not be used after the layer is cleared.
    gbr_item* item = sub.items.back().get();
    EXPECT_EQ(item->kind(), item_kind_text);
    EXPECT_LE(item->bounds.x1, item->bounds.x2) << s;
    if (selected) sub.selected.push_back(item);
    return item;
}

// A package of one rectangular pad, w by h, centred on the package origin.
pcb_package& box_package(pcb_work& w, double width, double height) {
    pcb_package& p = w.packages.add_package("box");
    // The pad is a flash that refers to its aperture by number, so the aperture has to be in the
    // work's shared table before the flash is added.
    const int32_t number = w.shared_dcode_table.find_or_make_rect(width, height)->number();
    p.pin_sublayer(1, "1").add_flash(number, polarity_dark, 0.0, 0.0, 0.0);
    return p;
}

std::vector<std::string> part_names(const pcb_work& w) {
    std::vector<std::string> out;
    for (const pcb_part& p : w.parts) out.push_back(p.name);
    return out;
}

class PartNaming : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so doc starts without parts or layers, and
    // the mode is set again each time.
    void SetUp() override { app_mode = app_mode_main; }
    host_document doc;
};

TEST_F(PartNaming, PrefixNamesEveryPartByItsPlace) {
    for (double x : {0.0, 1.0, 2.0}) doc->parts.emplace_back("old", x, 0.0, 0.0, nullptr, 0);
    // The result is the number of parts named. Having no package does not exclude a part here,
    // unlike when texts are dropped on parts.
    EXPECT_EQ(_givePsName_auto_pstr(doc.handle, "R"), 3);
    EXPECT_EQ(part_names(*doc), (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_EQ(_givePsName_auto_pstr(doc.handle, nullptr), 0);
    EXPECT_EQ(part_names(*doc), (std::vector<std::string>{"R1", "R2", "R3"})) << "no prefix, no change";
}

TEST_F(PartNaming, EachTextNamesItsNearestPartAndTheLaterTextWins) {
    doc->parts.emplace_back("A", 0.0, 0.0, 0.0, nullptr, 0);
    doc->parts.emplace_back("B", 5.0, 0.0, 0.0, nullptr, 0);
    doc->parts.emplace_back("C", 9.0, 9.0, 0.0, nullptr, 0);
    gbr_layer& chars = new_layer(*doc, "get_X/Y", kind_characters);
    // By insertion point, U7 lies 0.4 from B and 4.6 from A, and R1 about 0.22 from A. C is
    // nearest to none of the texts read and keeps its name.
    add_text(chars, "U7", {4.6, 0.0});
    add_text(chars, "U8", {5.2, 0.3});  // also nearest B, and later
    // X9, added next, lies exactly on C, so C would be renamed if layers of other kinds were read.
    add_text(chars, "R1", {0.2, 0.1});
    // Texts of other layers are not read.
    add_text(new_layer(*doc, "silk", 11), "X9", {9.0, 9.0});

    _givePsName_auto(doc.handle, 0);
    EXPECT_EQ(part_names(*doc), (std::vector<std::string>{"A", "B", "C"})) << "flag 0 names nothing";
    _givePsName_auto(doc.handle, 1);
    EXPECT_EQ(part_names(*doc), (std::vector<std::string>{"R1", "U8", "C"}));
}

TEST_F(PartNaming, PlacementTextsListTopThenBottomAndAreRebuiltEachCall) {
    // The bottom layer is made first on purpose: the list still has to begin with the top side, so
    // its order comes from the side and not from the layer order.
    gbr_layer& bottom = new_layer(*doc, "bottom", kind_placement_bottom);
    gbr_layer& top = new_layer(*doc, "top", kind_placement_top);
    // Thirty characters, more than a record holds. The text is cut to its first 23, A to W, and
    // still ends with a terminator.
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    const gbr_item* b = add_text(bottom, "C3", {2.0, 2.0});
    const gbr_item* t = add_text(top, thirty.c_str(), {1.0, 1.0});
    add_round(top, {3.0, 3.0});  // not a text

    int32_t count = -1;
    const placement_text_record* list = _get_TBTexts(doc.handle, &count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0].text, thirty.substr(0, 23).c_str());
    EXPECT_EQ(list[0].side, 1);
    EXPECT_DOUBLE_EQ(list[0].x, t->ref_point().x);
    EXPECT_DOUBLE_EQ(list[0].y, t->ref_point().y);
    EXPECT_STREQ(list[1].text, "C3");
    EXPECT_EQ(list[1].side, 2);
    EXPECT_DOUBLE_EQ(list[1].x, b->ref_point().x);
    // Copied before the next call, because that call rebuilds the list behind the returned
    // pointer.
    const std::vector<placement_text_record> first(list, list + count);

    list = _get_TBTexts(doc.handle, &count);
    ASSERT_EQ(count, 2) << "the list is emptied before each call";
    // This compares raw bytes, including those after the end of a short text such as C3, so a
    // record has to be filled completely and not just up to the terminator.
    EXPECT_EQ(std::memcmp(list, first.data(), sizeof(placement_text_record) * 2), 0);

    bottom.clear();
    top.clear();
    // An empty result is a null pointer with a count of 0, so callers have to look at the count
    // before reading the list.
    EXPECT_EQ(_get_TBTexts(doc.handle, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(PartNaming, SingleCodesSelectAPartAndSetItsValues) {
    doc->parts.emplace_back("A", 0.0, 0.0, 0.0, nullptr, 0);
    doc->parts.emplace_back("B", 1.0, 0.0, 0.0, nullptr, 0);
    // Code 1 selects. Part numbers count from 1 while selected_parts holds indices from 0, so
    // number 2 is stored as 1.
    _givePsName_single(doc.handle, 2, nullptr, 1);
    EXPECT_EQ(doc->selected_parts, std::vector<int32_t>{1});
    _givePsName_single(doc.handle, 3, nullptr, 1);
    EXPECT_TRUE(doc->selected_parts.empty()) << "cleared, and no part 3";

    double values[1];
    const int32_t number = 77;
    // Code 2 reads an integer from the start of the buffer declared as doubles. The bytes are
    // copied with memcpy because converting 77 to a double would store a different pattern.
    std::memcpy(values, &number, sizeof number);
    _givePsName_single(doc.handle, 1, values, 2);
    EXPECT_EQ(doc->parts[0].mount_kind, 77);
    EXPECT_EQ(doc->parts[0].extra_int, 0) << "the group number stays";
    values[0] = 12.5;
    // Code 3 takes the same buffer as a real number.
    _givePsName_single(doc.handle, 2, values, 3);
    EXPECT_EQ(doc->parts[1].value, 12.5);
    _givePsName_single(doc.handle, 9, values, 3);  // no such part: nothing
}

TEST_F(PartNaming, MatchToleranceTakenOnlyInsideItsRange) {
    struct row {
        const char* name;
        double t;
        double expected;  // the first tolerance afterwards
    };
    const double start = 0.001;
    // The accepted range is open at both ends, from -1e-10 to 1. A tiny negative value inside it
    // is used by its magnitude, so -1e-11 sets 1e-11, while -1e-10 and 1.0 themselves change
    // nothing.
    const row rows[] = {
        {"inside", 0.01, 0.01},
        {"tiny negative, by magnitude", -1e-11, 1e-11},
        {"negative", -0.5, start},
        {"one", 1.0, start},
        {"low end", -1e-10, start},
    };
    for (const int32_t code : {101, 102}) {
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            // Each row starts from 0.001 again, so a refused value shows as that number and not as
            // the result of the row before.
            set_pattern_tolerances(start);
            // The document has no parts, so number 1 names none. The tolerance is taken all the
            // same.
            _givePsName_single(doc.handle, 1, &r.t, code);
            EXPECT_DOUBLE_EQ(match_tolerance(), r.expected);
            EXPECT_DOUBLE_EQ(position_tolerance.load(), r.expected);
            // The measure tolerance follows at twice the given value: 0.01 gives 0.02.
            EXPECT_DOUBLE_EQ(measure_tolerance.load(), 2 * r.expected);
        }
    }
    // The tolerances outlive the test and would affect later ones, so the defaults are put back.
    // This call sets all three, therefore the two separate defaults have to be assigned after it.
    set_pattern_tolerances(shape_match_tolerance_default);
    position_tolerance = position_tolerance_default;
    measure_tolerance = measure_tolerance_default;
}

// --- Selected text positions and naming at dropped positions.

TEST_F(PartNaming, SelectedTextPositionsNeedSelectedTextsOnACharacterLayer) {
    // Preset to -1 so that the expected 0 proves the count is written even when nothing is
    // returned.
    int32_t count = -1;
    std::array<double, 4> box{};
    gbr_layer& silk = new_layer(*doc, "silk", 11);
    add_text(silk, "R1", {0, 0}, true);
    EXPECT_EQ(_getxyselected(doc.handle, box.data(), &count), nullptr) << "no character layer";
    EXPECT_EQ(count, 0);

    gbr_layer& chars = new_layer(*doc, "get_X/Y", kind_characters);
    add_text(chars, "R2", {1, 1});  // not selected
    gbr_item* flash = add_round(chars, {2, 2});
    // The layer now has a text that is not selected and a selected item that is no text. Neither
    // is enough; one item must be both.
    chars.first_sublayer().selected.push_back(flash);
    count = -1;
    EXPECT_EQ(_getxyselected(doc.handle, box.data(), &count), nullptr) << "a selected flash is no text";
    EXPECT_EQ(count, 0);
}

TEST_F(PartNaming, SelectedTextsRelativeToTheirCommonCentre) {
    gbr_layer& chars = new_layer(*doc, "get_X/Y", kind_characters);
    const gbr_item* one = add_text(chars, "R1", {1.0, 2.0}, true);
    int32_t count = 0;
    std::array<double, 4> box{};
    xy_text_record* r = _getxyselected(doc.handle, box.data(), &count);
    ASSERT_EQ(count, 1);
    // With a single text the common centre is that text's own, so both offsets are 0.
    EXPECT_DOUBLE_EQ(r[0].dx, 0.0);
    EXPECT_DOUBLE_EQ(r[0].dy, 0.0);
    EXPECT_STREQ(r[0].text, "R1");
    // The caller's box is filled as x1, y1, x2, y2, and its centre is the point the offsets are
    // measured from.
    EXPECT_EQ(box, (std::array<double, 4>{one->bounds.x1, one->bounds.y1, one->bounds.x2, one->bounds.y2}));

    // A second character layer's selection joins in layer order.
    gbr_layer& more = new_layer(*doc, "more", kind_characters);
    const gbr_item* two = add_text(more, "C12", {5.0, 2.0}, true);
    r = _getxyselected(doc.handle, box.data(), &count);
    ASSERT_EQ(count, 2);
    // The centre is that of the joint box and not the mean of the two insertion points. The two
    // differ when the texts are of unequal length, as R1 and C12 are.
    const double cx = (std::min(one->bounds.x1, two->bounds.x1) + std::max(one->bounds.x2, two->bounds.x2)) / 2;
    EXPECT_DOUBLE_EQ(r[0].dx, one->ref_point().x - cx);
    EXPECT_DOUBLE_EQ(r[1].dx, two->ref_point().x - cx);
    EXPECT_STREQ(r[0].text, "R1");
    EXPECT_STREQ(r[1].text, "C12");
}

TEST_F(PartNaming, DroppedTextsNameThePartsUnderThem) {
    pcb_package& pkg = box_package(*doc, 1.0, 0.5);  // box -0.5..0.5 by -0.25..0.25
    doc->parts.emplace_back("U1", 10.0, 10.0, 90.0, &pkg, 0);  // turned: tested unturned
    doc->parts.emplace_back("U2", 20.0, 10.0, 0.0, &pkg, 0);
    doc->parts.emplace_back("NOPKG", 30.0, 10.0, 0.0, nullptr, 0);
    // Where the texts are dropped; each record's offset is added to it. An offset of (10, 0)
    // therefore lands on (20, 10), the centre of U2.
    const geo_point at{10.0, 10.0};
    struct row {
        const char* name;
        std::vector<xy_text_record> records;
        bool result;
        std::vector<std::string> names;
    };
    const auto rec = [](double dx, double dy, const char* text) {
        xy_text_record r;
        r.dx = dx;
        r.dy = dy;
        r.text = text;
        return r;
    };
    // A hit on the border counts. The point is tested against the box without the part's rotation:
    // (0, 0.45) from U1 is outside the 0.25 half height, though the turned box would hold it. One
    // miss cancels the whole drop, so R3 names nothing although it hits U2.
    const std::vector<row> rows = {
        {"on the border of the box", {rec(0.5, 0.25, "R1")}, true, {"R1", "U2", "NOPKG"}},
        {"outside the unturned box, inside the turned one", {rec(0.0, 0.45, "R2")}, false, {"U1", "U2", "NOPKG"}},
        {"one of two misses: nothing renamed", {rec(10.0, 0.0, "R3"), rec(0.0, 5.0, "R4")}, false,
         {"U1", "U2", "NOPKG"}},
        {"a part without package is no target", {rec(20.0, 0.0, "R5")}, false, {"U1", "U2", "NOPKG"}},
        {"two records on one part: the later", {rec(10.0, 0.0, "R6"), rec(10.1, 0.1, "R7"), rec(0, 0, "R8")}, true,
         {"R8", "R7", "NOPKG"}},
        {"no records", {}, true, {"U1", "U2", "NOPKG"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A row that succeeds renames these two parts, so their names are restored before each
        // one. NOPKG keeps its name in all rows.
        doc->parts[0].name = "U1";
        doc->parts[1].name = "U2";
        EXPECT_EQ(_getxyselected2(doc.handle, r.records.data(), static_cast<int32_t>(r.records.size()), &at),
                  r.result);
        EXPECT_EQ(part_names(*doc), r.names);
    }
}

TEST_F(PartNaming, DroppedTextsNameNothingOnABoardWithoutParts) {
    xy_text_record r;
    r.text = "R1";
    const geo_point at{0, 0};
    // A missing target makes the call fail. That differs from an empty record list on a board with
    // parts, which succeeds without renaming.
    EXPECT_FALSE(_getxyselected2(doc.handle, &r, 1, &at));
    EXPECT_FALSE(_getxyselected2(doc.handle, nullptr, 1, &at));
}

}  // namespace
