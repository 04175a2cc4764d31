// Flat entry of qrmaker: argument checks, then the picture and the read.
#include <string>

#include "common/dova_export.h"
#include "common/qrmaker_api.h"
#include "qr_picture.h"
#include "qr_reader.h"

DOVA_EXPORT const char* _getqrstr(int32_t* count, const uint8_t* last_row, int32_t stride, int32_t height) noexcept {
    // The text handed out stays the caller's to read until its thread's
    // next call.
    thread_local std::string text;
    if (count) *count = 0;
    try {
        const qrmaker::grey_picture picture = qrmaker::picture_from_rows(last_row, stride, height);
        if (picture.pixels.empty()) return nullptr;
        const qrmaker::qr_read read = qrmaker::read_qr_codes(picture);
        if (count) *count = read.count;
        if (!read.text) return nullptr;
        text = *read.text;
        return text.c_str();
    } catch (...) {
        if (count) *count = 0;
        return nullptr;
    }
}
