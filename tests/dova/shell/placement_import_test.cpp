// Placement rows handed to the XY layers: repeated names, coinciding
// positions, the report and the records boardcore receives.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_boardcore.h"
#include "services/gbk_text.h"
#include "shell/files/placement_import.h"
#include "shell/files/placement_rules.h"
#include "test_support.h"
#include "ui/seams.h"

namespace {

// Builds placement rows in memory and checks them at two levels. The plain tests call the rename,
// coincidence, ordering and report functions directly on those rows. The fixture tests send rows
// through ImportXyPlacementRows with a fake function table, whose record entry copies what it is
// given into a static list. The links the fixture fills in count the history resets and refreshes,
// collect the paths of opened reports and place report.txt in a temporary folder.
PlacementRow row(const char* name, double x, double y, int side = 0, const char* text3 = "", const char* text2 = "") {
    PlacementRow r;
    r.reference = name;
    r.x = x;
    r.y = y;
    r.text2 = text2;
    r.text3 = text3;
    r.ints[placement_side_field] = side;
    return r;
}

// Shows text 3 after a slash, because a repeated row that has a text 3 gets its suffix there and
// not on the designator.
std::vector<std::string> names(const std::vector<PlacementRow>& rows) {
    std::vector<std::string> out;
    for (const PlacementRow& r : rows) out.push_back(r.text3.empty() ? r.reference : r.reference + "/" + r.text3);
    return out;
}

// Renames and coincidences are both worked out from the same original rows, so one row can appear
// in both parts of the report.
std::string report_of(std::span<const PlacementRow> rows, std::span<const int32_t> discarded = {}, int32_t to_read = 0) {
    const placement_dedupe d = DedupePlacementNames(rows);
    return PlacementReport({}, discarded, to_read, d.repeat_pairs, FindCoincidentPlacements(rows));
}

TEST(PlacementNames, RepeatsAreRenamedByTheTextTheTestChose) {
    // The expected names are not in input order: rows sharing a name come out together. With R1,
    // R1_1, R1 the second R1 skips the taken R1_1 and becomes R1_2, listed before the untouched
    // R1_1.
    struct row_case {
        const char* name;
        std::vector<PlacementRow> rows;
        std::vector<std::string> unique;
        // Two entries for each row of a repeated group, counting the row that keeps its name:
        // three R1 rows give 6, two give 4.
        std::size_t pairs;
    };
    const row_case cases[] = {
        {"three R1", {row("R1", 1, 1), row("R1", 2, 2), row("R1", 3, 3)}, {"R1", "R1_1", "R1_2"}, 6},
        {"top and bottom", {row("R1", 1, 1, 0), row("R1", 2, 2, 1)}, {"R1", "R1"}, 0},
        {"texts 3 differ", {row("R1", 1, 1, 0, "a"), row("R1", 2, 2, 0, "b")}, {"R1/a", "R1/b"}, 0},
        {"texts 3 equal", {row("R1", 1, 1, 0, "a"), row("R1", 2, 2, 0, "a")}, {"R1/a", "R1/a_1"}, 4},
        {"R1_1 present", {row("R1", 1, 1), row("R1_1", 5, 5), row("R1", 2, 2)}, {"R1", "R1_2", "R1_1"}, 4},
        {"R1_1 and R1_2 present", {row("R1_2", 6, 6), row("R1", 1, 1), row("R1_1", 5, 5), row("R1", 2, 2)},
         {"R1", "R1_3", "R1_1", "R1_2"}, 4},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.name);
        const placement_dedupe d = DedupePlacementNames(c.rows);
        EXPECT_EQ(names(d.unique), c.unique);
        EXPECT_EQ(d.repeat_pairs.size(), c.pairs);
    }
}

