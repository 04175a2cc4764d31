// The "$$" placeholders with a fixed clock, project path and board area.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/annotation/text_placeholders.h"
#include "test_support.h"

namespace {

// Runs FillTextPlaceholders on texts whose result can be written down beforehand, since the clock,
// the project path and the layer area come from the test. sources_fixture hooks area_of into a
// core table, points a placeholder_sources at it, and its fill() returns the filled text. The area
// passes through two file-level variables: a test sets layer_area before filling, and layer_asked
// afterwards tells which layer was asked for. Other tests hand over ready values instead of
// sources, or call ReplaceFirst and JobNameFromProjectPath directly.
std::tm march_fifth() {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 126 and 2 stand for March 2026.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 9;
    return t;
}

// The board's layer areas [square inches]; no layer 1 answers 0, as boardcore does.
double layer_area = 0.0;
// Starts at an index no layer has, so a check for 1 cannot pass unless the area was really asked
// for.
int32_t layer_asked = -1;
double area_of(void*, int32_t index) {
    layer_asked = index;
    return layer_area;
}

// sources.core points at the core member of the same object, so a copied fixture would still refer
// to the original's table. The tests build a new one in place instead.
struct sources_fixture {
    BoardcoreExportTable core{};
    placeholder_sources sources;
    sources_fixture() {
        core._lay_objects_Area = &area_of;
        sources.core = &core;
        sources.project_path = "D:/w/panel7.dova";
        sources.now = march_fifth;
    }
    // Takes the text by value because FillTextPlaceholders changes it in place; literals can then
    // be passed directly.
    std::u16string fill(std::u16string text) {
        FillTextPlaceholders(text, sources);
        return text;
    }
};

TEST(TextPlaceholders, FillsTheJobsValues) {
    layer_area = 1.0;
    struct row {
        const char* name;
        std::u16string in;
        std::u16string out;
        double unit_factor = 1.0;
    };
    // The area grows with the square of the unit factor: 1.0 x 25.4 x 25.4 = 645.16. The fixture
    // attaches no settings, so the length, width, thickness, reference and part number rows show
    // the defaults.
    const row rows[] = {
        {"job, date and time", u"Job $$Job, $$Date $$Time", u"Job panel7, 2026-03-05 14:03:09"},
        {"lower-case forms", u"$$job $$date $$time", u"panel7 2026-03-05 14:03:09"},
        {"unknown case stays", u"$$AREA $$JOB", u"$$AREA $$JOB"},
        {"the form ends where it matches", u"$$Job2", u"panel72"},
        {"every occurrence", u"$$Job-$$Job-$$Job", u"panel7-panel7-panel7"},
        {"area in square inches", u"$$Area", u"1.0000"},
        {"area in square millimetres", u"$$area", u"645.1600", 25.4},
        {"settings defaults", u"$$Length x $$width x $$Thickness $$ref $$P/N",
         u"300 x 300 x 0.3 REF-0001 PN-0001"},
        {"no placeholder", u"plain text\r\nline 2", u"plain text\r\nline 2"},
        {"a lone $$", u"$$ $", u"$$ $"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        sources_fixture f;
        f.sources.unit_factor = r.unit_factor;
        EXPECT_EQ(f.fill(r.in), r.out);
    }
    // Holds the index of the latest call only, so this checks the last area request made in the
    // loop.
    EXPECT_EQ(layer_asked, 1);  // the ready pads' layer
}

TEST(TextPlaceholders, NoReadyPadsLayerGivesZeroArea) {
    layer_area = 0.0;
    sources_fixture f;
    EXPECT_EQ(f.fill(u"$$Area"), u"0.0000");
    // Without a core table there is nothing to ask, and the text must be the same as for an area
    // of 0.
    f.sources.core = nullptr;
    EXPECT_EQ(f.fill(u"$$Area"), u"0.0000");
}

TEST(TextPlaceholders, AllEighteenFormsAreReplaced) {
    placeholder_values v;
    // One marker goes into all nine values, so the loop below need not know which value belongs to
    // which of the eighteen forms.
    for (std::u16string placeholder_values::*field :
         {&placeholder_values::area, &placeholder_values::length, &placeholder_values::width,
          &placeholder_values::thickness, &placeholder_values::reference, &placeholder_values::part_number,
          &placeholder_values::date, &placeholder_values::time, &placeholder_values::job})
        v.*field = u"<v>";
    ASSERT_EQ(PlaceholderForms().size(), 18u);
    for (const placeholder_form& form : PlaceholderForms()) {
        // The letters on both sides show that the form is replaced exactly, with no neighbour
        // eaten and nothing left behind.
        std::u16string text = u"a" + std::u16string(form.text) + u"b";
        FillTextPlaceholders(text, v);
        EXPECT_EQ(text, u"a<v>b") << std::string(form.text.begin(), form.text.end());
    }
}

// A value holding its own placeholder, or another's, is inserted once and
// never searched again by the same form: the text ends, and nothing is cut.
TEST(TextPlaceholders, ValuesHoldingPlaceholdersEndAndAreInsertedOnce) {
    auto folder = dova::test::make_test_folder();
    CIni settings;
    settings.Load(folder.path() / "env.ini");
    // ss11 holds the part number and ss12 the reference.
    settings.WriteString("c_dlg_addtext_ex", "ss11", "$$P/N");
    settings.WriteString("c_dlg_addtext_ex", "ss12", "x$$Refx");
    sources_fixture f;
    f.sources.settings = &settings;
    // Each value equals its own form, so a search restarting at the inserted text would never end.
    // Going on behind it leaves the text as it was.
    EXPECT_EQ(f.fill(u"PN $$P/N, $$P/N"), u"PN $$P/N, $$P/N");
    EXPECT_EQ(f.fill(u"$$Ref"), u"x$$Refx");
    // A later form still fills what an earlier one inserted.
    settings.WriteString("c_dlg_addtext_ex", "ss11", "$$Job");
    EXPECT_EQ(f.fill(u"$$P/N"), u"panel7");
}

TEST(TextPlaceholders, LongTextsComeBackWhole) {
    sources_fixture f;
    std::u16string text;
    // Each piece grows from 6 units to 7, so the text goes from 12000 to 14000 units.
    for (int i = 0; i < 2000; ++i) text += u"$$Job;";
    std::u16string expected;
    for (int i = 0; i < 2000; ++i) expected += u"panel7;";
    EXPECT_EQ(f.fill(text), expected);
}

TEST(TextPlaceholders, JobNameFromTheProjectPath) {
    struct row {
        std::u16string path;
        std::u16string job;
    };
    // The name runs from the last separator of either kind to the last dot, so "A12.3.dova" loses
    // only ".dova". A dot at the very start does not count as an extension, and a path without a
    // separator gives no name.
    const row rows[] = {
        {u"C:\\jobs\\A12.3.dova", u"A12.3"}, {u"/home/u/w/panel7.dova", u"panel7"},
        {u"D:\\w/mixed\\b.dova", u"b"},       {u"/home/u/.hidden", u".hidden"},
        {u"/home/u/noext", u"noext"},         {u"nopath.dova", u""},
        {u"", u""},                           {u"/home/u/dir/", u""},
    };
    for (const row& r : rows) EXPECT_EQ(JobNameFromProjectPath(r.path), r.job) << std::string(r.path.begin(), r.path.end());
}

TEST(TextPlaceholders, ReplaceFirstReplacesOneOccurrence) {
    std::u16string t = u"ab ab";
    // The new text contains the searched one twice, and still only the first place changes.
    EXPECT_TRUE(ReplaceFirst(t, u"ab", u"abab"));
    EXPECT_EQ(t, u"abab ab");
    // When nothing is found the answer is false and the text stays untouched.
    EXPECT_FALSE(ReplaceFirst(t, u"zz", u"y"));
    EXPECT_EQ(t, u"abab ab");
}

}  // namespace
