/*
 * Converts picture files to and from the 24-bit image24 layout through Qt. Both directions meet at
 * Format_BGR888, whose byte order in memory matches image24, so no channels are swapped. A failed
 * load gives an error text and no picture, a failed save gives false.
 */
#include "dialogs/annotation/pad_image_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>
#include <cstring>

#include "fs/fs.h"

namespace {

constexpr const char* load_error = "memory error";

}  // namespace

pad_image_load LoadPadImage(const std::filesystem::path& path) {
    pad_image_load load;
    QImageReader reader(QString::fromStdString(path.string()));
    QImage read = reader.read();
    if (read.isNull()) {
        load.error = load_error;
        return load;
    }
    // A 24-bit format has nowhere to keep alpha, so transparent parts are blended with white
    // before the conversion.
    if (read.hasAlphaChannel()) {
        QImage white(read.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter painter(&white);
        painter.drawImage(0, 0, read);
        painter.end();
        read = white;
    }
    const QImage bgr = read.convertToFormat(QImage::Format_BGR888);
    auto image = bgr.isNull() ? std::nullopt : image24::make(bgr.width(), bgr.height());
    if (!image) {
        load.error = load_error;
        return load;
    }
    for (int row = 0; row < image->height; ++row) {
        // Only pixel bytes are copied, not the padding: a width of 5 copies 15 bytes into a
        // 16-byte row.
        std::memcpy(image->pixel(0, row), bgr.constScanLine(row), std::size_t(image->width) * 3);
    }
    load.image = std::move(image);
    return load;
}

bool SavePadImage(const std::filesystem::path& path, const image24& image) {
    const QImage view(image.bytes.data(), image.width, image.height, qsizetype(image.stride), QImage::Format_BGR888);
    // Encoded into memory first, so a failed encode returns before the target file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QString::fromStdString(path.extension().string()).mid(1).toLower().toLatin1();
    if (format.isEmpty() || !view.save(&buffer, format.constData())) return false;
    return dova::platform::save_file_atomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}
