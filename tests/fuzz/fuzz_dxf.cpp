#include <cstdint>
#include <string_view>

#include "cad_import.h"
#include "dxf_document.h"
#include "dxf_reader.h"
#include "fake_host.h"
#include "fs/fs.h"

namespace {

// One private folder per process for the file the importer reads.
const dova::platform::temp_folder& scratch() {
    static const dova::platform::temp_folder folder;
    return folder;
}

}  // namespace

// Hostile bytes as a DXF drawing, text or binary (the sentinel decides),
// kept whole so every record is copied as the importer's store would; then
// through the importer on the recording host: read from a file, emitted
// again at another scale, ended. The pass limit is lowered so that an input
// of inserts multiplying each other ends within the fuzzer's time limit;
// every converter is still reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dova::dxf;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dxf_document doc;
    dxf_document_builder builder(doc);
    const dxf_read_result r = read_dxf(bytes, builder);
    if (!r.ok && r.error_offset > size) __builtin_trap();  // an error must point inside the file
    for (const auto& e : doc.entities) (void)entity_kind(e);

    const auto path = scratch().path() / "fuzz.dxf";
    if (!scratch().ok() || !dova::platform::save_file_atomically(path, bytes)) return 0;
    dova::test::fake_host host;
    dova::cad::cad_import import;
    import.set_callbacks(host.callbacks());
    import.set_entity_limit(100'000);
    import.read(path.c_str(), host.work());
    import.read_again(host.work(), -2.5);
    import.end();
    return 0;
}
