// The flat entries that boardcore's PDF output binds by name. A handle is
// the opaque value that create returns; it is checked against the live
// documents before every use, and save ends it whatever the outcome.

#include <cstdint>
#include <new>
#include <span>

#include "common/dova_export.h"
#include "document_handles.h"
#include "fs/fs.h"
#include "pdf_document.h"

using dova::pdfwriter::pdf_document;

namespace {
// What setcolor returns for a handle that names no live document.
constexpr int32_t setcolor_bad_handle = HPDF_INVALID_DOCUMENT;
}  // namespace

// A page of width by height points; null when it cannot be made.
DOVA_EXPORT void* create(float width, float height) noexcept {
    try {
        auto document = pdf_document::create(width, height);
        return document ? dova::pdfwriter::adopt_document(std::move(document)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// 0 when the colour is set, else libharu's error number.
DOVA_EXPORT int32_t setcolor(void* handle, float red, float green, float blue) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return setcolor_bad_handle;
    return static_cast<int32_t>(document->set_color(red, green, blue));
}

// 1 when drawn, 0 when not.
DOVA_EXPORT int32_t line(void* handle, float x1, float y1, float x2, float y2, float width) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return 0;
    return document->line(x1, y1, x2, y2, width) ? 1 : 0;
}

// Exported as "round". The C++ name differs because the compiler holds
// round(double) as a built-in, and a second C function of that name clashes.
DOVA_EXPORT int32_t round_entry(void* handle, float x, float y, float radius) noexcept __asm__("round");

// 1 when drawn, 0 when not.
int32_t round_entry(void* handle, float x, float y, float radius) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return 0;
    return document->round(x, y, radius) ? 1 : 0;
}

// count is the number of floats (twice the number of points). 1 when drawn,
// 0 when not.
DOVA_EXPORT int32_t poly(void* handle, const float* xy, int32_t count) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document || !xy || count < 2) return 0;
    return document->poly(std::span<const float>(xy, static_cast<std::size_t>(count))) ? 1 : 0;
}

// Writes the document to path (code page 936 text) and releases it, also
// when writing failed. 1 when the file holds the document, else 0.
DOVA_EXPORT int32_t save(void* handle, const char* path) noexcept {
    std::unique_ptr<pdf_document> document = dova::pdfwriter::release_document(handle);
    if (!document || !path || !*path) return 0;
    try {
        return document->save(dova::platform::path_from_gbk(path)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Present because the caller binds it; it does nothing.
DOVA_EXPORT void expfun() noexcept {}
