#pragma once

#include <memory>

#include "pdf_document.h"

namespace dova::pdfwriter {

// The handles that the flat entries hand out. A handle is looked up here
// before it is used, so a null, foreign or already saved handle is refused
// instead of being dereferenced or freed twice.

// Takes the document and returns its handle (never null).
void* adopt_document(std::unique_ptr<pdf_document> document);
// The live document of the handle, or null. The document stays owned here.
pdf_document* find_document(const void* handle);
// Removes the handle and hands the document back; null for an unknown handle.
std::unique_ptr<pdf_document> release_document(const void* handle);

}  // namespace dova::pdfwriter
