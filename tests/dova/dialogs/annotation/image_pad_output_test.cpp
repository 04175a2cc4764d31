/*
 * Checks how stored Gerber settings become an output record: the format is read from an ini file,
 * passed into the record with a path, and the record's parameters are examined after a move. The
 * messages for the result codes are checked last.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dialogs/annotation/image_pad_output.h"
#include "test_support.h"

namespace {

TEST(ImagePadOutput, TheFormatStoresItsDefaultsAndTheRecordCarriesFixedModes) {
    auto folder = dova::test::make_test_folder();
    const auto file = folder.path() / "env.ini";
    // DigitsInt is left out on purpose: reading must supply 4 and also write it to the file, which
    // the second load proves.
    std::ofstream(file) << "[GBR_OUT_PUT]\r\nUnit=1\r\nDigitsDec=5\r\nZero=1\r\nCoordinate=1\r\n";
    CIni ini;
    ASSERT_TRUE(ini.Load(file));
    const image_gerber_format f = ReadImageGerberFormat(ini);
    EXPECT_EQ(f.metric, 1);
    EXPECT_EQ(f.int_digits, 4);
    EXPECT_EQ(f.dec_digits, 5);
    CIni again;
    ASSERT_TRUE(again.Load(file));
    EXPECT_EQ(again.Lookup("GBR_OUT_PUT", "DigitsInt").value_or(""), "4");

    image_gerber_record record("/out/pads.gbr", f, 1);
    // The parameters hold pointers to path text, so they must still be valid once the record has
    // moved.
    image_gerber_record moved = std::move(record);
    const gerber_out_params* p = moved.params();
    EXPECT_STREQ(p->path, "/out/pads.gbr");
    EXPECT_STREQ(p->path_copy, "/out/pads.gbr");
    EXPECT_NE(p->path, p->path_copy);
    // Stored coordinate and zero modes are read but never carried.
    EXPECT_EQ(p->coordinate_mode, 0);
    EXPECT_EQ(p->zero_mode, 2);
    EXPECT_EQ(p->metric, 1);
    EXPECT_EQ(p->rect_regions, 1);

    EXPECT_EQ(ImageGerberMessage(1).text, u"Gerber file saved!");
    EXPECT_EQ(ImageGerberMessage(2).text, u"Error of Grids !");
    EXPECT_EQ(ImageGerberMessage(3).text, u"Error !");
    EXPECT_EQ(ImageGerberMessage(0).key, u"err_something");
}

}  // namespace
