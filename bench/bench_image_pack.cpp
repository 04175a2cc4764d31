#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "services/image_pack.h"
#include "services/image_pack_file.h"

namespace fs = std::filesystem;

namespace {

// A copy of the shipped pictures with their pack, and a pack of no pictures
// (a bare terminator), with which every lookup goes to the folder.
struct shipped_copy {
    dova::platform::temp_folder root;
    fs::path images = root.path() / images_folder_name;
    fs::path pack = root.path() / image_pack_file_name;
    fs::path empty_pack = root.path() / "empty.so";
    std::vector<std::string> names;

    shipped_copy() {
        fs::copy(dova::platform::program_folder() / images_folder_name, images, fs::copy_options::recursive);
        pack_build_seams quiet;
        quiet.trace = [](const std::string&) {};
        write_image_pack(images, pack, quiet);
        dova::platform::save_file_atomically(empty_pack, std::string(pack_entry_bytes, '\0'));
        names = ListImageFiles(images);
    }
};

const shipped_copy& copy() {
    static const shipped_copy c;
    return c;
}

// What start-up costs: a fresh loader, then every picture once.
void load_all(benchmark::State& state, const fs::path& pack_file) {
    const shipped_copy& c = copy();
    for (auto _ : state) {
        image_pack loader({pack_file, c.images});
        for (const std::string& name : c.names) benchmark::DoNotOptimize(loader.LoadPackImage(name.c_str(), 0));
    }
    state.counters["pictures"] = static_cast<double>(c.names.size());
}

void BM_LoadPackImage_FromPack(benchmark::State& state) { load_all(state, copy().pack); }
void BM_LoadPackImage_FromFolder(benchmark::State& state) { load_all(state, copy().empty_pack); }

}  // namespace

BENCHMARK(BM_LoadPackImage_FromPack)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPackImage_FromFolder)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
