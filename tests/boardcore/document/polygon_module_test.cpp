// The QR code, contour and dispatcher entries of the built boardcore.so,
// bound by name and typed from common/boardcore_api.h as the program binds
// them. The QR code is drawn as a picture and read back with zbarimg, a
// decoder that shares no code with the encoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "built_boardcore.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using dova::test::built_library;

template <boardcore_export E>
boardcore_export_fn<E> entry() {
    // ASSERT macros need a function returning void, so a missing entry is reported here by its row
    // name and the null is still returned. Tests that go on to call the entry assert on it again.
    const auto fn = built_library().entry<E>();
    EXPECT_NE(fn, nullptr) << boardcore_export_rows[static_cast<size_t>(E)].name;
    return fn;
}

// The modules as an 8-bit picture: 8 pixels a module, the standard quiet
// zone of 4 modules, dark modules black.
void write_qr_picture(const fs::path& file, int32_t size, const std::vector<std::pair<int32_t, int32_t>>& dark) {
    constexpr int32_t scale = 8, quiet = 4;
    // The quiet zone counts on both sides: a symbol of 21 modules gives (21 + 2 * 4) * 8 = 232
    // pixels a side.
    const int32_t side = (size + 2 * quiet) * scale;
    // Every pixel starts white, so the quiet zone and the light modules need no drawing of their
    // own.
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side, 255);
    for (const auto& [x, y] : dark)
        for (int32_t dy = 0; dy < scale; ++dy)
            for (int32_t dx = 0; dx < scale; ++dx)
                pixels[static_cast<size_t>((y + quiet) * scale + dy) * side + (x + quiet) * scale + dx] = 0;
    std::ofstream out(file, std::ios::binary);
    // P5 is the binary grey PGM form: width, height and largest value as text, then one raw byte a
    // pixel. The stream is opened as binary so that those bytes go out unchanged.
    out << "P5\n" << side << ' ' << side << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

// Looks in two fixed places and not along PATH. The result is empty when neither exists, which the
// caller turns into a failure.
std::string zbarimg_path() {
    for (const char* p : {"/usr/bin/zbarimg", "/usr/local/bin/zbarimg"})
        if (fs::exists(p)) return p;
    return {};
}

// What zbarimg reads from the picture, without its trailing line end.
std::string decode(const std::string& zbarimg, const fs::path& picture) {
    // With --raw the text comes without the symbology prefix, and the quotes keep a path with
    // spaces in one piece.
    const std::string command = zbarimg + " --raw -q '" + picture.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

TEST(PolygonModule, QrCodeOfATextReadsBackAsThatText) {
    ASSERT_TRUE(built_library().ok());
    const auto qr = entry<boardcore_export::_getQRcodeps>();
    ASSERT_NE(qr, nullptr);
    // Starts at a value no successful call would give, so an entry that never writes its count is
    // noticed.
    int32_t count = -1;
    const int32_t* pairs = qr("abc", &count);
    ASSERT_NE(pairs, nullptr);
    // The first pair is the symbol's size and is included in the count, so more than one pair
    // means at least one dark module.
    ASSERT_GT(count, 1);
    EXPECT_EQ(pairs[0], 21);
    EXPECT_EQ(pairs[1], 21) << "version 1 holds three letters";

    // One pair per dark module, each once, inside the symbol, rows first.
    std::vector<std::pair<int32_t, int32_t>> dark;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 1; i < count; ++i) {
        const int32_t x = pairs[2 * i], y = pairs[2 * i + 1];
        ASSERT_TRUE(x >= 0 && x < 21 && y >= 0 && y < 21) << x << ", " << y;
        if (!dark.empty()) {
            // The order is strict: after (5, 0) may come (6, 0) or (0, 1), but not (5, 0) again.
            const auto& [px, py] = dark.back();
            EXPECT_TRUE(y > py || (y == py && x > px)) << "row-major order at pair " << i;
        }
        dark.emplace_back(x, y);
        seen.emplace(x, y);
    }
    // The set drops repeated pairs, so equal sizes mean that no module was reported twice.
    EXPECT_EQ(seen.size(), dark.size());
    // The three finder patterns' corners are dark in every symbol.
    for (const auto& corner : {std::pair{0, 0}, std::pair{20, 0}, std::pair{0, 20}}) EXPECT_TRUE(seen.contains(corner));

    const fs::path shots(DOVA_SCREENSHOTS_DIR);
    fs::create_directories(shots);
    const fs::path picture = shots / "qr_code_abc.pgm";
    write_qr_picture(picture, 21, dark);
    const std::string zbarimg = zbarimg_path();
    // A missing decoder fails the test instead of skipping it, since reading the picture back is
    // the proof that the symbol is right.
    ASSERT_FALSE(zbarimg.empty()) << "zbarimg (zbar-tools, installed by scripts/deps.sh) is missing";
    EXPECT_EQ(decode(zbarimg, picture), "abc");
}

TEST(PolygonModule, QrCodeOfATextTooLongForAnySymbolIsNull) {
    ASSERT_TRUE(built_library().ok());
    const auto qr = entry<boardcore_export::_getQRcodeps>();
    ASSERT_NE(qr, nullptr);
    // Lower-case letters need the byte mode, where even the largest symbol, version 40, holds no
    // more than 2953 bytes.
    const std::string long_text(5000, 'a');
    int32_t count = -1;
    EXPECT_EQ(qr(long_text.c_str(), &count), nullptr);
    EXPECT_EQ(count, 0);
    // Set back to -1, so that the zero expected next comes from the call with the null text and
    // not from the one before.
    count = -1;
    EXPECT_EQ(qr(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_NE(qr("again", &count), nullptr) << "a failed text leaves the next one working";
}

// Only looks the entries up and calls none of them. A missing one is reported by name inside
// entry().
TEST(PolygonModule, EveryEntryOfTheseRowsIsBound) {
    ASSERT_TRUE(built_library().ok());
    EXPECT_NE(entry<boardcore_export::_get_pol_zom>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_get_pol_anglearc>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_get_pol_brage>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_get_pol_xor>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_get_select_expand>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_get_select_angletoarc>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_pad_cut_>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_luj_cut_>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_d_select_netobj_s>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_all_funs_type>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_select_test>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_select_types>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_dova_select_obj_types>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_sellecDO_padmulcpy>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_EDIT_aline_xyc_selc>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_dova_pad_changeto>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_dova_pad_ch_online>(), nullptr);
    EXPECT_NE(entry<boardcore_export::_getObjObjDistance>(), nullptr);
}

}  // namespace
