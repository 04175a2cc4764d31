#include <cstdint>
#include <string_view>

#include "dxf_document.h"
#include "dxf_reader.h"

// Hostile bytes as a DXF drawing, text or binary (the sentinel decides),
// kept whole so every record is copied as the importer's store would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dova::dxf;
    dxf_document doc;
    dxf_document_builder builder(doc);
    const dxf_read_result r = read_dxf(std::string_view(reinterpret_cast<const char*>(data), size), builder);
    if (!r.ok && r.error_offset > size) __builtin_trap();  // an error must point inside the file
    for (const auto& e : doc.entities) (void)entity_kind(e);
    return 0;
}
