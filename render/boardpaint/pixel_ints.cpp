#include "pixel_ints.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dova::paint {

namespace {
constexpr int32_t spare_pairs = 10;
}  // namespace

void to_pixel_ints(const view_transform& v, const geo_point& pos, const geo_point* src, int32_t n, int32_t* out) {
#if defined(__SSE2__)
    // Lane 0 is x, lane 1 is y. Each step is the scalar route's own IEEE
    // operation, so the results are bit for bit the same:
    //   round_half_away(w) = trunc(w + copysign(0.5, w)) (w <= 0, NaN too,
    //   add -0.5, which is what subtracting 0.5 gives; for w = +-0 both
    //   truncate to 0), and to_pixel_int's pinning of the truncated value to
    //   +-2^29 (NaN to -2^29) commutes with truncation, the limits being
    //   whole numbers: maxpd returns its second operand for a NaN.
    // Loaded as one pair from memory (built from two registers it would be
    // stored in halves and read back whole, which stalls).
    const __m128d move = _mm_loadu_pd(&pos.x);
    const __m128d scale = _mm_set_pd(v.scale_y, v.scale_x);
    const __m128d origin = _mm_set_pd(static_cast<double>(v.oy), static_cast<double>(v.ox));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d low = _mm_set1_pd(-pixel_int_limit);
    const __m128d high = _mm_set1_pd(pixel_int_limit);
    const auto point = [&](int32_t i) {
        __m128d w = _mm_loadu_pd(&src[i].x);
        w = _mm_add_pd(_mm_div_pd(_mm_add_pd(w, move), scale), origin);
        w = _mm_add_pd(w, _mm_or_pd(_mm_and_pd(w, sign), half));
        w = _mm_min_pd(_mm_max_pd(w, low), high);
        return _mm_cvttpd_epi32(w);
    };
    // Two points to one 16-byte store: the fills read the corners back 16
    // bytes at a time, which two 8-byte stores could not hand on to them
    // without a stall.
    int32_t i = 0;
    for (; i + 1 < n; i += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * static_cast<std::ptrdiff_t>(i)),
                         _mm_unpacklo_epi64(point(i), point(i + 1)));
    if (i < n) _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * static_cast<std::ptrdiff_t>(i)), point(i));
#else
    for (int32_t i = 0; i < n; ++i) {
        const geo_point p = to_pixels(v, src[i].x + pos.x, src[i].y + pos.y);
        out[2 * i] = to_pixel_int(p.x);
        out[2 * i + 1] = to_pixel_int(p.y);
    }
#endif
}

int32_t* grow_ints(point_buffer& buffer, int32_t n) {
    const auto want = 2 * (static_cast<std::size_t>(n > 0 ? n : 0) + spare_pairs);
    if (buffer.ints.size() < want) buffer.ints.resize(want);
    return buffer.ints.data();
}

}  // namespace dova::paint
