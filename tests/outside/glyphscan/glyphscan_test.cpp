// The character reader: its picture reader on damaged files, and the built
// glyphscan.so on the pictures the built boardcore.so writes for the
// shapes of a silkscreen of stroke-font characters.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "built_boardcore.h"
#include "common/char_hit.h"
#include "common/glyphscan_api.h"
#include "common/outside_entries.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "fs/run_folder.h"
#include "ink_picture.h"
#include "recognise.h"
#include "silk_characters.h"
#include "stroke_picture.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::test::built_library;

namespace {

// An 8-bit BMP of an ink picture as the character search writes them:
// bottom row first (top row first when top_down), background black at
// index 0, ink white at index 1.
std::string bmp_of(const glyphscan::ink_picture& p, bool top_down = false) {
    const size_t stride = (static_cast<size_t>(p.width) + 3) & ~size_t{3};
    std::string b(1078 + stride * static_cast<size_t>(p.height), '\0');
    const auto u32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    const auto u16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    u32(2, static_cast<uint32_t>(b.size()));
    u32(10, 1078);
    u32(14, 40);
    u32(18, static_cast<uint32_t>(p.width));
    const int32_t h = top_down ? -p.height : p.height;
    std::memcpy(b.data() + 22, &h, 4);
    u16(26, 1);
    u16(28, 8);
    u32(54 + 4, 0x00FFFFFF);  // palette entry 1: white
    for (int32_t row = 0; row < p.height; ++row) {
        const size_t stored = static_cast<size_t>(top_down ? row : p.height - 1 - row);
        for (int32_t x = 0; x < p.width; ++x)
            b[1078 + stored * stride + static_cast<size_t>(x)] =
                static_cast<char>(p.ink[static_cast<size_t>(row * p.width + x)]);
    }
    return b;
}

// The capital A of a simple three-stroke drawing, in the font's proportions.
glyphscan::ink_picture letter_a() {
    return glyphscan::draw_strokes({{{0, 0}, {10, 29}, {20, 0}}, {{4, 10}, {16, 10}}}, 3.0);
}

class GlyphscanLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.open_in_program_folder("glyphscan.so")) << library.error();
        read = reinterpret_cast<glyphscan_file_fn>(library.symbol("_glyphscanassfile"));
        ASSERT_NE(read, nullptr);
    }
    char read_bytes(const std::string& bytes, const char* name = "picture.bmp") {
        const fs::path file = folder.path() / name;
        EXPECT_TRUE(dova::platform::save_file_atomically(file, bytes));
        return read(dova::platform::gbk_from_path(file).c_str())[0];
    }
    dova::platform::dynamic_library library;
    glyphscan_file_fn read = nullptr;
    dova::platform::temp_folder folder = dova::test::make_test_folder();
};

}  // namespace

TEST(BmpReader, ReadsBothRowOrdersAndRefusesDamagedHeaders) {
    const glyphscan::ink_picture a = letter_a();
    const std::string good = bmp_of(a);
    for (const bool top_down : {false, true}) {
        const std::optional<glyphscan::ink_picture> back = glyphscan::read_bmp8(bmp_of(a, top_down));
        ASSERT_TRUE(back) << top_down;
        EXPECT_EQ(back->ink, a.ink) << top_down;
    }
    const auto patched = [&](size_t at, const std::vector<uint8_t>& bytes) {
        std::string b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    const auto le32 = [](int64_t v) {
        const auto u = static_cast<uint32_t>(v);
        return std::vector<uint8_t>{uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    };
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"empty", ""},
        {"header only", good.substr(0, 54)},
        {"truncated pixels", good.substr(0, good.size() - 1)},
        {"no BM", patched(0, {'P', 'K'})},
        {"24 bits", patched(28, {24, 0})},
        {"compressed", patched(30, le32(1))},
        {"two planes", patched(26, {2, 0})},
        {"width 0", patched(18, le32(0))},
        {"width beyond limit", patched(18, le32(glyphscan::max_picture_side + 1))},
        {"height 0", patched(22, le32(0))},
        {"most negative height", patched(22, le32(INT32_MIN))},
        {"huge width", patched(18, le32(0x7FFFFFFF))},
        {"300 colours", patched(46, le32(300))},
        {"pixels inside the palette", patched(10, le32(100))},
        {"pixels past the end", patched(10, le32(static_cast<int64_t>(good.size())))},
        {"info header past the end", patched(14, le32(0x7FFFFFF0))},
        {"short info header", patched(14, le32(12))},
    };
    for (const auto& r : refused) EXPECT_FALSE(glyphscan::read_bmp8(r.bytes)) << r.name;
}

