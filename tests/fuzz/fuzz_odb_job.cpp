#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fake_host.h"
#include "fs/fs.h"
#include "fuzz_job_files.h"
#include "odb_job.h"

// Hostile bytes as a whole job: the input, cut at NUL bytes, gives the
// matrix, the step header, the profile, the features of layer "top_layer"
// and the EDA data of step "pcb", written into a private folder and read
// by the job reader into the recording host (its chooser answers 0).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const dova::platform::temp_folder folder;
    if (!folder.ok()) return 0;
    const std::filesystem::path job =
        dova::test::write_fuzz_job(std::string_view(reinterpret_cast<const char*>(data), size), folder.path());

    dova::test::fake_host host;
    dova::odb::odb_module_state state;
    const auto table = host.table();
    state.host = dova::odb::odb_callbacks_from_table(table.data());
    state.host_context = host.work();
    dova::odb::odb_reader reader;
    reader.temp_folder = folder.path().string();
    reader.job_folder = job.string();
    dova::odb::read_odb_job(state, reader);
    if (host.calls_out_of_order != 0) __builtin_trap();
    for (const auto& item : host.items)
        for (const auto& p : item.points)
            if (!(std::abs(p.x) <= 1e6 && std::abs(p.y) <= 1e6)) __builtin_trap();
    return 0;
}
