// The text template file: written and read by an independent script, its
// size, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "dialogs/annotation/text_template_set.h"
#include "test_support.h"
#include "text_files_support.h"

namespace {

// What text_files.py writes as its sample.
TextTemplateSet sample_set() {
    // Compared with what the script writes and reads, so a change here needs the same change in
    // the script.
    TextTemplateSet s;
    // The damaged-file rows below count on these fourteen texts and on two templates.
    s.own_texts = {u"简易型", u"蚀刻抛光", u"电印",     u"电解抛光",  u"加急",      u"已加",       u"双面半刻",
                   u"正面半刻", u"背面半刻", u"检验报告", u"特殊型材", u"电印+标签", u"耐超声波胶", u"标签贴短边"};
    s.template_names = {u"Stencil", u"模板二"};
    s.template_texts = {u"Job $$Job\r\n$$Date $$Time\r\nT=$$Thickness", u"$$P/N $$Ref\r\n面积 $$Area"};
    s.centre_line_length = u"10";
    s.angle_line_length = u"5.5";
    s.line_distance = u"0.2";
    // The other flag is left at its default; the script prints the pair as "flags=1,0".
    s.polish_centre_line = 1;
    return s;
}

// A view into the string's own memory, without a copy: the string must live, unchanged, as long as
// the span is used.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(TextTemplateFile, AFileOfAnotherWriterLoadsEqual) {
    auto folder = dova::test::make_test_folder();
    const auto path = folder.path() / "text_add_conf2.addbn";
    bool ok = false;
    run_text_files_tool("write-addbn", path, &ok);
    ASSERT_TRUE(ok);
    TextTemplateSet set;
    ASSERT_TRUE(LoadTextTemplateFile(set, path));
    EXPECT_EQ(set, sample_set());
    // A set already filled is not read again.
    set.own_texts = {u"kept"};
    // The skipped read also counts as success, so loading again does not lose what was changed in
    // memory.
    EXPECT_TRUE(LoadTextTemplateFile(set, path));
    EXPECT_EQ(set.own_texts, std::vector<std::u16string>{u"kept"});
}

TEST(TextTemplateFile, OursReadsEqualInAnotherReader) {
    auto folder = dova::test::make_test_folder();
    // Nothing here creates the userfiles folder, so saving must not depend on the caller having
    // made it.
    const auto path = folder.path() / "userfiles" / "text_add_conf2.addbn";
    const TextTemplateSet s = sample_set();
    ASSERT_TRUE(SaveTextTemplateFile(s, path));
    bool ok = false;
    const std::vector<std::string> lines = run_text_files_tool("read-addbn", path, &ok);
    // Shows the tool's last line as the reason; the test for empty is needed because back() on an
    // empty vector is undefined.
    ASSERT_TRUE(ok) << (lines.empty() ? "" : lines.back());
    std::vector<std::string> expected;
    for (const auto& t : s.own_texts) expected.push_back("own=" + tool_text(t));
    // Names and texts alternate in the output, each template as a pair, while the own texts come
    // first and the lengths and flags last.
    for (std::size_t i = 0; i < s.template_names.size(); ++i) {
        expected.push_back("name=" + tool_text(s.template_names[i]));
        expected.push_back("text=" + tool_text(s.template_texts[i]));
    }
    expected.insert(expected.end(), {"centre=10", "angle=5.5", "distance=0.2", "flags=1,0"});
    EXPECT_EQ(lines, expected);
}

TEST(TextTemplateFile, WrittenSizeAndCuts) {
    TextTemplateSet s;
    // The length 5 is given because a plain literal would end at the inner zero. The writer cuts
    // there itself, so "cd" is what gets counted and read back.
    s.own_texts = {u"ab", u"", std::u16string(u"cd\0ef", 5)};
    s.template_names = {u"only a name"};  // no text: no template is written
    // For this set the size is 4 + 24 + 8 + 4 + 24 + 8 = 72 bytes. A string takes a 4-byte count
    // and two closing zero units, so 8 bytes even when empty; the three length strings are empty
    // here, and the last 8 bytes are the two flags.
    const std::string bytes = WriteTextTemplateBytes(s);
    // 4 + 8 N1 + 2 (text units) + 4 + 3 x 8 + 8.
    EXPECT_EQ(bytes.size(), 4u + 8 * 3 + 2 * (2 + 0 + 2) + 4 + 3 * 8 + 8);
    const text_template_read r = ReadTextTemplateBytes(bytes_of(bytes));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.set.own_texts, (std::vector<std::u16string>{u"ab", u"", u"cd"}));
    EXPECT_TRUE(r.set.template_names.empty());
    // A reader takes a string up to its first zero unit.
    std::string zeroed = WriteTextTemplateBytes(sample_set());
    // Skips N1 (4 bytes), the first string's count (4) and its first unit (2), so bytes 10 and 11
    // become zero. The count in front is left as it was, and still only the first character comes
    // back.
    zeroed[4 + 4 + 2] = '\0';  // the second unit of the first own text
    zeroed[4 + 4 + 3] = '\0';
    EXPECT_EQ(ReadTextTemplateBytes(bytes_of(zeroed)).set.own_texts[0], u"简");
}

