// Flat exports: the view of the process's draw object. Each does nothing
// without a draw object, but for the three that give a fallback.
#include <cmath>
#include <limits>

#include "common/dova_export.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/view_exports.h"

using namespace dova::boardcore;

namespace {

// The document's draw object and boardpaint's table, or null.
boardpaint_api::draw_handle view_of(void* work) {
    // Folds two cases into one null: no document behind the handle, and a document whose draw
    // object is not set. The exports below therefore test a single value.
    const pcb_work* w = work_of(work);
    return w ? w->draw_obj : nullptr;
}

// A length as whole pixels, truncated; beyond the int32 range pinned.
int32_t truncated(double v) {
    // The negated comparison is also true for NaN, so NaN lands here and becomes 0, while -3e9
    // becomes -2147483648. The range must be settled before the cast, because converting an
    // out-of-range double to an integer is undefined.
    if (!(v > std::numeric_limits<int32_t>::min())) return std::isnan(v) ? 0 : std::numeric_limits<int32_t>::min();
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    // Drops the fraction toward zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int32_t>(v);
}

// An entry of the table can be null, so each export tests the one it needs before calling it. A
// missing entry then acts like a missing draw object.
const boardpaint_table& paint() { return boardpaint_entries(); }

}  // namespace

DOVA_EXPORT raster_canvas* _getBmpPtr(void* work) noexcept {
    const auto o = view_of(work);
    return o && paint().getWinBmp ? paint().getWinBmp(o) : nullptr;
}
BOARDCORE_CHECK_ROW(_getBmpPtr);

DOVA_EXPORT void _setBackColor(void* work, int32_t colour) noexcept {
    // The cast keeps the bit pattern, so a colour passed as -1 arrives as 0xFFFFFFFF.
    if (const auto o = view_of(work); o && paint().setBkColor) paint().setBkColor(o, static_cast<uint32_t>(colour));
}
BOARDCORE_CHECK_ROW(_setBackColor);

DOVA_EXPORT void _clearImage(void* work) noexcept {
    if (const auto o = view_of(work); o && paint().clearImage) paint().clearImage(o);
}
BOARDCORE_CHECK_ROW(_clearImage);

DOVA_EXPORT void _setViewWH(void* work, int32_t width, int32_t height) noexcept {
    if (const auto o = view_of(work); o && paint().setViewWH) paint().setViewWH(o, width, height);
}
BOARDCORE_CHECK_ROW(_setViewWH);

// The buffer takes the whole canvas, 3 bytes a pixel at the given step and
// row stride; passed_on is boardpaint's and not read here.
DOVA_EXPORT void _display(void* work, uint8_t* buffer, void* passed_on, int32_t step, int32_t stride) noexcept {
    const auto o = view_of(work);
    if (!o || !buffer || !paint().wdisplayImage2) return;
    // passed_on is a number carried in a pointer argument, not an address to follow. Going through
    // intptr_t first makes the narrowing legal; where pointers have 64 bits, the low 32 remain.
    paint().wdisplayImage2(o, buffer, static_cast<int32_t>(reinterpret_cast<intptr_t>(passed_on)), step, stride);
}
BOARDCORE_CHECK_ROW(_display);

DOVA_EXPORT int32_t _LtoD(void* work, double length) noexcept {
    const auto o = view_of(work);
    // Without a view one unit counts as one pixel, so a length of 12.7 gives 12. This agrees with
    // the 1.0 that _DtoL1 falls back to.
    return o && paint().LtoD ? paint().LtoD(o, length) : truncated(length);
}
BOARDCORE_CHECK_ROW(_LtoD);

DOVA_EXPORT double _DtoL1(void* work) noexcept {
    const auto o = view_of(work);
    return o && paint().DtoL1 ? paint().DtoL1(o) : 1.0;
}
BOARDCORE_CHECK_ROW(_DtoL1);

DOVA_EXPORT void _DPtoLPx(void* work, geo_point* points, int32_t count) noexcept {
    const auto o = view_of(work);
    // Hands the points over as one flat run of doubles, x0, y0, x1, y1 and so on, which relies on
    // geo_point being just x followed by y. count is the number of points, not of doubles.
    if (o && points && count > 0 && paint().DPtoLPxscreen) paint().DPtoLPxscreen(o, &points->x, count);
}
BOARDCORE_CHECK_ROW(_DPtoLPx);

