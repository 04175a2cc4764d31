/*
 * Checks how a folder of pictures becomes one pack file and how pictures come back out of it. The
 * helpers make small BMP and PNG files in memory, the fixture puts them in a temporary folder, and
 * a loader then builds or reads the pack at its first lookup. Expected pictures come from decoding
 * the same file directly, without the pack. To tell which source answered, several tests swap the
 * folder's contents after the pack is made. The build seams let a test count or fail single reads
 * and writes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fs/fs.h"
#include "services/image_pack.h"
#include "services/image_pack_file.h"
#include "services/plain_bmp.h"
#include "test_support.h"

namespace fs = std::filesystem;
using dova::platform::read_file;
using dova::platform::save_file_atomically;

namespace {

// The first two differ by one step of blue, so a replacement that matched grey loosely would also
// change the second and be caught.
constexpr QRgb grey = qRgb(240, 240, 240);
constexpr QRgb almost_grey = qRgb(240, 240, 241);
constexpr QRgb background = qRgb(10, 20, 30);

// A failed save is reported but does not stop the caller, which then goes on with whatever bytes
// were written.
std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes.toStdString();
}

// A 4 × 2 picture: grey at (0, 0), almost grey at (1, 0), red elsewhere.
QImage sample(QImage::Format format = QImage::Format_RGB32) {
    QImage image(4, 2, format);
    image.fill(qRgb(200, 0, 0));
    image.setPixel(0, 0, grey);
    image.setPixel(1, 0, almost_grey);
    return image;
}

// The same picture as sample(), held as palette indices: 0 is grey, 1 almost grey, 2 red. Only the
// bit depth differs, so a different result for this file comes from its depth and not from its
// colours.
std::string indexed_bmp() {
    QImage image(4, 2, QImage::Format_Indexed8);
    image.setColorTable({grey, almost_grey, qRgb(200, 0, 0)});
    image.fill(2);
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    return encoded(image, "BMP");
}

void put_u16(std::string& out, int v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); }
// Lowest byte first, as BMP stores its numbers: 54 becomes 36 00 00 00 in hex.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Qt writes no 32-bit BMP; this one is laid out by hand (bottom-up rows of
// blue, green, red, unused).
std::string bmp32() {
    const QImage image = sample();
    std::string out = "BM";
    // Four bytes per pixel need no row padding: 4 × 2 × 4 = 32 bytes of pixels, so the file has 54
    // + 32 = 86 bytes.
    const std::uint32_t pixels = static_cast<std::uint32_t>(image.width() * image.height() * 4);
    put_u32(out, 54 + pixels);
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, static_cast<std::uint32_t>(image.width()));
    put_u32(out, static_cast<std::uint32_t>(image.height()));
    put_u16(out, 1);
    put_u16(out, 32);
    // The remaining 24 bytes of the 40-byte info header. Zero in the first of them means
    // uncompressed pixels.
    for (int i = 0; i < 6; ++i) put_u32(out, 0);
    // The height was written as a positive number, which in a BMP means the bottom row comes
    // first.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out += static_cast<char>(qBlue(c)), out += static_cast<char>(qGreen(c)), out += static_cast<char>(qRed(c));
            out += '\0';
        }
    return out;
}

// The test folder: 24-bit BMPs with grey pixels, an 8-bit and a 32-bit BMP
// and a PNG of RGB without alpha.
std::map<std::string, std::string> sample_pictures() {
    // One blue pixel keeps b24.bmp apart from all_on.bmp, so a lookup that returned the wrong one
    // of the two would fail.
    QImage other = sample();
    other.setPixel(3, 1, qRgb(0, 0, 200));
    return {{"all_on.bmp", encoded(sample(), "BMP")},
            {"b24.bmp", encoded(other, "BMP")},
            {"b8.bmp", indexed_bmp()},
            {"b32.bmp", bmp32()},
            {"rgb.png", encoded(sample(), "PNG")}};
}

// Existing files in the folder stay, so a test can call this again to add pictures. A failed
// assertion leaves only this helper; the calling test carries on.
void write_folder(const fs::path& folder, const std::map<std::string, std::string>& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) ASSERT_TRUE(save_file_atomically(folder / name, bytes)) << name;
}

// root must stay the first member, since the initialisers of the two paths below use it. The seams
// hold a pointer to the fixture, so it has to stay in place while a loader made from it is in use.
struct pack_fixture {
    dova::platform::temp_folder root = dova::test::make_test_folder();
    fs::path images = root.path() / "images";
    fs::path pack_file = root.path() / "picpack.so";
    std::vector<std::string> trace;

    pack_build_seams quiet_seams() {
        pack_build_seams seams;
        seams.trace = [this](const std::string& line) { trace.push_back(line); };
        return seams;
    }
    image_pack loader() { return image_pack({pack_file, images}, quiet_seams()); }
};

// The expected picture: the file decoded with the same background but without going through a
// pack. A missing file is decoded as empty bytes.
QImage direct(const fs::path& file) { return DecodePackPicture(read_file(file).value_or(""), background); }

}  // namespace

// Qt's own BMP reader is the reference the plain decoder must equal.
QImage qt_bmp(std::string_view bytes) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
    return image;
}

// The same file with its rows stored top row first (negative height).
std::string top_down(const std::string& bottom_up, int width, int height) {
    // Byte 10 starts the offset of the pixel data. Its low byte is enough here because the offset
    // is below 256, and the unsigned cast keeps it from turning negative.
    const std::size_t at = static_cast<unsigned char>(bottom_up[10]);
    // Three bytes per pixel, rounded up to four: width 5 gives 15 bytes, stored as 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::string out = bottom_up.substr(0, at);
    for (int row = height - 1; row >= 0; --row) out += bottom_up.substr(at + static_cast<std::size_t>(row) * stride, stride);
    const auto negative = static_cast<std::uint32_t>(-height);
    // The height field starts at byte 22. A height of 3 becomes -3, written as FD FF FF FF.
    for (int i = 0; i < 4; ++i) out[22 + i] = static_cast<char>((negative >> (8 * i)) & 0xFF);
    return out;
}

TEST(ImagePack, PlainBmpDecodingEqualsQtsReader) {
    // Five pixels make 15 bytes, so each stored row has one padding byte, while the 4-pixel sample
    // has none. The colours vary with x and y, so swapped rows, columns or channels would show.
    QImage odd(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) odd.setPixel(x, y, qRgb(x * 50, y * 100, 17 * x + y));
    const std::string padded = encoded(odd, "BMP");
    ASSERT_EQ(padded[28], 24);  // Qt writes opaque pictures with 24 bits
    struct row {
        const char* name;
        std::string bytes;
        bool plain;
    };
    // The cut row loses its padding byte and one byte of its last pixel, so real picture data is
    // missing. The files marked false are ones the plain decoder must decline by returning
    // nothing.
    const row rows[] = {
        {"rows of whole words", encoded(sample(), "BMP"), true},
        {"rows padded to words", padded, true},
        {"top row first", top_down(padded, 5, 3), true},
        {"last row cut short", padded.substr(0, padded.size() - 2), false},
        {"8 bits with a palette", indexed_bmp(), false},
        {"32 bits", bmp32(), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<QImage> plain = DecodePlainBmp24(r.bytes);
        ASSERT_EQ(plain.has_value(), r.plain);
        if (!plain) continue;
        const QImage reference = qt_bmp(r.bytes);
        EXPECT_EQ(plain->format(), reference.format());
        EXPECT_EQ(*plain, reference);
        // Image equality does not cover the resolution, so it is compared separately.
        EXPECT_EQ(plain->dotsPerMeterX(), reference.dotsPerMeterX());
        EXPECT_EQ(plain->dotsPerMeterY(), reference.dotsPerMeterY());
    }
}

TEST(ImagePack, LookupsEqualDecodingTheFileWithTheGreyRule) {
    pack_fixture f;
    const auto files = sample_pictures();
    write_folder(f.images, files);
    image_pack pack = f.loader();
    // No pack exists yet, so this first lookup has to build it from the folder and read it.
    ASSERT_FALSE(pack.LoadPackImage("b24.bmp", background).isNull());
    ASSERT_TRUE(fs::exists(f.pack_file));
    ASSERT_TRUE(pack.pack_read());

    // Decoded from the pack alone: the folder copies now differ.
    const fs::path originals = f.root.path() / "originals";
    // From here the images folder holds just a 1 × 1 b24.bmp. A lookup that went to the folder
    // would give that picture or none, and could not equal the original.
    fs::rename(f.images, originals);
    QImage changed(1, 1, QImage::Format_RGB32);
    changed.fill(qRgb(10, 20, 30));
    write_folder(f.images, {{"b24.bmp", encoded(changed, "BMP")}});
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pack.LoadPackImage(name.c_str(), background), direct(originals / name));
    }
    // The pack holds this name in lower case, so a match shows that lookups ignore case.
    EXPECT_EQ(pack.LoadPackImage("ALL_ON.BMP", background), direct(originals / "all_on.bmp"));
}

TEST(ImagePack, OnlyExactGreyOf24BitPicturesTakesTheBackground) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    image_pack pack = f.loader();
    struct row {
        const char* name;
        bool replaced;
    };
    // The PNG counts as a 24-bit picture because it has three 8-bit channels. The 8-bit and 32-bit
    // files show the same grey at (0, 0) but must keep it.
    for (const row& r : {row{"all_on.bmp", true}, row{"rgb.png", true}, row{"b8.bmp", false}, row{"b32.bmp", false}}) {
        SCOPED_TRACE(r.name);
        const QImage image = pack.LoadPackImage(r.name, background);
        // Stops the test on a null or wrongly sized picture before pixels are read from it.
        ASSERT_EQ(image.size(), QSize(4, 2));
        // The mask drops alpha, so pictures of different formats compare by colour alone.
        EXPECT_EQ(image.pixel(0, 0) & RGB_MASK, (r.replaced ? background : grey) & RGB_MASK);
        EXPECT_EQ(image.pixel(1, 0) & RGB_MASK, almost_grey & RGB_MASK);
        EXPECT_EQ(image.pixel(2, 0) & RGB_MASK, qRgb(200, 0, 0) & RGB_MASK);
    }
}

TEST(ImagePack, NamesOutsideThePackComeFromTheFolderOrGiveNothing) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    image_pack pack = f.loader();
    // The pack is built and read here, before later.png is added, so that name cannot be in its
    // index.
    ASSERT_FALSE(pack.LoadPackImage("b24.bmp", background).isNull());
    write_folder(f.images, {{"later.png", encoded(sample(), "PNG")}});
    EXPECT_EQ(pack.LoadPackImage("later.png", background), direct(f.images / "later.png"));
    EXPECT_TRUE(pack.LoadPackImage("missing.bmp", background).isNull());
    // The path leads out of the images folder to a file that exists by now, the pack itself, and
    // still gives an empty picture.
    EXPECT_TRUE(pack.LoadPackImage("../picpack.so", background).isNull());
    EXPECT_TRUE(pack.LoadPackImage(nullptr, background).isNull());
}

TEST(ImagePack, ExistingPackIsNeverRebuiltAtRunTime) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    // One zeroed entry is a complete pack with no pictures. It differs from what the folder would
    // give, so a rebuild would change the bytes compared below.
    ASSERT_TRUE(save_file_atomically(f.pack_file, std::string(pack_entry_bytes, '\0')));
    image_pack pack = f.loader();
    EXPECT_EQ(pack.BuildImagePack(), 0);
    EXPECT_EQ(read_file(f.pack_file), std::string(pack_entry_bytes, '\0'));
    // An empty index: everything comes from the folder.
    EXPECT_EQ(pack.LoadPackImage("b24.bmp", background), direct(f.images / "b24.bmp"));
}

TEST(ImagePackBuilder, OneFolderGivesOnePack) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    // Two builds of the same folder must agree byte for byte, so the result cannot depend on
    // directory order or on the time.
    const auto first = make_image_pack(f.images, f.quiet_seams());
    const auto second = make_image_pack(f.images, f.quiet_seams());
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);

    const image_pack_data pack = parse_image_pack(*first);
    std::vector<std::string> names;
    // Offsets count from the start of the data area, and the pictures lie there without gaps: each
    // begins where the sizes before it add up to.
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < pack.index.size(); ++i) {
        const pack_entry& e = pack.index[i];
        names.push_back(e.name);
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(e.filler, static_cast<std::int32_t>(i % pack_filler_range));
        EXPECT_EQ(pack.find(e.name), read_file(f.images / e.name));
        offset += e.size;
    }
    // Names are in byte order, not numeric order: "b24" and "b32" come before "b8" because '2' and
    // '3' sort below '8'.
    EXPECT_EQ(names, (std::vector<std::string>{"all_on.bmp", "b24.bmp", "b32.bmp", "b8.bmp", "rgb.png"}));
    // Five pictures take six index entries, since one more entry closes the index before the data
    // begins.
    EXPECT_EQ(first->size(), (names.size() + 1) * pack_entry_bytes + static_cast<std::size_t>(offset));
}

TEST(ImagePackBuilder, LeavesOutLongNamesEmptyFilesAndFolders) {
    pack_fixture f;
    const std::string long_name = std::string(60, 'x') + ".bmp";  // 64 bytes: no room for the zero
    const std::string longest = std::string(59, 'y') + ".bmp";   // 63 bytes fits
    write_folder(f.images, {{"empty.bmp", ""}, {long_name, "BM.."}, {longest, "BM.."}, {"a.bmp", "BM"}});
    // A folder whose name looks like a picture must not become an entry.
    fs::create_directories(f.images / "sub.bmp");
    const auto bytes = make_image_pack(f.images, f.quiet_seams());
    ASSERT_TRUE(bytes);
    const image_pack_data pack = parse_image_pack(*bytes);
    ASSERT_EQ(pack.index.size(), 2u);
    EXPECT_EQ(pack.index[0].name, "a.bmp");
    EXPECT_EQ(pack.index[1].name, longest);
    EXPECT_EQ(pack.find(longest), "BM..");
    EXPECT_EQ(f.trace.size(), 3u);  // two left out, one summary
}

TEST(ImagePackBuilder, FailureOnThirdPictureKeepsTheOlderPack) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    int reads = 0;
    pack_build_seams seams = f.quiet_seams();
    // The third read fails, after two pictures have been read, so the build breaks off midway and
    // not at its start.
    seams.read_picture = [&reads](const fs::path& path) -> std::optional<std::string> {
        if (++reads == 3) return std::nullopt;
        return read_file(path);
    };
    EXPECT_FALSE(write_image_pack(f.images, f.pack_file, seams));
    EXPECT_FALSE(fs::exists(f.pack_file));

    ASSERT_TRUE(save_file_atomically(f.pack_file, "older pack"));
    // Without this the count would go on from 3, never equal 3 again, and the second build would
    // succeed.
    reads = 0;
    EXPECT_FALSE(write_image_pack(f.images, f.pack_file, seams));
    EXPECT_EQ(read_file(f.pack_file), "older pack");
    // Nothing but the pack was written beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(f.root.path())) ++files;
    // The two are the images folder and the pack. A temporary file left by the failed build would
    // make three.
    EXPECT_EQ(files, 2u);
}

TEST(ImagePack, WithoutPackFolderOrWritingEveryCallTriesAgain) {
    pack_fixture f;
    int writes = 0;
    pack_build_seams seams = f.quiet_seams();
    // Counts the attempts and reports each as failed. The images folder was never created either,
    // so a lookup has no source at all.
    seams.write_pack = [&writes](const fs::path&, std::string_view) {
        ++writes;
        return false;
    };
    image_pack pack({f.pack_file, f.images}, seams);
    for (int call = 1; call <= 3; ++call) {
        EXPECT_TRUE(pack.LoadPackImage("all_on.bmp", background).isNull());
        // One more write for each lookup: a failure is not remembered, so a pack that becomes
        // writable later can still be made.
        EXPECT_EQ(writes, call);
        EXPECT_FALSE(pack.pack_read());
    }
}

// Damaged packs: the names whose entries do not fit come from the folder,
// and nothing is read outside the file.
TEST(ImagePack, DamagedPacksFallBackToTheFolder) {
    pack_fixture f;
    write_folder(f.images, sample_pictures());
    const std::string good = make_image_pack(f.images, f.quiet_seams()).value();
    const std::size_t entries = 5;
    // The closing entry is part of the index, hence one more than the number of pictures.
    const std::size_t data_start = (entries + 1) * pack_entry_bytes;

    // Returns a copy of the good pack with one 32-bit number of one entry replaced. Field 0 is the
    // offset and field 4 the size.
    auto with_entry = [&](std::size_t index, std::size_t field, std::int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + index * pack_entry_bytes + field, &value, sizeof value);
        return bytes;
    };
    struct row {
        const char* name;
        std::string pack;
        std::vector<std::string> from_folder;  // the rest come from the pack
    };
    // Entries are numbered in name order: 0 all_on.bmp, 1 b24.bmp, 2 b32.bmp, 3 b8.bmp, 4 rgb.png.
    // Damage to one entry must cost that picture alone. Cutting ten bytes off the end hits rgb.png
    // because its data comes last, while a cut within the index leaves no usable picture.
    const std::vector<row> rows = {
        {"entry past the data area", with_entry(1, 0, 1 << 30), {"b24.bmp"}},
        {"negative size", with_entry(2, 4, -5), {"b32.bmp"}},
        {"size past the end", with_entry(4, 4, 1 << 30), {"rgb.png"}},
        {"short data area", good.substr(0, good.size() - 10), {"rgb.png"}},
        {"no terminator", good.substr(0, data_start - pack_entry_bytes),
         {"all_on.bmp", "b24.bmp", "b32.bmp", "b8.bmp", "rgb.png"}},
        {"index cut inside an entry", good.substr(0, 100), {"b24.bmp", "b32.bmp", "b8.bmp", "rgb.png", "all_on.bmp"}},
    };
    // The folder now holds other pictures, so the source of each shows.
    const fs::path originals = f.root.path() / "originals";
    fs::rename(f.images, originals);
    std::map<std::string, std::string> changed;
    for (const auto& [name, bytes] : sample_pictures()) {
        QImage image = sample();
        // The green pixel makes each folder copy differ from the packed picture of the same name.
        image.setPixel(3, 0, qRgb(0, 255, 0));
        changed[name] = encoded(image, name.ends_with(".png") ? "PNG" : "BMP");
    }
    write_folder(f.images, changed);

    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(save_file_atomically(f.pack_file, r.pack));
        // A fresh loader for each row, so that the damaged pack just saved is read and not an
        // index kept from the row before.
        image_pack pack = f.loader();
        for (const auto& [name, bytes] : changed) {
            SCOPED_TRACE(name);
            const bool folder = std::find(r.from_folder.begin(), r.from_folder.end(), name) != r.from_folder.end();
            EXPECT_EQ(pack.LoadPackImage(name.c_str(), background),
                      direct((folder ? f.images : originals) / name));
        }
    }
}

TEST(ImagePackFile, PictureHeadersSay24Bits) {
    // A 14-byte file header followed by the old 12-byte info header. Its width and height take two
    // bytes each, which puts the bit count at byte 24, not at byte 28 as in the longer header.
    std::string core_header = "BM" + std::string(12, '\0');
    put_u32(core_header, 12);
    put_u16(core_header, 4), put_u16(core_header, 2), put_u16(core_header, 1), put_u16(core_header, 24);
    std::string png_rgba = encoded(sample(QImage::Format_ARGB32), "PNG");
    std::string png16 = encoded(sample(), "PNG");
    // Byte 24 of a PNG is the bit depth: 8 bytes of signature, 8 of chunk length and type, then 4
    // each for width and height. Three channels of 16 bits make 48 bits per pixel.
    png16[24] = 16;
    struct row {
        const char* name;
        std::string bytes;
        bool is24;
    };
    // The cuts fall inside the fields that matter. A BMP of 29 bytes lacks the second byte of its
    // bit count, and a PNG of 25 bytes ends before the colour type at byte 25. The last row is
    // longer than both, so its length alone cannot be what rules it out.
    const std::vector<row> rows = {
        {"24-bit BMP", encoded(sample(), "BMP"), true},
        {"24-bit BMP, core header", core_header, true},
        {"8-bit BMP", indexed_bmp(), false},
        {"32-bit BMP", bmp32(), false},
        {"RGB PNG", encoded(sample(), "PNG"), true},
        {"RGBA PNG", png_rgba, false},
        {"16-bit RGB PNG", png16, false},
        {"truncated BMP", encoded(sample(), "BMP").substr(0, 29), false},
        {"truncated PNG", encoded(sample(), "PNG").substr(0, 25), false},
        {"empty", "", false},
        {"other", "GIF89a....................................", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_24_bit_picture(r.bytes), r.is24);
    }
}
