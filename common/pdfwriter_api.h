#pragma once

#include <cstdint>

// The flat entries of pdfwriter, the one-page PDF canvas that boardcore's
// PDF output binds by name, declared once for the library that defines them
// and for every caller: a definition of another type does not compile, and
// callers take their pointer types from the aliases below. The exported
// names are short common words ("line", "round"), so the C++ names carry a
// prefix and the exported name is given as the symbol: a global function
// named `round` or `line` would collide with the C library and with callers.
// A handle is what pdf_create returned; every entry checks it against the
// live documents first. Lengths are PDF points.
extern "C" {

// A page of width by height points; null when it cannot be made.
void* pdf_create(float width, float height) noexcept __asm__("create");
// 0 when the colour is set, else libharu's error number.
int32_t pdf_setcolor(void* handle, float red, float green, float blue) noexcept __asm__("setcolor");
// The drawing entries return 1 when drawn, 0 when not. count is the number
// of floats of xy (twice the number of points).
int32_t pdf_line(void* handle, float x1, float y1, float x2, float y2, float width) noexcept __asm__("line");
int32_t pdf_round(void* handle, float x, float y, float radius) noexcept __asm__("round");
int32_t pdf_poly(void* handle, const float* xy, int32_t count) noexcept __asm__("poly");
// Writes the document to path (code page 936 text) and releases it, also
// when writing failed. 1 when the file holds the document, else 0.
int32_t pdf_save(void* handle, const char* path) noexcept __asm__("save");
// Does nothing; present because the caller binds it.
void pdf_expfun() noexcept __asm__("expfun");

}  // extern "C"

namespace pdfwriter_api {

using create_fn = decltype(&pdf_create);
using setcolor_fn = decltype(&pdf_setcolor);
using line_fn = decltype(&pdf_line);
using round_fn = decltype(&pdf_round);
using poly_fn = decltype(&pdf_poly);
using save_fn = decltype(&pdf_save);
using expfun_fn = decltype(&pdf_expfun);

}  // namespace pdfwriter_api
