/*
 * Checks the pack and toolbar files that lie beside the built program, so it needs a finished
 * build. Picture names come from the toolbar definition files and from a fixed list, and each is
 * looked up in the parsed pack. The tests then check size, background colour and decoding, and
 * compare the plain BMP decoder with Qt's reader. The last one draws the pictures onto a sheet and
 * saves it for viewing.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/definition_files.h"
#include "services/image_pack.h"
#include "services/image_pack_file.h"
#include "services/plain_bmp.h"

namespace fs = std::filesystem;

namespace {

// The main window's status and layer panel buttons: they stand on the grey
// that takes the window colour.
const std::vector<std::string> builtin_pictures = {
    "abs.bmp",    "rel.bmp",   "unit1.bmp", "unit2.bmp", "unit3.bmp", "all_on.bmp",  "all_off.bmp",
    "all_edit.bmp", "add_lay.bmp", "sub_1.bmp", "up_1.bmp", "down_1.bmp", "down_11.bmp", "up_11.bmp"};
constexpr char icon_name[] = "dova_icon.png";
constexpr int picture_size = 20;
constexpr int icon_size = 48;

fs::path program() { return dova::platform::program_folder(); }

// Every picture name of the shipped toolbar files, in file order.
std::vector<std::string> toolbar_pictures() {
    // seen drops repeated names while names keeps the order in which they first appear, so a
    // picture shared by several buttons is checked and drawn once.
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const char* file : {top_buttons_file_name, left_buttons_file_name}) {
        const auto text = dova::platform::read_file(program() / file);
        EXPECT_TRUE(text) << file;
        for (const dova_instance_item& button : ParseButtonDefinitions(text.value_or(""))) {
            // The closing item ends the current file's list only; the other file is still read.
            if (button.closes_list()) break;
            for (const std::string& name : {button.image_name, button.second_image_name, button.third_image_name})
                if (!name.empty() && seen.insert(name).second) names.push_back(name);
        }
    }
    return names;
}

// Each line the parser reports becomes a test failure, so a pack that is damaged but partly
// readable does not pass unnoticed.
image_pack_data shipped_pack() {
    const auto bytes = dova::platform::read_file(program() / image_pack_file_name);
    EXPECT_TRUE(bytes) << "the build writes " << image_pack_file_name;
    return parse_image_pack(bytes.value_or(""), [](const std::string& line) { ADD_FAILURE() << line; });
}

// The picture as the pack holds it, before any colour replacement.
QImage packed_picture(const image_pack_data& pack, const std::string& name) {
    const auto bytes = pack.find(name);
    EXPECT_TRUE(bytes) << name << " is not in the pack";
    if (!bytes) return {};
    // The grey replacement applies only to 24-bit pictures, so one of another depth would keep its
    // grey background in the window.
    EXPECT_TRUE(is_24_bit_picture(*bytes)) << name;
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
}

// corner is the background colour expected at (0, 0). The assertion on a null picture leaves this
// helper only, so the caller's loop goes on to the next name.
void check_picture(const image_pack_data& pack, const std::string& name, QRgb corner) {
    SCOPED_TRACE(name);
    const QImage image = packed_picture(pack, name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(picture_size, picture_size));
    EXPECT_EQ(image.pixel(0, 0) & RGB_MASK, corner & RGB_MASK);
    // A picture that is all background shows nothing.
    int drawn = 0;
    // Each comparison adds 0 or 1, which counts the pixels that are not background. More than 10
    // of the 400 must be drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += (image.pixel(x, y) & RGB_MASK) != (corner & RGB_MASK);
    EXPECT_GT(drawn, 10);
}

}  // namespace

TEST(ShippedPictures, EveryToolbarPictureIsPackedOnWhite) {
    const image_pack_data pack = shipped_pack();
    const auto names = toolbar_pictures();
    // An empty or nearly empty list would let the loop below pass without checking much.
    ASSERT_GT(names.size(), 50u);
    for (const std::string& name : names) check_picture(pack, name, qRgb(255, 255, 255));
}

TEST(ShippedPictures, BuiltInButtonPicturesStandOnWindowGrey) {
    const image_pack_data pack = shipped_pack();
    for (const std::string& name : builtin_pictures) check_picture(pack, name, qRgb(240, 240, 240));
    // Loaded, their grey takes the window colour.
    image_pack loader({program() / image_pack_file_name, program() / images_folder_name});
    // The loop above has shown that this picture's corner is grey in the pack, so the new colour
    // there can only come from the replacement at loading.
    const QImage loaded = loader.LoadPackImage("all_on.bmp", qRgb(1, 2, 3));
    EXPECT_EQ(loaded.pixel(0, 0) & RGB_MASK, qRgb(1, 2, 3) & RGB_MASK);
}

TEST(ShippedPictures, IconDecodes) {
    const image_pack_data pack = shipped_pack();
    const auto bytes = pack.find(icon_name);
    ASSERT_TRUE(bytes);
    const QImage icon = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
    EXPECT_EQ(icon.size(), QSize(icon_size, icon_size));
    // The packed icon must look the same as the file in the images folder, which shows that
    // packing left it intact.
    EXPECT_EQ(icon, QImage(QString::fromStdString((program() / images_folder_name / icon_name).string())));
}

// The pictures are PNG and BMP, Qt's own formats: decoding the start's
// pictures maps no image plug-in (each pulls in libraries of its own).
TEST(ShippedPictures, DecodeWithoutLoadingImagePlugins) {
    const image_pack_data pack = shipped_pack();
    std::vector<std::string> names = toolbar_pictures();
    names.insert(names.end(), builtin_pictures.begin(), builtin_pictures.end());
    names.push_back(icon_name);
    for (const std::string& name : names) {
        const auto bytes = pack.find(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_FALSE(DecodePackPicture(*bytes, qRgb(240, 240, 240)).isNull()) << name;
    }
    // Read after all the decoding, since a plug-in appears in the process's memory map once it has
    // been loaded.
    std::ifstream maps_file("/proc/self/maps");
    const std::string maps((std::istreambuf_iterator<char>(maps_file)), std::istreambuf_iterator<char>());
    // Shows that the map was readable and lists shared libraries. With an empty text the next
    // check would pass without proving anything.
    ASSERT_NE(maps.find("libQt6Gui"), std::string::npos);
    EXPECT_EQ(maps.find("/imageformats/"), std::string::npos) << "an image plug-in was loaded";
}

// The shipped BMPs are all of the plain kind, and the plain decoder gives
// what Qt's reader gives for each.
TEST(ShippedPictures, BmpsDecodeAsQtsReaderDoes) {
    const image_pack_data pack = shipped_pack();
    std::vector<std::string> names = toolbar_pictures();
    names.insert(names.end(), builtin_pictures.begin(), builtin_pictures.end());
    for (const std::string& name : names) {
        const auto bytes = pack.find(name);
        ASSERT_TRUE(bytes) << name;
        // The toolbar names may include PNGs, which the plain decoder does not handle.
        if (!bytes->starts_with("BM")) continue;
        const std::optional<QImage> plain = DecodePlainBmp24(*bytes);
        ASSERT_TRUE(plain) << name;
        QImage reference;
        reference.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "BMP");
        EXPECT_EQ(*plain, reference) << name;
        EXPECT_EQ(plain->format(), reference.format()) << name;
    }
}

// Every picture at three times its size, on white (as a toolbar masks it,
// here left white) and on a toolbar grey, for a person to look at.
TEST(ShippedPictures, SheetForReview) {
    image_pack loader({program() / image_pack_file_name, program() / images_folder_name});
    std::vector<std::string> names = toolbar_pictures();
    names.insert(names.end(), builtin_pictures.begin(), builtin_pictures.end());
    constexpr int scale = 3;
    // A cell is the enlarged picture plus a margin of 4 on each side: 20 × 3 + 8 = 68.
    constexpr int cell = picture_size * scale + 8;
    constexpr int columns = 12;
    // Rounds up so that a part-filled last row gets its space: 64 names give (64 + 11) / 12 = 6
    // rows.
    const int rows = (static_cast<int>(names.size()) + columns - 1) / columns;
    const QRgb toolbar_grey = qRgb(212, 208, 200);
    // Two panels of 12 × 68 = 816 with a gap of 16 make a width of 1648. Below the rows there is
    // space for the icon at three times its size.
    QImage sheet(columns * cell * 2 + 16, rows * cell + icon_size * scale + 16, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.fillRect(QRect(columns * cell + 16, 0, columns * cell, sheet.height()), QColor(toolbar_grey));
    for (std::size_t i = 0; i < names.size(); ++i) {
        QImage picture = loader.LoadPackImage(names[i].c_str(), toolbar_grey);
        ASSERT_FALSE(picture.isNull()) << names[i];
        // The default scaling repeats pixels and does not blend them, so white stays exactly white
        // for the mask below.
        const QImage big = picture.scaled(picture.size() * scale);
        // Picture 13 lands in column 1 of row 1, at (72, 72).
        const int x = static_cast<int>(i % columns) * cell + 4;
        const int y = static_cast<int>(i / columns) * cell + 4;
        p.drawImage(x, y, big);
        // On the grey side white is transparent, as on the toolbar.
        QImage masked = big.convertToFormat(QImage::Format_ARGB32);
        // Works on a copy with an alpha channel, because big is drawn unmasked on the white side.
        // A pixel value of 0 is fully transparent and lets the grey panel show through.
        for (int yy = 0; yy < masked.height(); ++yy)
            for (int xx = 0; xx < masked.width(); ++xx)
                if ((masked.pixel(xx, yy) & RGB_MASK) == (qRgb(255, 255, 255) & RGB_MASK)) masked.setPixel(xx, yy, 0);
        p.drawImage(columns * cell + 16 + x, y, masked);
    }
    const QImage icon = loader.LoadPackImage(icon_name, toolbar_grey);
    // The icon stands below the last row, enlarged on the white side and at its own size on the
    // grey side.
    p.drawImage(4, rows * cell + 8, icon.scaled(icon.size() * scale));
    p.drawImage(columns * cell + 20, rows * cell + 8, icon);
    // Painting has to be finished before the sheet is saved.
    p.end();
    const fs::path folder = fs::path(DOVA_SCREENSHOTS_DIR);
    fs::create_directories(folder);
    EXPECT_TRUE(sheet.save(QString::fromStdString((folder / "pictures.png").string())));
}
