// The BOM match rules over files that write_bom_rules.py writes field by
// field (an independent writer of the record layout): the two-pass search,
// the key tests, cut and damaged files, and a rules file that can be
// neither read nor created.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "process/process.h"
#include "services/bom_match_rules.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class BomMatchRulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new dova::platform::temp_folder(dova::test::make_test_folder());
        dova::platform::process_options o;
        o.capture_output = true;
        // Debian's python, not whatever PATH offers first.
        const auto r = dova::platform::run_program(
            "/usr/bin/python3", {DOVA_BOM_WRITER, folder_->path().string()}, o);
        ASSERT_TRUE(r.started && r.exit_code == 0) << r.output;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::vector<BomMatchRecord> rules(const char* name) {
        std::vector<BomMatchRecord> list;
        EXPECT_TRUE(LoadBomMatchDatabase(list, folder_->path() / name));
        return list;
    }

    static dova::platform::temp_folder* folder_;
};
dova::platform::temp_folder* BomMatchRulesTest::folder_ = nullptr;

TEST_F(BomMatchRulesTest, TheSearchTriesKeyOneRulesFirstThenEveryRuleInOrder) {
    struct row {
        const char* name;
        const char* file;
        std::u16string k1, k2, k3;
        int index;
        int result;  // of the rule found
    };
    const row rows[] = {
        {"empty file", "empty.db", u"a", u"b", u"c", -1, 0},
        {"all flags zero: the first of two", "two_open.db", u"x", u"y", u"z", 0, 10},
        {"use_key1 with an empty text wins in the first pass", "key1_first_pass.db", u"any", u"", u"", 1, 2},
        {"key 1 equal, Chinese text", "key1_exact.db", u"贴片电阻", u"", u"", 0, 3},
        {"key 1 is case-sensitive and exact", "key1_exact.db", u"c", u"", u"", -1, 0},
        {"key 1 longer than the rule's", "key1_exact.db", u"CC", u"", u"", -1, 0},
        {"key 2 exact", "key2_exact.db", u"", u"R0603", u"", 0, 5},
        {"key 2 exact ignores contains and prefix", "key2_exact.db", u"", u"QzzzQ", u"", -1, 0},
        {"key 2 contains and prefix", "key2_contains_prefix.db", u"", u"R0603", u"", 0, 6},
        {"key 2 prefix missing: the next rule", "key2_contains_prefix.db", u"", u"C0603", u"10K 1%", 1, 7},
        {"key 2 contains missing", "key2_contains_prefix.db", u"", u"R0805", u"1K", -1, 0},
        {"key 3 exact", "key3_exact.db", u"", u"", u"10K", 0, 8},
        {"key 3 exact, not prefix", "key3_exact.db", u"", u"", u"10K1", -1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<BomMatchRecord> list = rules(r.file);
        const int found = FindBomMatchRecord(list, r.k1, r.k2, r.k3);
        ASSERT_EQ(found, r.index);
        if (found >= 0) {
            EXPECT_EQ(list[found].result, r.result);
        }
    }
}

TEST_F(BomMatchRulesTest, CutAndDamagedFilesKeepWhatWasReadAndNoMore) {
    // Cut after field 3: that record, the later fields empty and zero.
    std::vector<BomMatchRecord> list = rules("cut_after_3.db");
    ASSERT_EQ(list.size(), 1u);
    BomMatchRecord cut;
    cut.key1_text = u"K1";
    cut.key2_exact = u"E2";
    cut.key2_contains = u"C2";
    EXPECT_EQ(list[0], cut);

    // A 5000-byte text keeps 2047 bytes; the record after it reads whole.
    list = rules("count_5000.db");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].key1_text, std::u16string(bom_rule_text_max, u'A'));
    EXPECT_EQ(list[0].result, 11);
    EXPECT_EQ(list[0].values[9], 9);
    EXPECT_EQ(list[1].key1_text, u"next");
    EXPECT_EQ(list[1].use_key1, 1);
    EXPECT_EQ(list[1].result, 12);
    EXPECT_EQ(list[1].values[0], 0);

    // A negative count: an empty text and nothing skipped.
    list = rules("count_negative.db");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].key1_text.empty());
    EXPECT_EQ(list[0].result, 13);
    EXPECT_EQ(list[0].values[5], 5);

    // A count past the end ends the list; the cut record keeps key 1.
    list = rules("count_huge.db");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].result, 14);
    BomMatchRecord only_key1;
    only_key1.key1_text = u"X";
    EXPECT_EQ(list[1], only_key1);
}

TEST_F(BomMatchRulesTest, AMissingFileIsMadeEmptyAndAnUncreatableOneLeavesTheListEmpty) {
    const dova::platform::temp_folder user = dova::test::make_test_folder();
    std::vector<BomMatchRecord> list = rules("two_open.db");
    const fs::path file = user.path() / "userfiles" / "bom_match.db";
    ASSERT_TRUE(LoadBomMatchDatabase(list, file));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::file_size(file), 0u);

    // A folder where the file should be, and a file where its folder should
    // be: neither read nor made, and what is there stays.
    list = rules("two_open.db");
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(LoadBomMatchDatabase(list, file));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(fs::is_directory(file));

    std::ofstream(user.path() / "blocked") << "not a folder";
    list = rules("two_open.db");
    EXPECT_FALSE(LoadBomMatchDatabase(list, user.path() / "blocked" / "bom_match.db"));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(fs::file_size(user.path() / "blocked"), 12u);
}

TEST_F(BomMatchRulesTest, TheProgramListAnswersAnIndexAndACopyOfItsRule) {
    BomMatchRules() = rules("key1_first_pass.db");
    const int found = FindBomMatchRecord(u"k", u"", u"");
    EXPECT_EQ(found, 1);
    const std::optional<BomMatchRecord> rule = BomMatchRecordAt(found);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->result, 2);
    EXPECT_FALSE(BomMatchRecordAt(2));
    EXPECT_FALSE(BomMatchRecordAt(-1));
    BomMatchRules().clear();
    EXPECT_EQ(FindBomMatchRecord(u"k", u"", u""), -1);
}

}  // namespace
