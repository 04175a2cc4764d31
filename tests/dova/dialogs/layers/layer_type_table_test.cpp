/*
 * Checks how the layer-type table is filled from the ini file and the language file, and what that
 * load writes back to them. A fixture gives each test an empty pair of folders and a load that
 * starts from the files alone. A test may first write an ini file, then loads the table, and then
 * inspects the table or reads the files again. Missing, empty, malformed and damaged input is
 * covered, as are the display names and the order of the collected colours.
 */
#include <gtest/gtest.h>

#include <array>

#include "dialogs/layers/layer_type_table.h"
#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/language_table.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class LayerTypes : public testing::Test {
protected:
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fs::path ini_path = root.path() / "userfiles" / "lay_type.ini";
    fs::path language_path = root.path() / "Language" / "english.ini";

    // The load is expected to store into both files, so their folders are made beforehand; the
    // inis used here are not told to create them.
    void SetUp() override {
        fs::create_directories(ini_path.parent_path());
        fs::create_directories(language_path.parent_path());
    }

    // The ini and the language table end with the call and just the filled table is returned. A
    // test that wants to know what was stored has to read the files again.
    layer_type_table load() {
        CIni ini;
        ini.Load(ini_path);
        language_table languages;
        languages.Load(language_path);
        layer_type_table table;
        testing::internal::CaptureStdout();  // missing files are traced
        LoadLayerTypeTable(table, ini, languages);
        testing::internal::GetCapturedStdout();
        return table;
    }
};

TEST_F(LayerTypes, FirstLoadStoresTheBuiltInRows) {
    const layer_type_table table = load();
    ASSERT_EQ(table.rows.size(), 11u);
    EXPECT_EQ(table.ShowLayerTypeName, 1);
    EXPECT_EQ(table.rows[2].short_name, "GTP");
    EXPECT_EQ(table.rows[0].full_name, WideToGbk(u"正面丝印层"));

    CIni file;
    ASSERT_TRUE(file.Load(ini_path));
    const std::array<int, 11> colours{16711808, 8388736, 65280, 128, 10485760, 12615680,
                                      16744703, 6807583, 8453888, 12615808, 747011};
    const std::array<int, 11> second{16777215, 16777215, 114650, 114650, 558746, 558746,
                                     657930, 6807583, 1605149, 1605149, 747011};
    // Sections count from 1 and the arrays from 0, hence the n - 1: LAYER_TYPE_STRING3 is compared
    // with colours[2], 65280.
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(n);
        const std::string section = "LAYER_TYPE_STRING" + std::to_string(n);
        EXPECT_EQ(file.Lookup(section, "COLOR"), std::to_string(colours[static_cast<std::size_t>(n - 1)]));
        EXPECT_EQ(file.Lookup(section, "COLORREF"), std::to_string(second[static_cast<std::size_t>(n - 1)]));
        EXPECT_EQ(file.Lookup(section, "DRAW"), "1");
        EXPECT_EQ(file.Lookup(section, "NAMESTRING"), builtin_layer_type(n).short_name);
        // The board material row's empty list is stored empty.
        EXPECT_EQ(file.Lookup(section, "NAMEMATCH"), builtin_layer_type(n).alias_list);
        EXPECT_EQ(file.Lookup(section, "TYPEID"), std::to_string(builtin_layer_type(n).type_code));
    }
    EXPECT_EQ(file.Lookup("LAYER_TYPE_STRINGALL", "SHOWTYPENAME"), "1");

    CIni_utf8 language;
    ASSERT_TRUE(language.Load(language_path));
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(language.Lookup(GbkToWide("LAYER_TYPE_STRING" + std::to_string(n)), u"FULL_NAME"),
                  GbkToWide(builtin_layer_type(n).full_name));
}

TEST_F(LayerTypes, StoredValuesWinAndEmptyOnesComeBackBuiltIn) {
    ASSERT_TRUE(dova::platform::save_file_atomically(
        ini_path,
        "[LAYER_TYPE_STRING9]\r\nNAMESTRING=TOPCU\r\nNAMEMATCH=\r\nCOLOR=abc\r\nDRAW=0\r\n"
        "[LAYER_TYPE_STRINGALL]\r\nSHOWTYPENAME=0\r\n"));
    // Section 9 is rows[8]. An empty NAMEMATCH counts as not set and takes the built-in list,
    // while COLOR=abc counts as set and reads as 0, not as the built-in 8453888.
    const layer_type_table table = load();
    EXPECT_EQ(table.rows[8].short_name, "TOPCU");
    EXPECT_EQ(table.rows[8].alias_list, "GTL,TL,CS,TOP,F_CU,COPPER_SIGNAL_TOP,TOPLAYER");
    EXPECT_EQ(table.rows[8].colour, 0);  // not a number
    EXPECT_EQ(table.rows[8].draw, 0);
    EXPECT_EQ(table.ShowLayerTypeName, 0);
    CIni file;
    ASSERT_TRUE(file.Load(ini_path));
    // The built-in list is also written back, so the empty entry is gone from the file after one
    // load.
    EXPECT_EQ(file.Lookup("LAYER_TYPE_STRING9", "NAMEMATCH"), "GTL,TL,CS,TOP,F_CU,COPPER_SIGNAL_TOP,TOPLAYER");
}

TEST_F(LayerTypes, DamagedFileGivesDefaults) {
    // The length is given because the text contains NUL bytes; without it the string would end
    // after its first three bytes.
    ASSERT_TRUE(dova::platform::save_file_atomically(ini_path, std::string("\xff\xfe[\0\0==\r\n[[]]\n=\n", 16)));
    const layer_type_table table = load();
    ASSERT_EQ(table.rows.size(), 11u);
    EXPECT_EQ(table.rows[9].alias_list, "GBL,BL,SS,BOT,BOTTOM,B_CU,COPPER_SIGNAL_BOT,COPPER_SIGNAL_BOTTOM,BOTTOMLAYER");
}

TEST_F(LayerTypes, DisplayNamesAndColours) {
    const layer_type_table table = load();
    struct row { int code; std::u16string name; };
    // A code that matches no type, such as 99, gives an empty name and not an error.
    const row rows[] = {{41, u"FR4"}, {75, u"PadFind"}, {99, u""}, {11, u"GTL"}, {14, u"GTP"}, {21, u"GBL"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(LayerTypeDisplayName(table, r.code), r.name);
    }

    std::array<std::int32_t, layer_type_colour_slots> colours{};
    ASSERT_EQ(CollectLayerTypeColours(table, colours), 20);
    // The rows come in two groups, and within each group all first colours precede all second
    // colours. That makes 6 + 6 + 4 + 4 = 20 entries. Row 1 is in neither group, so its 16711808
    // does not appear. Equal colours are kept: row 8 puts 0x67E01F in twice.
    const std::array<std::int32_t, 20> expected{
        0x800080, 0x000080, 0xC08000, 0x67E01F, 0x80FF00, 0xC08080,  // colours 2 4 6 8 9 10
        0xFFFFFF, 0x01BFDA, 0x08869A, 0x67E01F, 0x187E1D, 0x187E1D,  // second colours
        0x00FF00, 0xA00000, 0xFF80FF, 0x0B6603,                      // colours 3 5 7 11
        0x01BFDA, 0x08869A, 0x0A0A0A, 0x0B6603};                     // second colours 3 5 7 11
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(colours[i], expected[i]) << i;
}

}  // namespace