// Copies the number in the machine's own byte order, to put counts of any value, negative ones
// too, in front of hand-made bytes.
std::string int_bytes(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

TEST(TextTemplateFile, DamagedFilesKeepWhatCameBefore) {
    const std::string whole = WriteTextTemplateBytes(sample_set());
    // A complete list of one own text "a": N1 = 1, then a count of 3 for the letter and two
    // closing zero units. The length 6 keeps the zeros in the string. substr(4) drops N1, so that
    // a row can put another count in front.
    const std::string one_a = int_bytes(1) + int_bytes(3) + std::string("a\0\0\0\0\0", 6);
    // The second template's text starts after the own texts, N2, the first
    // template and the second name: cut inside it.
    auto string_bytes = [](const std::u16string& t) { return 4 + 2 * (t.size() + 2); };
    const TextTemplateSet sample = sample_set();
    // Starts behind N1 and N2, 4 bytes each; the strings that lie before the second text are added
    // next.
    std::size_t second_text_at = 4 + 4;
    for (const auto& t : sample.own_texts) second_text_at += string_bytes(t);
    second_text_at += string_bytes(sample.template_names[0]) + string_bytes(sample.template_texts[0]) +
                      string_bytes(sample.template_names[1]);
    struct row {
        const char* name;
        std::string bytes;
        std::size_t own_texts;
        std::size_t templates;
    };
    // Each row names the number of own texts and templates that must survive. A count of 2^31 - 1
    // would overflow 32 bits once doubled to bytes, so it has to be refused before such a sum. The
    // cut inside a string leaves its count and three and a half units: the second name was
    // complete, yet its template is dropped. One byte too many is an error as well, although the
    // whole set was read.
    const row rows[] = {
        {"no bytes", "", 0, 0},
        {"N1 negative", int_bytes(-1), 0, 0},
        {"N1 past the end", int_bytes(1000), 0, 0},
        {"N2 past the end", one_a + int_bytes(1000), 1, 0},
        {"N2 negative", one_a + int_bytes(-2), 1, 0},
        {"string count 2^31 - 1", int_bytes(2) + one_a.substr(4) + int_bytes(0x7FFFFFFF), 1, 0},
        {"string count negative", int_bytes(2) + one_a.substr(4) + int_bytes(-5), 1, 0},
        {"odd length", whole + "x", 14, 2},
        {"cut inside a string", whole.substr(0, second_text_at + 4 + 7), 14, 1},
        {"flags missing", whole.substr(0, whole.size() - 4), 14, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const text_template_read read = ReadTextTemplateBytes(bytes_of(r.bytes));
        EXPECT_EQ(read.error, "read error ?");
        EXPECT_EQ(read.set.own_texts.size(), r.own_texts);
        // Names and texts are counted apart, because a name without its text would shift the
        // pairs.
        EXPECT_EQ(read.set.template_names.size(), r.templates);
        EXPECT_EQ(read.set.template_texts.size(), r.templates);
        // Only the rows made from the whole file reach fourteen, so only there can the contents be
        // compared with the sample.
        if (r.own_texts == 14) {
            EXPECT_EQ(read.set.own_texts, sample_set().own_texts);
        }
    }
}

TEST(TextTemplateFile, LoadReportsADamagedFileAndKeepsItsStart) {
    auto folder = dova::test::make_test_folder();
    const auto path = folder.path() / "t.addbn";
    const std::string whole = WriteTextTemplateBytes(sample_set());
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // loaded. The 10 missing bytes are the two flags and the last unit of the string before them.
    std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() - 10);
    TextTemplateSet set;
    EXPECT_FALSE(LoadTextTemplateFile(set, path));
    EXPECT_EQ(set.own_texts, sample_set().own_texts);
    TextTemplateSet none;
    // A missing file is reported like a damaged one, but leaves the set empty.
    EXPECT_FALSE(LoadTextTemplateFile(none, folder.path() / "missing.addbn"));
    EXPECT_TRUE(none.empty());
}

}  // namespace
