// Gerber output through the built polycalc.so, bound as boardcore binds it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/gerber_out.h"
#include "common/polycalc_api.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace polycalc_api;
using dova::platform::bind_slot;

// A caller's formatter that marks its text, to show the writer uses it.
int32_t marking_formatter(char* out, int32_t int_digits, int32_t dec_digits, const double* point, double,
                          int32_t) {
    // Ignores the scale and multiplier arguments, so the point is printed as it arrives. (1, 1)
    // with 2 and 4 digits gives "X<2.4:1>Y<1>", even when the output is metric. The snprintf bound
    // is the size of the buffer the writer hands over.
    return std::snprintf(out, gerber_coord_text_size, "X<%d.%d:%g>Y<%g>", int_digits, dec_digits, point[0], point[1]);
}

// Each test gets its own list and temporary folder, and reaches the writer only through pointers
// looked up by exported name. The lib member outlives TearDown, so the library is still loaded
// when the list is destroyed.
class gerber_binding : public ::testing::Test {
protected:
    void SetUp() override {
        // Pairs each exported name with the member that receives its address. The pointer type
        // comes from the member, so a changed signature has to be changed in the typedef too.
        const dova::platform::entry_binding table[] = {
            bind_slot("_ac_code_Nw", create),        bind_slot("_ac_code_Dl", destroy),
            bind_slot("_ac_code_StDta", set_tag),    bind_slot("_ac_code_mru", insert_round),
            bind_slot("_ac_give_sp_lname", give_name), bind_slot("_ac_code_Ebr", write_gerber),
            bind_slot("_ac_testgbr", write_test),    bind_slot("_ac_code_EbSub", write_sub),
        };
        // A failed bind has to end SetUp here, because the next step calls through create.
        ASSERT_EQ(dova::platform::load_and_bind(lib, "polycalc.so", table), dova::platform::bind_ok)
            << lib.error();
        l = create(0, 1);
        ASSERT_NE(l, nullptr);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when destroy may still be
        // null.
        if (destroy) destroy(l);
    }

    // A file that can't be read becomes the text "<missing>", so a comparison fails with readable
    // output instead of an exception.
    std::string read(const fs::path& p) { return dova::platform::read_file(p).value_or("<missing>"); }

    dova::platform::dynamic_library lib;
    new_list_fn create = nullptr;
    delete_list_fn destroy = nullptr;
    set_tag_fn set_tag = nullptr;
    insert_round_fn insert_round = nullptr;
    give_name_fn give_name = nullptr;
    write_gerber_fn write_gerber = nullptr;
    write_test_gerber_fn write_test = nullptr;
    write_layered_gerber_fn write_sub = nullptr;
    list l = nullptr;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
};

TEST_F(gerber_binding, main_entry_writes_the_record_path) {
    const geo_point centre{1, 1};
    // The tag applies to shapes inserted after it, so it is set before the flash.
    set_tag(l, 1);
    insert_round(l, &centre, 0.05);
    const std::string path = (folder.path() / "top.gbr").string();
    const std::string ignored = (folder.path() / "ignored.gbr").string();
    // The two paths differ so the checks can tell which one is used: the output must land at the
    // second, and the first must not appear.
    gerber_out_params params{ignored.c_str(), path.c_str(), 1, 0, 3, 2, 4, 0};

    EXPECT_EQ(write_gerber(l, nullptr, "top", nullptr, 0), 0);
    // With no layer name given, the file name "top.gbr" from the path ends up in the LN statement.
    EXPECT_EQ(write_gerber(l, &params, nullptr, nullptr, 0), 1);
    EXPECT_EQ(read(path),
              "%FSTAX24Y24*%\r\n%MOIN*%\r\n%SFA1.000B1.000*%\r\n\r\n%MIA0B0*%\r\n%IPPOS*%\r\n\r\n"
              "%ADD10C,0.00000*%\r\n%ADD11C,0.05000*%\r\n\r\n%LNtop.gbr*%\r\n%LPD*%\r\nG54D11*\r\n"
              "X010000Y010000D03*\r\nM02*\r\n");
    EXPECT_FALSE(fs::exists(ignored));

    // One inch is 25.4 mm, which still fits two integer digits, so the formatter is handed 2 and 4
    // unchanged.
    params.metric = 1;
    EXPECT_EQ(write_gerber(l, &params, "top", marking_formatter, 0), 1);
    EXPECT_NE(read(path).find("%LNtop*%\r\n%LPD*%\r\nG54D11*\r\nX<2.4:1>Y<1>D03*\r\n"), std::string::npos);

    // This string must stay alive through the call, since params holds only its character pointer.
    const std::string missing = (folder.path() / "no" / "top.gbr").string();
    params.path_copy = missing.c_str();
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_gerber(l, &params, "top", nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error fopen:" + missing + "\r\n");
}

TEST_F(gerber_binding, test_and_reduced_entries) {
    const geo_point centre{1, 1};
    set_tag(l, 2);
    insert_round(l, &centre, 0.05);
    const std::string path = (folder.path() / "test.gbr").string();
    write_test(l, path.c_str(), nullptr);
    // This entry takes no digit counts and writes 2.6, so 1 inch prints as 01000000.
    EXPECT_NE(read(path).find("%FSTAX26Y26*%\r\n"), std::string::npos);
    EXPECT_NE(read(path).find("%LNtest.gbr*%\r\n%LPD*%\r\nG54D11*\r\nX01000000Y01000000D03*\r\n"), std::string::npos);
    // Nothing is asserted here; the test shows only that the call returns when the path is null.
    write_test(l, nullptr, nullptr);

    const char* names[] = {"one", "two", "three"};
    const std::string sub = (folder.path() / "sub.gbr").string();
    // The flash has tag 2, so it must appear after the second name and before the third.
    write_sub(l, sub.c_str(), names, nullptr);
    EXPECT_NE(read(sub).find("%LNone*%\r\n%LNtwo*%\r\n%LPD*%\r\nG54D11*\r\nX01000000Y01000000D03*\r\n%LNthree*%\r\n"
                             "M02*\r\n"),
              std::string::npos)
        << read(sub);
    write_sub(l, sub.c_str(), nullptr, nullptr);
}

}  // namespace
