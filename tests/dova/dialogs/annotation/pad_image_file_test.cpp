/*
 * Writes small pictures in several formats and depths, loads them and checks that each arrives as
 * 24-bit pixels of the same size, in blue, green, red order. Files that cannot be decoded must
 * give no image and one fixed error text. A loaded picture is also saved and read back, to show
 * that nothing changes on the way.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogs/annotation/pad_image_file.h"

namespace {

class PadImageFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        folder_ = std::filesystem::temp_directory_path() / ("dova_pad_image_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

// 7 x 5 (odd width: padded rows), red left columns 0 to 2, blue elsewhere.
QImage Source(QImage::Format format) {
    // Drawn with an alpha channel first, so the clear corner survives in formats that have one;
    // the conversion at the end drops it for the others.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 5; ++y) image.setPixelColor(x, y, QColor(255, 0, 0));
    }
    image.setPixelColor(6, 4, QColor(0, 0, 0, 0));  // clear where there is alpha
    return image.convertToFormat(format);
}

TEST_F(PadImageFile, DepthsBecome24BitsOfTheSameSize) {
    struct row {
        const char* name;
        QImage::Format format;
        const char* type;
        int quality;
        bool alpha;
        int bmp_bits;  // the depth the file really has
    };
    const row rows[] = {
        {"24-bit bmp", QImage::Format_RGB888, "BMP", -1, false, 24},
        {"8-bit palette bmp", QImage::Format_Indexed8, "BMP", -1, false, 8},
        {"32-bit png with alpha", QImage::Format_ARGB32, "PNG", -1, true, 0},
        {"jpeg 85", QImage::Format_RGB32, "JPEG", 85, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto path = folder_ / (std::string("p.") + r.type);
        ASSERT_TRUE(Source(r.format).save(QString::fromStdString(path.string()), r.type, r.quality));
        if (r.bmp_bits) {
            std::ifstream file(path, std::ios::binary);
            char header[30] = {};
            file.read(header, sizeof header);
            // Byte 28 of a BMP file is the low byte of its bits per pixel. Checking it proves that
            // the 8-bit case really tests a palette file; 0 in the table skips this for PNG and
            // JPEG.
            EXPECT_EQ(header[28], r.bmp_bits);
        }
        const pad_image_load load = LoadPadImage(path);
        ASSERT_TRUE(load.image) << load.error;
        EXPECT_EQ(load.image->width, 7);
        EXPECT_EQ(load.image->height, 5);
        // Seven pixels take 21 bytes, padded up to the next multiple of four.
        EXPECT_EQ(load.image->stride, 24u);
        // Blue, green, red as stored; the top row first.
        const std::uint8_t* red = load.image->pixel(0, 0);
        const std::uint8_t* blue = load.image->pixel(5, 2);
        // JPEG is lossy, so its colours may be off by up to 40; the other formats must match
        // exactly.
        const int slack = r.quality > 0 ? 40 : 0;
        EXPECT_NEAR(red[2], 255, slack);
        EXPECT_NEAR(red[0], 0, slack);
        EXPECT_NEAR(blue[0], 255, slack);
        EXPECT_NEAR(blue[2], 0, slack);
        if (r.alpha) {
            const std::uint8_t* clear = load.image->pixel(6, 4);
            // The sum can only reach 765 if all three bytes are 255.
            EXPECT_EQ(clear[0] + clear[1] + clear[2], 3 * 255);  // over white
        }
    }
}

TEST_F(PadImageFile, FilesThatAreNoPictureGiveMemoryError) {
    const auto text = folder_ / "notes.bmp";
    std::ofstream(text) << "not a picture\n";
    const auto truncated = folder_ / "cut.png";
    ASSERT_TRUE(Source(QImage::Format_RGB32).save(QString::fromStdString(truncated.string()), "PNG"));
    // Thirty bytes keep the PNG signature but end inside the first chunk, so the file is
    // recognisable and still cannot be decoded.
    std::filesystem::resize_file(truncated, 30);
    // The last entry is the folder itself: a path that exists but is no file must fail in the same
    // way.
    for (const auto& path : {text, truncated, folder_ / "missing.bmp", folder_}) {
        SCOPED_TRACE(path.string());
        const pad_image_load load = LoadPadImage(path);
        EXPECT_FALSE(load.image);
        EXPECT_EQ(load.error, "memory error");
    }
}

TEST_F(PadImageFile, SavedPictureReadsBackAndBadNamesSaySo) {
    const auto source = folder_ / "s.png";
    ASSERT_TRUE(Source(QImage::Format_RGB32).save(QString::fromStdString(source.string()), "PNG"));
    const pad_image_load load = LoadPadImage(source);
    ASSERT_TRUE(load.image);
    const auto saved = folder_ / "saved.bmp";
    ASSERT_TRUE(SavePadImage(saved, *load.image));
    const pad_image_load again = LoadPadImage(saved);
    ASSERT_TRUE(again.image);
    // Compares the whole buffers, so the row padding has to match too, not only the visible
    // pixels.
    EXPECT_EQ(again.image->bytes, load.image->bytes);
    // An unknown extension and a missing folder both give false.
    EXPECT_FALSE(SavePadImage(folder_ / "saved.nosuchformat", *load.image));
    EXPECT_FALSE(SavePadImage(folder_ / "no folder" / "p.bmp", *load.image));
}

}  // namespace
