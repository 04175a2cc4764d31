// A stand-in of pdfwriter without its save entry: a binder must refuse it.
// The entries do nothing; their exported names are given as symbols, as
// the real library's are ("round" and "line" would clash with the C
// library's names).
#include <cstdint>

#include "common/dova_export.h"

DOVA_EXPORT void fake_expfun() noexcept __asm__("expfun");
DOVA_EXPORT void* fake_create(float, float) noexcept __asm__("create");
DOVA_EXPORT int32_t fake_setcolor(void*, float, float, float) noexcept __asm__("setcolor");
DOVA_EXPORT int32_t fake_line(void*, float, float, float, float, float) noexcept __asm__("line");
DOVA_EXPORT int32_t fake_round(void*, float, float, float) noexcept __asm__("round");
DOVA_EXPORT int32_t fake_poly(void*, const float*, int32_t) noexcept __asm__("poly");

void fake_expfun() noexcept {}
void* fake_create(float, float) noexcept { return nullptr; }
int32_t fake_setcolor(void*, float, float, float) noexcept { return 0; }
int32_t fake_line(void*, float, float, float, float, float) noexcept { return 0; }
int32_t fake_round(void*, float, float, float) noexcept { return 0; }
int32_t fake_poly(void*, const float*, int32_t) noexcept { return 0; }