DOVA_EXPORT void _LPtoDPx(void* work, geo_point* points, int32_t count) noexcept {
    const auto o = view_of(work);
    if (o && points && count > 0 && paint().LPtoDPxscreen) paint().LPtoDPxscreen(o, &points->x, count);
}
BOARDCORE_CHECK_ROW(_LPtoDPx);

DOVA_EXPORT void _DPtoLPex(void* work, const int32_t* pixels, geo_point* out, int32_t count) noexcept {
    const auto o = view_of(work);
    // The checks come before the first write, so out keeps its content when no conversion can be
    // made.
    if (!o || !pixels || !out || count <= 0 || !paint().DPtoLPxscreen) return;
    // Pixel pairs lie flat, so point 1 is taken from pixels[2] and pixels[3]; pixels must hold 2 *
    // count values. The raw pixels are first put into out as doubles, because the conversion that
    // follows works in place on doubles.
    for (int32_t i = 0; i < count; ++i) out[i] = {static_cast<double>(pixels[2 * i]), static_cast<double>(pixels[2 * i + 1])};
    paint().DPtoLPxscreen(o, &out->x, count);
}
BOARDCORE_CHECK_ROW(_DPtoLPex);

// The points are converted in place (the caller sees them in pixels), and
// their whole parts go out.
DOVA_EXPORT void _LPtoDPex(void* work, geo_point* points, int32_t* out, int32_t count) noexcept {
    const auto o = view_of(work);
    if (!o || !points || !out || count <= 0 || !paint().LPtoDPxscreen) return;
    paint().LPtoDPxscreen(o, &points->x, count);
    for (int32_t i = 0; i < count; ++i) {
        // Point i fills out[2 * i] and out[2 * i + 1], so out needs room for 2 * count values. A
        // coordinate too large for int32 is pinned by truncated, not wrapped.
        out[2 * i] = truncated(points[i].x);
        out[2 * i + 1] = truncated(points[i].y);
    }
}
BOARDCORE_CHECK_ROW(_LPtoDPex);

DOVA_EXPORT void _zoom(void* work, double factor, int32_t x, int32_t y) noexcept {
    if (const auto o = view_of(work); o && paint().zoom) paint().zoom(o, factor, x, y);
}
BOARDCORE_CHECK_ROW(_zoom);

DOVA_EXPORT void _zoom_areas(void* work, const double* box) noexcept {
    const auto o = view_of(work);
    // Turns two corners into an origin and a size: a box of 10, 20, 50, 80 is passed as 10, 20,
    // 40, 60. Corners given the other way round give negative sizes, which are passed on as they
    // are.
    if (o && box && paint().setLogicRecReal) paint().setLogicRecReal(o, box[0], box[1], box[2] - box[0], box[3] - box[1]);
}
BOARDCORE_CHECK_ROW(_zoom_areas);

DOVA_EXPORT void _moveOffsetDP(void* work, int32_t axis, int32_t pixels) noexcept {
    if (const auto o = view_of(work); o && paint().moveOffsetDP) paint().moveOffsetDP(o, axis, pixels);
}
BOARDCORE_CHECK_ROW(_moveOffsetDP);

DOVA_EXPORT void _moveLPtoMiddle(void* work, double x1, double y1, double x2, double y2) noexcept {
    // Only the middle of the two points is used: (0, 0) and (10, 4) give (5, 2).
    if (const auto o = view_of(work); o && paint().moveLPtoMiddle)
        paint().moveLPtoMiddle(o, (x1 + x2) / 2, (y1 + y2) / 2);
}
BOARDCORE_CHECK_ROW(_moveLPtoMiddle);

DOVA_EXPORT void _drawHome(void* work) noexcept {
    // Goes through the document instead of boardpaint's table, since the extents to fit are the
    // document's. It runs inside guarded because an exception leaving a noexcept function would
    // end the program.
    if (pcb_work* w = work_of(work)) guarded([&] { w->zoom_to_extents(); });
}
BOARDCORE_CHECK_ROW(_drawHome);
