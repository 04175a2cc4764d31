// The reference designator list's logic: find scores, the sort by each
// column with its one direction flag, and rows that outlive the records
// they were filled from.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/parts/designator_list_edit.h"
#include "services/gbk_text.h"

namespace {

using E = designator_list_edit;

// The texts are bare pointers, so what they point to must stay alive until FillPartList has run.
// String literals meet this by themselves.
struct placed {
    const char* name;
    const char* shape;
    double x, y, angle;
    int32_t through_hole, bottom;
};

// Records as boardcore hands them: texts owned by the caller's storage.
std::vector<xy_record> records_of(const std::vector<placed>& parts) {
    std::vector<xy_record> out;
    for (const placed& p : parts) {
        xy_record r;
        r.label = p.name;
        r.label2 = p.shape;
        r.x = p.x;
        r.y = p.y;
        r.angle = p.angle;
        r.xy_value = p.through_hole;
        r.bottom = p.bottom;
        out.push_back(r);
    }
    return out;
}

// Reads the cells from the top row down, so the result shows the order the last sort left.
std::vector<std::string> column_of(const E& e, int column) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < e.row_count(); ++r) out.push_back(WideToGbk(e.cell(r, column)));
    return out;
}

// C1 and c1 differ only in case, c1 and R2 share x = 2 to show how ties are kept, and R10 carries
// the default shape text, which is hidden in its cell but still takes part in sorting.
const std::vector<placed> four = {
    {"C1", "0603", 1.0, 3.0, 90.0, 0, 0},
    {"R10", "_d_e_f_a_u_l_t_s_h_a_p_e_", 3.0, 1.0, 0.0, 1, 0},
    {"c1", "0402", 2.0, 2.0, 180.0, 0, 1},
    {"R2", "0805", 2.0, 4.0, 45.5, 1, 1},
};

// The scores add 1 for each matching leading byte, 100 when the text is used up and 100 when the
// name is. So c1 against C1 gives 2 + 100 + 100 = 202, and against C10 only 102. Counting stops at
// the first difference: c1 against R1 scores 0 although the second bytes agree. Case is not
// symmetric, since a lower-case text matches an upper-case name but not the reverse.
TEST(DesignatorFind, ScoresMatchedBytesAndWholeMatches) {
    struct row {
        const char* text;
        const char* name;
        int score;
    } rows[] = {
        {"c1", "C1", 202}, {"c1", "C10", 102}, {"c1", "C2", 1}, {"c1", "R1", 0},
        {"C1", "c1", 0},   {"", "", 200},      {"", "C1", 100}, {"r1x", "R1", 102},
    };
    for (const row& r : rows) EXPECT_EQ(FindScore(r.text, r.name), r.score) << r.text << " / " << r.name;
}

TEST(DesignatorFind, TheFirstBestRowWins) {
    designator_sort_state sort;
    E e(sort, {});
    EXPECT_EQ(e.FindPart(u"x"), -1) << "no rows, no winner";
    const std::vector<xy_record> r = records_of(four);
    e.FillPartList(r);
    EXPECT_EQ(e.FindPart(u"c1"), 0);   // C1 and c1 both score 202: the first
    EXPECT_EQ(e.FindPart(u"C1"), 0);
    EXPECT_EQ(e.FindPart(u"r1"), 1);   // R10: 102, R2: 1
    EXPECT_EQ(e.FindPart(u"zz"), 0);   // all 0: still a winner
    EXPECT_EQ(e.FindPart(u""), 0);     // all 100
    // Among the first four names an empty text scores 100 each, so row 0 wins. The added empty
    // name is used up as well and beats them from the last row.
    std::vector<placed> with_empty = four;
    with_empty.push_back({"", "x", 0, 0, 0, 0, 0});
    const std::vector<xy_record> r2 = records_of(with_empty);
    e.FillPartList(r2);
    EXPECT_EQ(e.FindPart(u""), 4) << "an empty name scores 200 against an empty text";
}

TEST(DesignatorSort, ComparePartRowsPerColumn) {
    const std::vector<xy_record> r = records_of(four);
    designator_sort_state sort;
    E e(sort, {});
    e.FillPartList(r);
    // These are references into the list's own rows, so the list must not be refilled or sorted
    // while the table below uses them.
    const designator_row& c1 = e.row(0);
    const designator_row& r10 = e.row(1);
    const designator_row& lower_c1 = e.row(2);
    const designator_row& r2 = e.row(3);
    struct row {
        const char* name;
        int column;
        const designator_row& a;
        const designator_row& b;
        int order;
    } rows[] = {
        {"id never orders", E::col_id, c1, r10, 0},
        {"names byte-wise, upper before lower", E::col_name, c1, lower_c1, -1},
        {"names R10 before R2", E::col_name, r10, r2, -1},
        {"through-hole after surface mount", E::col_type, r10, c1, 1},
        {"bottom after top", E::col_side, c1, r2, -1},
        {"shapes by the stored text, the hidden one too", E::col_shape, r10, c1, 1},
        {"x", E::col_x, c1, r10, -1},
        {"equal x are equal", E::col_x, lower_c1, r2, 0},
        {"y", E::col_y, c1, r10, 1},
        {"angle", E::col_angle, r2, c1, -1},
        {"a column beyond the table", 9, c1, r10, 0},
    };
    // Each pair is compared both ways, because a sort needs the sign to turn when the rows are
    // swapped. The results are exactly -1, 0 or 1, not just any negative or positive number.
    for (const row& t : rows) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(ComparePartRows(t.a, t.b, t.column), t.order);
        EXPECT_EQ(ComparePartRows(t.b, t.a, t.column), -t.order);
    }
}

