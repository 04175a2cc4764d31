#pragma once

#include <QImage>

#include <optional>
#include <string_view>

// The one kind of BMP the shipped pictures all are: a 40-byte header, 24
// bits per pixel, no compression. Qt's reader takes about 100 instructions
// a pixel for it, reading each row through a device; this copies the rows.
// The image is what Qt's reader gives (RGB32, opaque, its dots per metre);
// nothing for any other file, which Qt's reader then decodes, including
// every file whose rows the bytes do not all hold.
std::optional<QImage> DecodePlainBmp24(std::string_view bytes);
