#include "services/image_pack.h"

#include <QBuffer>
#include <QImageReader>

#include <fstream>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/main_settings.h"
#include "services/plain_bmp.h"

namespace {

// The light grey that picture files use for "window colour here".
constexpr QRgb stand_in_grey = qRgb(240, 240, 240);

void replace_stand_in_grey(QImage& image, QRgb background) {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            if ((row[x] & RGB_MASK) == (stand_in_grey & RGB_MASK))
                row[x] = (row[x] & ~RGB_MASK) | (background & RGB_MASK);
    }
}

}  // namespace

// The format of a PNG or BMP picture by its first bytes; null for others.
const char* picture_format(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "PNG";
    if (bytes.starts_with("BM")) return "BMP";
    return nullptr;
}

// Qt looks for a reader among its image plug-ins, loading every one of them
// (and the libraries behind them), unless told the format and not to look
// further: PNG and BMP are its own.
QImage decode(std::string_view bytes) {
    if (std::optional<QImage> plain = DecodePlainBmp24(bytes)) return *std::move(plain);
    const char* format = picture_format(bytes);
    if (format == nullptr)
        return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage DecodePackPicture(std::string_view bytes, QRgb background) {
    QImage image = decode(bytes);
    if (!image.isNull() && image.height() > 0 && is_24_bit_picture(bytes)) replace_stand_in_grey(image, background);
    return image;
}

image_pack::image_pack(image_pack_places places, pack_build_seams seams)
    : places_(std::move(places)), seams_(std::move(seams)) {
    if (!seams_.trace) seams_.trace = print_pack_trace;
}

int image_pack::ReadImagePack() {
    const auto bytes = dova::platform::read_file(places_.pack_file);
    if (!bytes) {
        seams_.trace("open file picpack.so error!");
        return 1;
    }
    pack_ = parse_image_pack(*bytes, seams_.trace);
    return 1;
}

int image_pack::BuildImagePack() {
    // An existing pack is never rebuilt: the build keeps it current.
    std::ifstream existing(places_.pack_file, std::ios::binary);
    if (existing.is_open()) return 0;
    return write_image_pack(places_.images_folder, places_.pack_file, seams_) ? 0 : 1;
}

std::vector<std::string> image_pack::ListImageFiles() const { return ::ListImageFiles(places_.images_folder); }

QImage image_pack::LoadPackImage(const char* name, QRgb background) {
    if (!pack_) {
        BuildImagePack();
        ReadImagePack();
    }
    if (!name) return {};
    if (pack_) {
        if (const auto bytes = pack_->find(name)) return DecodePackPicture(*bytes, background);
    }
    // The name comes from definition files: it may not leave the folder.
    const auto path = dova::platform::path_inside(places_.images_folder, dova::platform::path_from_gbk(name).string());
    if (!path) return {};
    const auto bytes = dova::platform::read_file(*path);
    if (!bytes) return {};
    return DecodePackPicture(*bytes, background);
}

image_pack& process_image_pack() {
    static image_pack pack({dova::platform::user_files_folder() / image_pack_file_name,
                            dova::platform::program_folder() / images_folder_name});
    return pack;
}

QImage LoadPackImage(const char* name) {
    const main_settings& settings = MainSettings();
    return process_image_pack().LoadPackImage(
        name, qRgb(settings.MAINBCOLORR, settings.MAINBCOLORG, settings.MAINBCOLORB));
}
