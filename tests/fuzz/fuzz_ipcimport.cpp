#include <cstdint>
#include <string>

#include "fake_host.h"
#include "ipc_document.h"

// Hostile bytes as an IPC-2581 file, read into the recording host through
// every table slot, as the host registers them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dova::test::fake_host host;
    (void)dova::ipc::ipc_read_text(std::string(reinterpret_cast<const char*>(data), size), host.callbacks(),
                                   host.work());
    return 0;
}