// The direction belongs to the shared sort state, not to a column. Each accepted click turns it
// before sorting, so the result depends on how many clicks came before, whichever columns they
// hit.
TEST(DesignatorSort, EveryClickFlipsTheOneDirectionFlag) {
    const std::vector<xy_record> r = records_of(four);
    designator_sort_state sort;
    E e(sort, {});
    e.FillPartList(r);
    // The first click after the start sorts descending: largest x first,
    // the two at x = 2 in list order.
    ASSERT_TRUE(e.OnColumnClick(E::col_x));
    EXPECT_EQ(column_of(e, E::col_name), (std::vector<std::string>{"R10", "c1", "R2", "C1"}));
    EXPECT_FALSE(sort.ascending);
    // A click on another column: ascending.
    ASSERT_TRUE(e.OnColumnClick(E::col_y));
    EXPECT_EQ(column_of(e, E::col_name), (std::vector<std::string>{"R10", "c1", "C1", "R2"}));
    EXPECT_TRUE(sort.ascending);
    EXPECT_EQ(sort.column, E::col_y);
    // ID orders nothing, but the flag turns all the same.
    ASSERT_TRUE(e.OnColumnClick(E::col_id));
    // All rows compare equal by ID, so the order of the y sort before it must survive, even with
    // the direction now descending.
    EXPECT_EQ(column_of(e, E::col_name), (std::vector<std::string>{"R10", "c1", "C1", "R2"}));
    EXPECT_FALSE(sort.ascending);
    // The ID cell numbers the rows as they are shown; it does not travel with a part when the list
    // is sorted.
    EXPECT_EQ(column_of(e, E::col_id), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Columns outside the table are ignored.
    EXPECT_FALSE(e.OnColumnClick(-1));
    EXPECT_FALSE(e.OnColumnClick(E::column_count));
    EXPECT_FALSE(sort.ascending);
    // The flag outlives the list: a new list continues it.
    E again(sort, {});
    again.FillPartList(r);
    // The state was left descending by the ID click, so this first click on the new list sorts
    // ascending. Names go by byte value, which puts c1 after R2.
    again.OnColumnClick(E::col_name);
    EXPECT_EQ(column_of(again, E::col_name), (std::vector<std::string>{"C1", "R10", "R2", "c1"}));
}

// The callback collects the part numbers that ShowRow reports, so the test can tell a row's place
// on screen from its place in the filled list.
TEST(DesignatorRows, CellsAndPartsOutliveTheRecords) {
    std::vector<int32_t> shown;
    designator_sort_state sort;
    E e(sort, [&shown](int32_t part) { shown.push_back(part); }, [] { return 1.0; });
    {
        // Texts and records of a list boardcore then replaces.
        auto names = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"U1", "U2"});
        auto shape = std::make_unique<std::string>("QFN_d_e_f_a_u_l_t_s_h_a_p_e_x");
        std::vector<xy_record> r = records_of({{(*names)[0].c_str(), "SO8", 0.5, 0.25, 12.34, 1, 1},
                                               {(*names)[1].c_str(), shape->c_str(), 0.1, 0.75, 0.0, 0, 0}});
        e.FillPartList(r);
        // Overwriting at the same length changes the characters in place. A row that had kept a
        // pointer instead of a copy would now show Z's, and one that had kept a record would read
        // zeros after the memset.
        for (std::string& n : *names) n.assign(n.size(), 'Z');
        shape->assign(shape->size(), 'Z');
        std::memset(static_cast<void*>(r.data()), 0, r.size() * sizeof(xy_record));
    }
    ASSERT_EQ(e.row_count(), 2u);
    std::vector<std::string> first;
    for (int c = 0; c < E::column_count; ++c) first.push_back(WideToGbk(e.cell(0, c)));
    EXPECT_EQ(first, (std::vector<std::string>{"1", "U1", "THT", "BOT", "SO8", "0.500", "0.250", "12.3"}));
    // The default shape text sits in the middle of this name, between QFN and x, so finding it
    // anywhere in the text is enough to blank the cell.
    EXPECT_EQ(WideToGbk(e.cell(1, E::col_shape)), "") << "the default shape is not shown";
    e.OnColumnClick(E::col_x);  // descending: U1 (x 0.5) stays first
    e.OnColumnClick(E::col_x);  // ascending: U2 first
    EXPECT_EQ(WideToGbk(e.cell(0, E::col_name)), "U2");
    // After the ascending sort U2 is on top, so row 0 reports part 1 and row 1 reports part 0. Row
    // 2 lies past the end and reports nothing.
    e.ShowRow(0);
    e.ShowRow(1);
    e.ShowRow(2);
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 0})) << "a row names its part by its place in the list filled";
    // Filling with no records drops the old rows, and a search is back to having no winner.
    e.FillPartList({});
    EXPECT_EQ(e.row_count(), 0u);
    EXPECT_EQ(e.FindPart(u"U"), -1);
}

}  // namespace
