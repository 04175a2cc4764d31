#include "document/work/qr_modules.h"

#include <qrcodegen/qrcodegen.hpp>

namespace dova::boardcore {

bool qr_module_pairs(const char* text, std::vector<int32_t>& pairs) {
    pairs.clear();
    if (!text) return false;
    try {
        // encodeText's defaults are the ones wanted: versions 1 to 40,
        // automatic mask, error correction boosted when it fits.
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text, qrcodegen::QrCode::Ecc::MEDIUM);
        const int32_t n = code.getSize();
        pairs.push_back(n);
        pairs.push_back(n);
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x) {
                if (!code.getModule(x, y)) continue;
                pairs.push_back(x);
                pairs.push_back(y);
            }
        }
        return true;
    } catch (const qrcodegen::data_too_long&) {
        pairs.clear();
        return false;
    }
}

}  // namespace dova::boardcore
