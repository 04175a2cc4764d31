#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/plugin_contract.h"
#include "document/reading/reader_plugin.h"
#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "fuzz_job_files.h"
#include "ipc_document.h"
#include "odb_job.h"
#include "odb_state.h"

// Hostile bytes read by boardcore's own read driver: the IPC-2581 and
// ODB++ readers are linked in as the plug-ins of types 7 and 5, so the real
// host callbacks fill a real document, and the driver's work after a read
// (angles into range, part names, pin-to-net lists, layer order, the
// layers shown) runs over what they made. The first byte picks the reader;
// for ODB++ the rest, cut at NUL bytes, gives the matrix, the step header,
// the profile, the features of one layer and the step's EDA data.
namespace {

namespace fs = std::filesystem;
using dova::boardcore::pcb_work;

constexpr int32_t odb_type = 5;
constexpr int32_t ipc_type = 7;

std::string_view input;
reader_callbacks registered;

void identify(char* buffer) {
    if (buffer) buffer[0] = '\0';
}

void take_table(void** table) { registered = reader_callbacks_from_table(table); }

void take_register(host_open_layer_fn a, host_begin_aperture_fn b, host_aperture_circle_fn c,
                   host_aperture_rect_fn d, host_aperture_polygon_fn e, host_aperture_track_fn f,
                   host_end_aperture_fn g, host_add_flash_fn h, host_add_trace_fn i, host_add_region_fn j,
                   host_add_arc_fn k, host_add_text_fn l, void*, host_progress_fn n, host_add_package_fn o,
                   host_package_element_fn p, host_add_part_fn q, host_add_part_texts_fn r) {
    registered = reader_callbacks_from_register(a, b, c, d, e, f, g, h, i, j, k, l, n, o, p, q, r);
}

int32_t read_ipc(const char*, void* work, void*, const char*) {
    return dova::ipc::ipc_read_text(std::string(input), registered, work);
}

int32_t read_odb(const char*, void* work, void*, const char*) {
    const dova::platform::temp_folder folder;
    if (!folder.ok()) return 0;
    const fs::path job = dova::test::write_fuzz_job(input, folder.path());
    dova::odb::odb_module_state state;
    state.host = registered;
    state.host_context = work;
    dova::odb::odb_reader reader;
    reader.temp_folder = folder.path().string();
    reader.job_folder = job.string();
    return dova::odb::read_odb_job(state, reader) ? 1 : 0;
}

int32_t first_step(const char*) { return 0; }

void link_readers() {
    dova::boardcore::reader_plugin_entries ipc;
    ipc.AA = identify;
    ipc.AC = take_register;
    ipc.RBK_NW1 = take_table;
    ipc.AB_narrow = read_ipc;
    dova::boardcore::use_linked_reader_plugin(ipc_type, &ipc);
    dova::boardcore::reader_plugin_entries odb = ipc;
    odb.AB_narrow = read_odb;
    dova::boardcore::use_linked_reader_plugin(odb_type, &odb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool linked = (link_readers(), true);
    (void)linked;
    if (size < 1) return 0;
    const int32_t type = (data[0] & 1) ? odb_type : ipc_type;
    input = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::unique_ptr<pcb_work> work = pcb_work::init_detached();
    int32_t option = 0;
    void* options = type == odb_type ? reinterpret_cast<void*>(&first_step) : static_cast<void*>(&option);
    work->read_file("fuzz", nullptr, type, options);
    // The driver leaves every part's angles finite and within a turn.
    for (const auto& part : work->parts)
        if (!(std::fabs(part.angle) < 360.0) || !(std::fabs(part.value) < 360.0)) __builtin_trap();
    return 0;
}
