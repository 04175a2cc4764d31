// The pad information list without a window, built with the standard
// library's debug mode so that a sort comparison that is no strict order
// asserts: its cells and ratios, its sort, its copied text, and the pads it
// flags for boardcore to select.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/checks/pad_info_edit.h"

namespace {

constexpr double mm = 25.4;

std::vector<pad_info_record> buffer;
int32_t last_layer = -1;
int select_calls = 0;
std::vector<int32_t> flagged_at_select;
double middle[4] = {0, 0, 0, 0};

int32_t pads_info(void*, pad_info_record** first, int32_t layer) {
    last_layer = layer;
    if (first == nullptr) {
        ++select_calls;
        flagged_at_select.clear();
        for (const pad_info_record& r : buffer)
            if (r.flag != 0) flagged_at_select.push_back(r.index);
        return 0;
    }
    *first = buffer.empty() ? nullptr : buffer.data();
    return static_cast<int32_t>(buffer.size());
}
void move_to_middle(void*, double x1, double y1, double x2, double y2) {
    middle[0] = x1;
    middle[1] = y1;
    middle[2] = x2;
    middle[3] = y2;
}

pad_info_record rec(int32_t id, int32_t kind, double x, double y, double w, double h, double perimeter, double area) {
    pad_info_record r;
    r.index = id;
    r.shape_class = kind;
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
    r.value = perimeter;
    r.area = area;
    return r;
}

// A round opening of 0.25 mm (kind 11), boxes of kinds 12 and 16, a path
// (13), a text-like kind (15) and a flash (kind 1, no perimeter).
std::vector<pad_info_record> table() {
    const double d = 0.25 / mm;
    const double pi = 3.14159265358979323846;
    return {
        rec(0, 11, 1.0, 2.0, d, d, pi * d, pi * d * d / 4),
        rec(1, 12, 0.5, 2.0, 0.02, 0.01, 0.06, 0.0002),
        rec(2, 16, 3.0, 1.0, 0.04, 0.04, 0.16, 0.0016),
        rec(3, 13, 0.5, 0.5, 0.03, 0.01, 0.08, 0.0003),
        rec(4, 15, 2.0, 2.0, 0.01, 0.01, 0.04, 0.0001),
        rec(5, 1, 0.5, 3.0, 0.05, 0.05, 0.0, 0.0025),
    };
}

class PadInfo : public ::testing::Test {
protected:
    PadInfo() {
        buffer = table();
        select_calls = 0;
        core._getPadsInfo = pads_info;
        core._moveLPtoMiddle = move_to_middle;
    }
    pad_info_edit make() {
        pad_info_links l;
        l.core = &core;
        l.work = &token;
        l.unit_factor = [this] { return factor; };
        l.thickness_mm = &thickness;
        l.redraw = [this] { ++redraws; };
        return pad_info_edit(std::move(l));
    }
    static std::vector<int32_t> ids(const pad_info_edit& e) {
        std::vector<int32_t> out;
        for (const pad_info_record& r : e.rows()) out.push_back(r.index);
        return out;
    }

    BoardcoreExportTable core{};
    int token = 0;
    double factor = mm;
    double thickness = 0.15;
    int redraws = 0;
};

TEST_F(PadInfo, TheAreaRatioOnlyForClosedShapesAndRatiosInMillimetresWhateverTheUnit) {
    std::vector<std::u16string> ratio_cells;
    for (double f : {1.0, 1000.0, mm}) {
        factor = f;
        pad_info_edit e = make();
        e.FillPadList();
        EXPECT_EQ(last_layer, 1);
        ASSERT_EQ(e.rows().size(), 6u);
        ratio_cells.push_back(e.cell(0, 5) + u"|" + e.cell(0, 6));
        for (std::size_t r = 0; r < e.rows().size(); ++r) {
            const bool has = r <= 2;
            EXPECT_EQ(!e.cell(r, 6).empty(), has) << "row " << r;
        }
    }
    // 0.25 / 0.15, and (area / perimeter = d / 4) / 0.15.
    EXPECT_EQ(ratio_cells[0], u"1.6667|0.4167");
    EXPECT_EQ(ratio_cells[1], ratio_cells[0]);
    EXPECT_EQ(ratio_cells[2], ratio_cells[0]);

    pad_info_edit e = make();
    e.FillPadList();
    EXPECT_EQ(e.cell(1, 0), u"1");
    EXPECT_EQ(e.cell(1, 1), u"12.7000");
    EXPECT_EQ(e.cell(1, 3), u"0.1290");  // 0.0002 sq in in sq mm
    EXPECT_EQ(e.cell(1, 4), u"1.5240");
    // The copied lines: seven fields for 11, 12 and 16, six for the others.
    const std::string text = e.CopyPadRows({});
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(text.substr(at, next - at));
    ASSERT_EQ(lines.size(), 6u) << "nothing selected copies every row";
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), i <= 2 ? 7 : 6) << lines[i];
    EXPECT_EQ(lines[1], "1\t12.7000\t50.8000\t0.1290\t1.5240\t1.6933\t0.5644\t");

    // Without a thickness the ratios show "-", in the list and the copy.
    e.thickness_text = u"0";
    e.FillPadList();
    EXPECT_EQ(thickness, 0.0) << "the program's thickness follows the field";
    EXPECT_EQ(e.thickness_text, u"0.000");
    EXPECT_EQ(e.cell(0, 5), u"-");
    EXPECT_EQ(e.cell(0, 6), u"-");
    EXPECT_EQ(e.CopyPadRows({4}), "4\t50.8000\t50.8000\t0.0645\t1.0160\t-\t\n");
}

