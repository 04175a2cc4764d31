#pragma once

#include <QImage>

#include <cstdint>
#include <span>

#include "common/raster_canvas.h"

// A picture record as boardcore returns it and the preview dialogs store it:
// a device-independent bitmap header (with the palette after it when the
// pixels are 8 bits), the pixel rows bottom-up, each padded to 4 bytes,
// and the size. The record owns nothing; the spans say how much may be read.
struct dib_picture {
    std::span<const uint8_t> header;
    std::span<const uint8_t> bits;
    int32_t width = 0;
    int32_t height = 0;
};

// Boardcore's picture canvas as a record: its info block and its pixels
// (stride x height bytes). An empty record for a null canvas.
dib_picture PictureOfCanvas(const raster_canvas* canvas);

// The picture as RGB32, read by the bit count in its header: 8 (palette),
// 24 or 32. A null image for any other count, a header shorter than it
// claims, a size that disagrees with the record, or bits too short.
QImage DecodePicture(const dib_picture& picture);
