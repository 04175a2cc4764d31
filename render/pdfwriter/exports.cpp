// The flat entries that boardcore's PDF output binds by name. A handle is
// the opaque value that create returns; it is checked against the live
// documents before every use, and save ends it whatever the outcome.

#include <cstdint>
#include <new>
#include <span>

#include "common/dova_export.h"
#include "common/pdfwriter_api.h"
#include "document_handles.h"
#include "fs/fs.h"
#include "pdf_document.h"

using dova::pdfwriter::pdf_document;

namespace {
// What setcolor returns for a handle that names no live document.
constexpr int32_t setcolor_bad_handle = HPDF_INVALID_DOCUMENT;
}  // namespace

DOVA_EXPORT void* pdf_create(float width, float height) noexcept {
    try {
        auto document = pdf_document::create(width, height);
        return document ? dova::pdfwriter::adopt_document(std::move(document)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

DOVA_EXPORT int32_t pdf_setcolor(void* handle, float red, float green, float blue) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return setcolor_bad_handle;
    return static_cast<int32_t>(document->set_color(red, green, blue));
}

DOVA_EXPORT int32_t pdf_line(void* handle, float x1, float y1, float x2, float y2, float width) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return 0;
    return document->line(x1, y1, x2, y2, width) ? 1 : 0;
}

DOVA_EXPORT int32_t pdf_round(void* handle, float x, float y, float radius) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document) return 0;
    return document->round(x, y, radius) ? 1 : 0;
}

DOVA_EXPORT int32_t pdf_poly(void* handle, const float* xy, int32_t count) noexcept {
    pdf_document* document = dova::pdfwriter::find_document(handle);
    if (!document || !xy || count < 2) return 0;
    return document->poly(std::span<const float>(xy, static_cast<std::size_t>(count))) ? 1 : 0;
}

DOVA_EXPORT int32_t pdf_save(void* handle, const char* path) noexcept {
    std::unique_ptr<pdf_document> document = dova::pdfwriter::release_document(handle);
    if (!document || !path || !*path) return 0;
    try {
        return document->save(dova::platform::path_from_gbk(path)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

DOVA_EXPORT void pdf_expfun() noexcept {}
