#pragma once

#include <cstdint>

// The flat entry of qrmaker, the QR code reader the program hands to
// boardcore as the decoder of a drawn selection (qr_decode_fn).

extern "C" {
// Reads the QR codes of an 8-bit picture stored bottom row first: last_row
// points at the first byte of the top row of the picture (the last stored
// row), the others lie below it in memory, stride bytes apart; 1 is white,
// 0 black. count receives the number of codes read; the result is the
// first code's text in code page 936, valid on the calling thread until
// its next call, or null.
const char* _getqrstr(int32_t* count, const uint8_t* last_row, int32_t stride, int32_t height) noexcept;
}
