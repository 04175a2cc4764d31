#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fs/fs.h"
#include "services/ini_store.h"
#include "services/lmd_config.h"
#include "services/main_settings.h"
#include "services/measure_flag_values.h"
#include "services/program_texts.h"
#include "services/settings_files.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;

namespace {

// string4 is absent on purpose: it is neither read nor written. The order matters too, since it is
// the order of a section's slots in the table.
const char* const layer_keys[] = {"laytype", "string1", "string2", "string3",
                                  "string5", "string6", "string7", "string8"};

// Supplies fixed texts where the program would read the fields of its options window.
class fake_options : public measure_flag_options {
public:
    fake_options(std::u16string range, std::u16string size) : range_(std::move(range)), size_(std::move(size)) {}
    std::u16string range_text() const override { return range_; }
    std::u16string size_text() const override { return size_; }

private:
    std::u16string range_;
    std::u16string size_;
};

}  // namespace

TEST(LmdConfig, EmptyFileGivesDefaultsAndIsCompleted) {
    const auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / lmd_config_file_name;
    ASSERT_TRUE(dova::platform::save_file_atomically(file, ""));
    lmd_config_texts texts;
    const char* const* table = ReadLmdConfig(file, texts);
    EXPECT_STREQ(table[0], "DOVA V1.0");
    for (std::size_t i = 1; i < lmd_text_count; ++i) EXPECT_STREQ(table[i], "") << i;

    // Loaded by a separate store, so the checks see what reached the disk: five header keys and
    // eight for each layer section.
    CIni stored;
    ASSERT_TRUE(stored.Load(file));
    const auto& sections = stored.Sections();
    ASSERT_TRUE(sections.contains("HEADER"));
    EXPECT_EQ(sections.at("HEADER").size(), 5u);
    EXPECT_EQ(stored.Lookup("HEADER", "Generatedby"), "DOVA V1.0");
    for (int k = 1; k <= lmd_layer_sections; ++k) {
        const std::string section = "lmdoutlay" + std::to_string(k);
        ASSERT_TRUE(sections.contains(section)) << section;
        EXPECT_EQ(sections.at(section).size(), 8u) << section;
    }
}

TEST(LmdConfig, TextsLandInTheirSlotsAndString4IsIgnored) {
    const auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "sub" / lmd_config_file_name;  // the folder is made too
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(dova::platform::save_file_atomically(
        file, "[HEADER]\r\nGeneratedby=Me\r\nLocation=Hall 3\r\n[lmdoutlay2]\r\nlaytype=top\r\nstring3=s3\r\n"
              "string4=never\r\nstring5=s5\r\nstring8=s8\r\n"));
    lmd_config_texts texts;
    const char* const* table = ReadLmdConfig(file, texts);
    EXPECT_STREQ(table[0], "Me");
    EXPECT_STREQ(table[4], "Hall 3");
    // Section 2 starts at slot 16 and its keys follow in the order of layer_keys. With string4
    // skipped, string3 is at 16 + 3 = 19, string5 at 20 and string8 at 23.
    EXPECT_STREQ(table[16], "top");
    EXPECT_STREQ(table[19], "s3");
    EXPECT_STREQ(table[20], "s5");
    EXPECT_STREQ(table[23], "s8");
    for (std::size_t i = 0; i < lmd_text_count; ++i)
        if (table[i]) {
            EXPECT_STRNE(table[i], "never") << i;
        }

    // A second read replaces the texts; the table follows them.
    const char* const* again = ReadLmdConfig(file, texts);
    EXPECT_STREQ(again[16], "top");
    EXPECT_EQ(texts.texts.size(), lmd_text_count);
}

TEST(LmdConfig, MissingFileIsCreatedWithEveryKey) {
    const auto folder = dova::test::make_test_folder();
    const fs::path file = folder.path() / "new" / lmd_config_file_name;
    lmd_config_texts texts;
    // Neither the file nor its folder "new" exists yet, so this call has to create both.
    ReadLmdConfig(file, texts);
    const auto text = read_file(file);
    ASSERT_TRUE(text);
    for (const char* key : layer_keys) EXPECT_NE(text->find(std::string(key) + "="), std::string::npos) << key;
    EXPECT_EQ(text->find("string4"), std::string::npos);
}

TEST(MeasureFlags, WithoutOptionsWindowRangeIsZeroAndSizeNothing) {
    // The options window is program-wide state; this test holds only while none is set.
    ASSERT_EQ(MeasureFlagOptions(), nullptr);
    EXPECT_STREQ(GetMeasureFlagRange(), "0.0");
    EXPECT_EQ(GetMeasureFlagSize(), 0.0);
}

TEST(MeasureFlags, OptionsWindowValuesAreStoredAndSizeIsInInches) {
    const auto folder = dova::test::make_test_folder();
    CIni env;
    // The file does not exist yet, so the result is not checked. The load ties the store to the
    // path where the values are expected later.
    env.Load(folder.path() / "env.ini");
    const fake_options options(u"0.05mm tolerance", u"2");
    EXPECT_EQ(MeasureFlagRange(&options, env), "0.05mm ");  // seven characters of the field
    // The size text is divided by the display factor: 2 mm at 25.4 mm per inch is about 0.0787
    // inches.
    EXPECT_DOUBLE_EQ(MeasureFlagSize(&options, env, 25.4), 2 / 25.4);
    CIni stored;
    ASSERT_TRUE(stored.Load(folder.path() / "env.ini"));
    EXPECT_EQ(stored.Lookup("Dialog_MeasureFlgs", "range"), "0.05mm ");
    EXPECT_EQ(stored.Lookup("Dialog_MeasureFlgs", "size"), "2");

    // Text that is not a number counts as size 0 and raises no error.
    const fake_options not_a_number(u"1", u"big");
    EXPECT_EQ(MeasureFlagSize(&not_a_number, env, 25.4), 0.0);
    const fake_options decimal(u"1", u"2.54");
    EXPECT_DOUBLE_EQ(MeasureFlagSize(&decimal, env, 25.4), 0.1);
}

TEST(MeasureFlags, ProgramWideValuesGoThroughTheOptionsWindow) {
    const auto folder = dova::test::make_test_folder();
    // Comes first, so that the values stored by the calls below go to the temporary folder.
    process_settings_files().set_folders({folder.path(), folder.path()});
    MainSettings().DisplayUnitFactor = 25.4;
    fake_options options(u"0.1", u"2");
    SetMeasureFlagOptions(&options);
    EXPECT_STREQ(GetMeasureFlagRange(), "0.1");
    EXPECT_DOUBLE_EQ(GetMeasureFlagSize(), 2 / 25.4);
    EXPECT_EQ(GetEnvIni().Lookup("Dialog_MeasureFlgs", "size"), "2");
    // options is a local object, so the program-wide pointer must be cleared before it goes out of
    // scope. The test above also relies on finding none set.
    SetMeasureFlagOptions(nullptr);
    EXPECT_STREQ(GetMeasureFlagRange(), "0.0");
}

TEST(ProgramTexts, StartValues) {
    EXPECT_EQ(CurrentTextFontFace(), u"MS Sans Serif");
    EXPECT_TRUE(IsDefaultShapeName("R1_d_e_f_a_u_l_t_s_h_a_p_e_"));
    EXPECT_FALSE(IsDefaultShapeName("SOT23"));
}
