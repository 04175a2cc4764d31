#pragma once

#include <cstdint>
#include <vector>

namespace dova::boardcore {

// The QR code of a text as the host draws it: pairs of int32, first
// (size, size), then (x, y) of every dark module, rows y from 0, within a
// row x from 0. Text mode, error correction medium raised where the
// version leaves room, the smallest version of 1 to 40 that holds the
// text, mask chosen by the encoder. pairs is emptied first; false, with
// pairs empty, for a null text or one too long for version 40.
bool qr_module_pairs(const char* text, std::vector<int32_t>& pairs);

}  // namespace dova::boardcore