TEST(PlacementNames, TheReportShowsEveryRenameAndCoincidence) {
    // The first row of a group is listed too, although its name stays R1.
    const std::vector<PlacementRow> three{row("R1", 1, 1), row("R1", 2, 2), row("R1", 3, 3)};
    EXPECT_EQ(report_of(three), WideToGbk(u"重复元件名：") + "\r\n"
                                    "1.000  1.000  R1      --> R1   \r\n"
                                    "2.000  2.000  R1      --> R1_1   \r\n"
                                    "3.000  3.000  R1      --> R1_2   \r\n");
    const std::vector<PlacementRow> texts{row("R1", 1, 1, 0, "a"), row("R1", 2, 2, 0, "a")};
    EXPECT_EQ(report_of(texts), WideToGbk(u"重复元件名：") + "\r\n"
                                    "1.000  1.000  R1  a      --> R1  a   \r\n"
                                    "2.000  2.000  R1  a      --> R1  a_1   \r\n");
    // Differences of 0.00005 in x and 0.00009 in y still count as one position, while 0.0002 in x
    // does not. Rows on different sides never pair up, even at equal coordinates.
    const std::vector<PlacementRow> near{row("C1", 10.00000, 5.00000), row("C2", 10.00005, 5.00009)};
    EXPECT_EQ(report_of(near), WideToGbk(u"元件坐标重复：") + "\r\n C1  10.000  5.000     --> C2    10.000  5.000  \r\n");
    // The imported count is derived: 12 rows to read less 2 discarded gives 10.
    const int32_t discarded[] = {4, 9};
    EXPECT_EQ(report_of(std::vector<PlacementRow>{row("C1", 0, 0)}, discarded, 12),
              WideToGbk(u"待读行数：：12\r\n导入行数：：10\r\n丢弃行数：2\r\n") + "    4\r\n    9\r\n");
    // Nothing to report.
    EXPECT_EQ(report_of(std::vector<PlacementRow>{row("C1", 10, 5), row("C2", 10.0002, 5.0), row("C3", 10, 5, 1)}), "");
}

// Every two rows are compared, not just neighbours: A-B, A-C and B-C.
TEST(PlacementNames, ThreeCoincidingRowsGiveThreePairs) {
    const std::vector<PlacementRow> rows{row("A", 1, 1), row("B", 1.00001, 1), row("C", 1.00002, 1)};
    EXPECT_EQ(FindCoincidentPlacements(rows).size(), 3u);
}

TEST(PlacementNames, ImportOrderSortsOnlyMoreThanTwoRows) {
    EXPECT_EQ(names(PlacementImportOrder({row("R2", 0, 0), row("R10", 0, 0)})), (std::vector<std::string>{"R2", "R10"}));
    EXPECT_EQ(names(PlacementImportOrder({row("R10", 0, 0), row("R2", 0, 0)})), (std::vector<std::string>{"R10", "R2"}));
    // C1 is shorter than R10 yet comes last, since its text 2 is compared before the designator
    // and "x" follows the empty text.
    EXPECT_EQ(names(PlacementImportOrder({row("R10", 0, 0), row("R2", 0, 0), row("C1", 0, 0, 0, "", "x")})),
              (std::vector<std::string>{"R2", "R10", "C1"}));
}