TEST_F(GlyphscanLibrary, NoiseBlankTruncatedAndMissingFilesAnswerZero) {
    EXPECT_EQ(read_bytes(bmp_of(letter_a())), 'A');  // the same reader answers a clear picture
    glyphscan::ink_picture blank{38, 38, std::vector<uint8_t>(38 * 38, 0)};
    glyphscan::ink_picture noise = blank;
    std::mt19937 random(153);
    for (uint8_t& v : noise.ink) v = random() % 2;
    glyphscan::ink_picture speck = blank;
    speck.ink[19 * 38 + 19] = 1;
    const std::string whole = bmp_of(letter_a());
    const struct {
        const char* name;
        std::string bytes;
    } zero[] = {
        {"blank", bmp_of(blank)},
        {"noise", bmp_of(noise)},
        {"one speck", bmp_of(speck)},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"not a picture", "BM not a picture at all"},
    };
    for (const auto& z : zero) EXPECT_EQ(read_bytes(z.bytes), 0) << z.name;
    EXPECT_EQ(read((folder.path() / "missing.bmp").string().c_str())[0], 0);
    EXPECT_EQ(read(folder.path().string().c_str())[0], 0);  // a folder
    EXPECT_EQ(read(nullptr)[0], 0);
    // A code page 936 name reaches the file system as its UTF-8 name.
    EXPECT_EQ(read_bytes(whole, "\xE5\xAD\x97.bmp"), 'A');
    const std::string gbk_path = dova::platform::gbk_from_path(folder.path() / "\xE5\xAD\x97.bmp");
    EXPECT_EQ(read(gbk_path.c_str())[0], 'A');
    // The answer stays in the library's one buffer until the next call.
    const char* first = read(gbk_path.c_str());
    EXPECT_EQ(read(nullptr), first);
    EXPECT_EQ(first[0], 0);
}

// The silkscreen written from the stroke writer's strokes, read by the
// built boardcore.so, its character search run; every picture it writes
// is read by the built glyphscan.so and compared with the character placed
// at the candidate's box.
TEST_F(GlyphscanLibrary, RecognisesTheCharacterOfAlmostEverySilkscreenCandidate) {
    ASSERT_TRUE(built_library().ok()) << "boardcore.so not bound";
    const dova::test::silk_sheet sheet = dova::test::write_silk_sheet();
    const fs::path gerber = folder.path() / "silk.gbr";
    ASSERT_TRUE(dova::platform::save_file_atomically(gerber, sheet.gerber));
    const dova::test::built_document doc{1000, 1000};
    ASSERT_NE(doc.handle(), nullptr);
    ASSERT_NE(built_library().read_board_file(doc.handle(), gerber), 0);
    // The file's layer is the last; the reader makes the document's own first.
    const int32_t silk = built_library().entry<boardcore_export::_getLayerNum>()(doc.handle()) - 1;
    ASSERT_GT(built_library().entry<boardcore_export::_getLayerObjN>()(doc.handle(), silk), 0);
    int32_t count = 0;
    // A size above the tallest character with its tail (Q) and pen.
    const double size = dova::test::silk_search_size;
    const auto* hits = reinterpret_cast<const char_hit*>(
        built_library().entry<boardcore_export::_findChars>()(doc.handle(), silk, size, &count));
    ASSERT_NE(hits, nullptr);
    // Every character of the sheet is an occurrence of some candidate.
    int occurrences = 0;
    for (int32_t i = 0; i < count; ++i) occurrences += hits[i].count;
    EXPECT_EQ(occurrences, static_cast<int>(sheet.characters.size()));
    // One candidate a character and height, the words' characters being
    // shapes of the row of their height.
    EXPECT_EQ(count, static_cast<int32_t>(dova::test::silk_heights.size() * 36));
    const fs::path pictures =
        dova::platform::find_run_scratch_folder(dova::platform::user_files_folder() / "tmps");
    ASSERT_FALSE(pictures.empty());
    int right = 0;
    std::string misses;
    for (int32_t i = 0; i < count; ++i) {
        const char_hit& h = hits[i];
        const char placed = dova::test::character_at(sheet, h.x1, h.y1, h.x2, h.y2);
        ASSERT_NE(placed, 0) << "candidate " << i + 1 << " lies on no character";
        const fs::path file = pictures / ("ac" + std::to_string(i + 1) + ".bmp");
        ASSERT_TRUE(fs::exists(file)) << file;
        const char got = read(dova::platform::gbk_from_path(file).c_str())[0];
        if (got == placed)
            ++right;
        else
            misses += std::string(" ") + placed + "(" + std::to_string(h.y2 - h.y1).substr(0, 5) + ")->" +
                      (got ? std::string(1, got) : "0");
    }
    std::printf("recognised %d of %d candidates;%s\n", right, count, misses.c_str());
    EXPECT_GE(right * 100, 95 * count) << misses;
    dova::platform::remove_run_scratch_folder(dova::platform::user_files_folder() / "tmps");
}
