// gerberread.so through the run-time binding the host uses.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "dynlib/dynlib.h"
#include "fake_host.h"
#include "fixture_files.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace dova;

struct gerber_entries {
    reader_identify_fn aa = nullptr;
    reader_read_wide_fn ab = nullptr;
    reader_register_gerber_fn ac_ex2 = nullptr;
    gerber_detect_fn za = nullptr;
};

// Loads the library and looks up its entries by name before each test. The ASSERT in SetUp keeps a
// test body from running with entries that are still null.
class GerberBinding : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::entry_binding table[] = {
            platform::bind_slot("_AA", e.aa), platform::bind_slot("_AB", e.ab),
            platform::bind_slot("_AC_ex2", e.ac_ex2), platform::bind_slot("_ZA", e.za)};
        ASSERT_EQ(platform::load_and_bind(lib, "gerberread.so", table), platform::bind_ok) << lib.error();
    }
    platform::dynamic_library lib;
    gerber_entries e;
};

TEST_F(GerberBinding, OffersTheGerberEntriesOnly) {
    // _RBK_NW1 would make the host hand a table without host_next_layer.
    EXPECT_EQ(lib.symbol("_RBK_NW1"), nullptr);
    EXPECT_EQ(lib.symbol("_AC"), nullptr);
    char id[reader_id_text_max] = {};
    e.aa(id);
    EXPECT_NE(std::string(id).find("gerberread"), std::string::npos);
}

TEST_F(GerberBinding, ReadsAFixtureThroughTheRegisteredCallbacks) {
    test::fake_host host;
    const reader_callbacks c = host.callbacks();
    // Registration comes before the read, because _AB takes no callbacks of its own. The later
    // reads for the second host register nothing again and differ only in the work pointer they
    // pass.
    e.ac_ex2(c.open_layer, c.begin_aperture, c.aperture_circle, c.aperture_rect, c.aperture_polygon, c.aperture_track,
             c.end_aperture, c.add_flash, c.add_trace, c.add_region, c.add_arc, c.add_text, c.progress,
             c.add_arc_region, c.add_arc_trace, c.next_layer);
    const std::u16string path = test::fixture("gerber/boards/usbvil/pic18f14k50.gtl").u16string();
    GerberReadOptions opt;
    // The kind is handed through to the opened layer, where it is checked below.
    opt.layer_kind = 11;
    char folder[] = "/nowhere";
    // The folder does not exist, and the read must succeed all the same.
    EXPECT_EQ(e.ab(path.c_str(), host.work(), &opt, folder), 1);
    ASSERT_EQ(host.layers.size(), 1u);
    // The layer is named after the file alone, without its folders.
    EXPECT_EQ(host.layers[0].name, "pic18f14k50.gtl");
    EXPECT_EQ(host.layers[0].kind, 11);
    EXPECT_GT(host.items.size(), 100u);
    EXPECT_EQ(host.progress.back(), 100);

    // Not a Gerber file, a missing file, no path: result 0 and no layer.
    test::fake_host other;
    const std::u16string license = test::fixture("gerber/boards/usbvil/LICENSE").u16string();
    EXPECT_EQ(e.ab(license.c_str(), other.work(), nullptr, folder), 0);
    EXPECT_EQ(e.ab(u"/no/such/file.gbr", other.work(), nullptr, folder), 0);
    EXPECT_EQ(e.ab(nullptr, other.work(), nullptr, folder), 0);
    EXPECT_TRUE(other.layers.empty());
}

// What a simple look at the text says about a Gerber file's format.
struct expected_format {
    char notation = 'A', units = 'M', zeros = 'L';
    int32_t integer_digits = 3, decimal_digits = 3;
};

