#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gerber_out.h"
#include "services/ini_store.h"

// The Gerber output of pads taken from a picture: its number format from
// the settings file, the record boardcore hands to the writer, and the
// message each result of the writer shows.

struct image_gerber_format {
    int32_t metric = 0;      // "Unit": non-zero writes millimetres
    int32_t int_digits = 4;  // "DigitsInt"
    int32_t dec_digits = 4;  // "DigitsDec"
};
// Section "GBR_OUT_PUT"; a missing key is stored with its default.
// "Coordinate" and "Zero" are read too but the record always carries
// absolute coordinates and no zero suppression.
image_gerber_format ReadImageGerberFormat(CIni& settings);

// A gerber_out_params over its own copies of the path: take params() again
// after a copy or move.
class image_gerber_record {
public:
    image_gerber_record(std::string path, const image_gerber_format& format, int32_t nocode_flag);
    gerber_out_params* params();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string path_copy_;  // the copy the writer opens
    gerber_out_params params_{};
};

// The message of a result of boardcore's grid output: 1 written, 2 the
// control points form no grid, anything else a failure.
struct image_gerber_message {
    std::u16string_view key;
    std::u16string_view text;
};
inline constexpr std::u16string_view image_gerber_section = u"savegbr";
image_gerber_message ImageGerberMessage(int32_t result);
