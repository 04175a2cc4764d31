/*
 * Turns lines and polygons in inches into scaled pdfwriter calls, checking the document and the
 * needed slot before each.
 */
#include "document/bindings/pdf_context.h"

#include <algorithm>

#include "document/bindings/pdfwriter_binding.h"

namespace dova::boardcore {

namespace {

float scaled(float v, double s) { return static_cast<float>(static_cast<double>(v) * s); }

}  // namespace

void pdf_context::line(float x1, float y1, float x2, float y2, float width) const {
    const pdfwriter_table& pdf = pdfwriter_entries();
    if (!document || !pdf.line) return;
    // With a scale of 72, a width of 0.001 gives 0.072 and is raised to 0.1.
    const double w = std::max(static_cast<double>(width) * scale, min_line_width);
    pdf.line(document, scaled(x1, scale), scaled(y1, scale), scaled(x2, scale), scaled(y2, scale),
             static_cast<float>(w));
}

void pdf_context::polygon(float* xy, int32_t count) const {
    const pdfwriter_table& pdf = pdfwriter_entries();
    if (!document || !pdf.poly || !xy || count <= 0) return;
    // Scaling overwrites the caller's values, so passing the same array again would scale it
    // twice.
    for (int32_t i = 0; i < count; ++i) xy[i] = scaled(xy[i], scale);
    pdf.poly(document, xy, count);
}

}  // namespace dova::boardcore