TEST_F(PadInfo, HeadingClicksSortUpThenDownAndEqualKeysKeepIdOrder) {
    pad_info_edit e = make();
    e.FillPadList();
    e.OnColumnClick(1);  // X: 0.5 three times
    EXPECT_EQ(ids(e), (std::vector<int32_t>{1, 3, 5, 0, 4, 2}));
    e.OnColumnClick(1);
    EXPECT_FALSE(e.ascending());
    EXPECT_EQ(ids(e), (std::vector<int32_t>{2, 4, 0, 1, 3, 5}));
    e.OnColumnClick(2);
    EXPECT_TRUE(e.ascending()) << "another heading starts ascending";
    EXPECT_EQ(ids(e), (std::vector<int32_t>{3, 2, 0, 1, 4, 5}));
    // A plain refill shows boardcore's order and resets the state: column
    // 0 then turns descending.
    e.FillPadList();
    EXPECT_EQ(ids(e), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    e.OnColumnClick(0);
    EXPECT_EQ(ids(e), (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
}

TEST_F(PadInfo, RowsWithoutAnAreaRatioKeySortLastInBothDirections) {
    buffer.push_back(rec(6, 1, 0.0, 0.0, 0.05, 0.05, 0.0, 0.0025));
    pad_info_edit e = make();
    e.FillPadList();
    e.OnColumnClick(6);
    std::vector<int32_t> up = ids(e);
    EXPECT_EQ(std::vector<int32_t>(up.end() - 2, up.end()), (std::vector<int32_t>{5, 6}));
    e.OnColumnClick(6);
    std::vector<int32_t> down = ids(e);
    EXPECT_EQ(std::vector<int32_t>(down.end() - 2, down.end()), (std::vector<int32_t>{5, 6}));
    std::reverse(down.begin(), down.end() - 2);
    EXPECT_EQ(std::vector<int32_t>(down.begin(), down.end() - 2), std::vector<int32_t>(up.begin(), up.end() - 2));

    // Many equal and missing keys in every column: a strict order (the
    // debug library checks it) with IDs rising among equals.
    buffer.clear();
    for (int32_t i = 0; i < 300; ++i)
        buffer.push_back(rec(i, i % 3 == 0 ? 1 : 11, (i % 7) * 0.1, (i % 5) * 0.1, 0.01 * (i % 4), 0.02,
                             i % 3 == 0 ? 0.0 : 0.1 * (i % 2 + 1), 0.001 * (i % 2)));
    for (int c = 0; c < pad_info_edit::column_count; ++c)
        for (bool ascending : {true, false}) {
            e.FillPadListSorted(c, ascending);
            const std::vector<pad_info_record>& rows = e.rows();
            for (std::size_t k = 1; k < rows.size(); ++k)
                EXPECT_FALSE(PadRowBefore(rows[k], rows[k - 1], c, ascending)) << c << " " << k;
        }
}

TEST_F(PadInfo, SelectedRowsFlagTheirPadsAndCentreTheViewOnTheirMean) {
    pad_info_edit e = make();
    EXPECT_TRUE(e.CentreOnClickedPads({0}));
    EXPECT_EQ(select_calls, 0) << "nothing listed: nothing happens";
    e.FillPadList();
    e.OnColumnClick(1);  // list order 1, 3, 5, 0, 4, 2
    EXPECT_TRUE(e.CentreOnClickedPads({0, 2, 5, 99}));
    EXPECT_EQ(select_calls, 1);
    EXPECT_EQ(flagged_at_select, (std::vector<int32_t>{1, 2, 5}));
    const double cx = (0.5 + 0.5 + 3.0) / 3, cy = (2.0 + 3.0 + 1.0) / 3;
    EXPECT_DOUBLE_EQ(middle[0], cx - 0.01);
    EXPECT_DOUBLE_EQ(middle[1], cy - 0.01);
    EXPECT_DOUBLE_EQ(middle[2], cx + 0.01);
    EXPECT_DOUBLE_EQ(middle[3], cy + 0.01);
    EXPECT_EQ(redraws, 1);
    // A new click flags only its own rows.
    EXPECT_TRUE(e.CentreOnClickedPads({3}));
    EXPECT_EQ(flagged_at_select, (std::vector<int32_t>{0}));

    // boardcore's list changed meanwhile: filled again, nothing selected.
    buffer.pop_back();
    EXPECT_FALSE(e.CentreOnClickedPads({0}));
    EXPECT_EQ(select_calls, 2);
    EXPECT_EQ(e.rows().size(), 5u);
    EXPECT_EQ(e.sort_column(), 0);
}

TEST_F(PadInfo, ALayerWithoutPadsEmptiesAPlainRefillButNotASortedOne) {
    pad_info_edit e = make();
    e.FillPadList();
    buffer.clear();
    e.OnColumnClick(2);
    EXPECT_EQ(e.rows().size(), 6u);
    e.FillPadList();
    EXPECT_TRUE(e.rows().empty());
    EXPECT_EQ(e.CopyPadRows({}), "");
}

}  // namespace