// A second opinion on the format, made by plain text search so that it shares no code with the
// detector it checks. Whatever the text does not state keeps the defaults of expected_format,
// which equal the presets the test hands to the detector.
expected_format format_by_pattern(const std::string& text) {
    expected_format f;
    // Checks the index as well, so a statement cut off at the end of the text is not read past.
    // The cast is needed because isdigit is undefined for negative char values.
    const auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
    // The first %FS<zeros><notation>X<int digits><dec digits>.
    for (size_t p = text.find("%FS"); p != std::string::npos; p = text.find("%FS", p + 1)) {
        // For "%FSLAX24Y24*%" the letters at p + 3 to p + 5 are L, A and X, and the digits 2 and 4
        // follow, giving 2 integer and 4 decimal digits. A match that does not fit this layout is
        // passed over and the search goes on.
        if (p + 7 < text.size() && std::string_view("LTD").find(text[p + 3]) != std::string_view::npos &&
            (text[p + 4] == 'A' || text[p + 4] == 'I') && text[p + 5] == 'X' && digit(p + 6) && digit(p + 7)) {
            // T alone is kept as T; L and D both come out as L.
            f.zeros = text[p + 3] == 'T' ? 'T' : 'L';
            f.notation = text[p + 4];
            f.integer_digits = text[p + 6] - '0';
            f.decimal_digits = text[p + 7] - '0';
            break;
        }
    }
    // The first unit statement, extended (%MOIN, %MOMM) or G70*/G71*.
    for (size_t i = 0; i < text.size(); ++i) {
        // A view, so looking at each position copies nothing. Whichever unit statement stands
        // first in the text wins, whatever its form.
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with("%MOIN") || rest.starts_with("G70*")) {
            f.units = 'E';
            break;
        }
        if (rest.starts_with("%MOMM") || rest.starts_with("G71*")) {
            f.units = 'M';
            break;
        }
    }
    return f;
}

TEST_F(GerberBinding, DetectsKindAndFormatOfEveryFixture) {
    int gerbers = 0, drills = 0;
    for (const std::string& relative :
         test::fixture_files({"gerber/boards", "gerber/cases", "drill"}, [](std::string_view) { return true; })) {
        const fs::path p = test::fixtures_dir() / relative;
        SCOPED_TRACE(p.string());
        const std::string text = *platform::read_file(p);
        const bool gerber = text.find("%FS") != std::string::npos;
        // Set anew for each file, so that a format found in one cannot carry over to the next.
        char notation = 'A', units = 'M', zeros = 'L';
        int32_t idig = 3, ddig = 3;
        const int32_t kind = e.za(p.u16string().c_str(), &notation, &units, &zeros, &idig, &ddig);
        if (!gerber) {
            // For files without %FS only the kind is compared, not the format values.
            EXPECT_EQ(kind, file_kind_drill);
            ++drills;
            continue;
        }
        ++gerbers;
        EXPECT_EQ(kind, file_kind_rs274x);
        const expected_format f = format_by_pattern(text);
        EXPECT_EQ(notation, f.notation);
        EXPECT_EQ(units, f.units);
        EXPECT_EQ(zeros, f.zeros);
        EXPECT_EQ(idig, f.integer_digits);
        EXPECT_EQ(ddig, f.decimal_digits);
    }
    EXPECT_GT(gerbers, 0);  // the walk found files of both kinds
    EXPECT_GT(drills, 0);
}

TEST_F(GerberBinding, DetectorReportsRs274dAndKeepsPresets) {
    const auto folder = test::make_test_folder();
    const fs::path d = folder.path() / "old.pho";
    // The text selects D11 and D12 without defining them and has no % statement, which makes it
    // RS-274-D rather than RS-274X.
    ASSERT_TRUE(platform::save_file_atomically(d, "G90*\nD11*\nX1000Y2000D02*\nX1500Y2000D01*\nD12*\nX0Y0D03*\nM02*\n"));
    char notation = 'A', units = 'M', zeros = 'L';
    int32_t idig = 3, ddig = 3;
    EXPECT_EQ(e.za(d.u16string().c_str(), &notation, &units, &zeros, &idig, &ddig), file_kind_rs274d);
    EXPECT_EQ(idig, 3);  // nothing in the file says otherwise
    EXPECT_EQ(units, 'M');
    EXPECT_EQ(e.za(u"/no/such/file", &notation, &units, &zeros, &idig, &ddig), file_kind_unknown);
    // A null output pointer must give the unknown kind, even for a file that was recognised just
    // above.
    EXPECT_EQ(e.za(d.u16string().c_str(), nullptr, &units, &zeros, &idig, &ddig), file_kind_unknown);
}

}  // namespace
