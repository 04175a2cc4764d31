#pragma once

#include <optional>
#include <string>

#include "qr_picture.h"

namespace qrmaker {

// What a picture held: how many QR codes were read, and the first one's
// text in code page 936 (nothing when none was read or its text has no
// code page 936 form).
struct qr_read {
    int32_t count = 0;
    std::optional<std::string> text;
};

// QR codes only. A code without an ECI keeps its bytes as they are (the
// board's codes hold code page 936 bytes); one with an ECI is converted
// from its declared character set.
qr_read read_qr_codes(const grey_picture& picture);

}  // namespace qrmaker
