// A stand-in of the outside character recogniser, for the binder's tests:
// every bitmap reads as the character 'A'.
#include "common/dova_export.h"

DOVA_EXPORT int _glyphscanass() noexcept { return 0; }
DOVA_EXPORT const char* _glyphscanassfile(const char*) noexcept { return "A"; }