class PlacementHandOver : public ::testing::Test {
protected:
    PlacementHandOver() {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        // Must follow the filling of the table, which would otherwise overwrite this entry.
        table._si_gets_2 = &record_records;
        // The list is static and outlives each fixture, so records of an earlier test would remain
        // without this.
        records.clear();
        links.core = &table;
        links.work = [this] { return static_cast<void*>(&work_token); };
        // Returns the default text, so messages can be compared without a language file.
        links.lookup = [](std::u16string_view, std::u16string_view, std::u16string_view d) { return std::u16string(d); };
        links.report_folder = folder.path();
        links.open_report = [this](const std::filesystem::path& p) { opened.push_back(p); };
        links.history_reset = [this] { ++history; };
        links.refresh_after_layer_change = [this] { ++refreshed; };
    }
    // Read as binary to keep the \r\n line ends; a file that does not exist gives an empty string.
    std::string report() const {
        std::ifstream in(folder.path() / "report.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Owns its texts, so the checks do not depend on the record pointers after the call.
    struct record_copy {
        std::string label, label2;
        int32_t bottom, value, flags;
    };
    static inline std::vector<record_copy> records;
    static inline int32_t last_reuse = -9;
    // Static because the table holds a plain function pointer, which cannot carry the fixture.
    static void record_records(void*, int32_t code, int32_t n, int32_t, int32_t reuse, int32_t, void* a, void*) {
        ASSERT_EQ(code, -1);
        last_reuse = reuse;
        const auto* r = static_cast<const xy_record*>(a);
        for (int32_t i = 0; i < n; ++i) records.push_back({r[i].label, r[i].label2, r[i].bottom, r[i].xy_value, r[i].xy_flags});
    }

    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable table;
    int work_token = 0;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    placement_links links;
    std::vector<std::filesystem::path> opened;
    int history = 0;
    int refreshed = 0;
};

TEST_F(PlacementHandOver, RecordsCarryTheNewNamesTextThreeAndTheLastInt) {
    std::vector<PlacementRow> rows{row("R1", 1, 1, 1, "x"), row("R1", 2, 2), row("R1", 3, 3)};
    // The assignment replaces the whole array, including the side set by row(), so the second
    // number gives the side again.
    rows[0].ints = {7, 1, 0, -1, 5};   // int 3 not positive: int 5
    rows[1].ints = {8, 0, 3, -1, 5};   // int 3 positive
    rows[2].ints = {9, 0, -2, -1, 0};  // neither: int 3
    ImportXyPlacementRows(rows, 1, {}, 3, links);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(last_reuse, 1);
    // Three rows are sorted (designator by length, then text 3) before
    // text 3 joins the designator.
    EXPECT_EQ(records[0].label, "R1");
    // The value 8 marks the second input row, which sorts ahead of the row with text 3 "x".
    EXPECT_EQ(records[0].value, 8);
    EXPECT_EQ(records[0].flags, 3);
    EXPECT_EQ(records[1].label, "R1|x");
    EXPECT_EQ(records[1].bottom, 1);
    EXPECT_EQ(records[1].value, 7);
    EXPECT_EQ(records[1].flags, 5);
    // Only the two rows without text 3 repeat each other, so the third input row gets the suffix.
    EXPECT_EQ(records[2].label, "R1_1");
    EXPECT_EQ(records[2].flags, -2);
    EXPECT_EQ(history, 1);
    EXPECT_EQ(refreshed, 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder.path() / "report.txt");
}

TEST_F(PlacementHandOver, TheReportIsAppendedAndShownOnlyWithSomethingInIt) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // import appends.
    std::ofstream(folder.path() / "report.txt", std::ios::binary) << "old\r\n";
    ImportXyPlacementRows(std::vector<PlacementRow>{row("C1", 0, 0), row("C2", 5, 5)}, 0, {}, 2, links);
    EXPECT_EQ(report(), "old\r\n");
    EXPECT_TRUE(opened.empty());
    ImportXyPlacementRows(std::vector<PlacementRow>{row("C1", 0, 0), row("C1", 5, 5)}, 0, {}, 2, links);
    EXPECT_EQ(report().substr(0, 5), "old\r\n");
    EXPECT_NE(report().find("C1      --> C1_1"), std::string::npos);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(PlacementHandOver, AReportThatCannotBeOpenedIsToldAndTheImportGoesOn) {
    // This folder is not created, so opening the report for writing fails.
    links.report_folder = folder.path() / "missing";
    struct boxes final : ui::message_box {
        std::vector<std::string> shown;
        int show(QWidget*, const QString& text, const QString& caption, ui::box_buttons) override {
            shown.push_back(caption.toStdString() + ": " + text.toStdString());
            return ui::id_ok;
        }
    } b;
    ui::scoped_message_box use(b);
    ImportXyPlacementRows(std::vector<PlacementRow>{row("C1", 0, 0), row("C1", 5, 5)}, 0, {}, 2, links);
    EXPECT_EQ(b.shown, std::vector<std::string>{"提示: 打开报告文件错误"});
    // Both records still arrive, the renamed one included.
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
