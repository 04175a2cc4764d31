/*
 * Runs zxing-cpp over a grey picture, counts the valid QR codes and keeps the text of the first.
 */
#include "qr_reader.h"

// zxing-cpp hands out text as UTF-8 only under this switch.
#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include "text/text.h"

namespace qrmaker {

qr_read read_qr_codes(const grey_picture& picture) {
    qr_read out;
    if (picture.pixels.empty()) return out;
    // The view only points at the picture's pixels, so the picture must outlive the read.
    const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
    const ZXing::Result* first = nullptr;
    for (const ZXing::Result& r : results) {
        if (!r.isValid()) continue;
        ++out.count;
        // Points into results, which therefore has to stay alive until the text is taken.
        if (!first) first = &r;
    }
    if (!first) return out;
    if (!first->hasECI()) {
        const ZXing::ByteArray& b = first->bytes();
        out.text = std::string(b.begin(), b.end());
    } else {
        // When the conversion yields nothing, text stays empty although count is above 0.
        out.text = dova::platform::utf8_to_gbk_exact(first->text());
    }
    return out;
}

}  // namespace qrmaker
