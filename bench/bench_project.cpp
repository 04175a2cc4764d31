// The project file: saving and reading the largest fixture board (every
// file of tests/fixtures/gerber/boards/clockblock, read through the built
// Gerber and drill readers) as a project, in memory and through a file,
// and the same board through the clipboard file.
//
// Goals (figures, not tests): the read at least 3 times faster than
// _readGerbData of the board's files; the save at least as fast as the read.
// bytes_per_second is of the project file, except for BM_Flat_ReadGerbData
// (of the board's Gerber and drill files).
//
// The BM_Flat_ benchmarks run the same comparison as the program would:
// through the built boardcore.so's exports, the board's files read with
// _readGerbData into a new document, that document saved with _saveLLHfile
// and the project read back with _readLLHfile into a new document. Making
// and destroying the documents is not timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "board_readers.h"
#include "document/files/clipboard_file.h"
#include "built_boardcore.h"
#include "document/work/pcb_work.h"
#include "document/files/project_file.h"
#include "forwarding_host.h"
#include "model/gbr_sublayer.h"
#include "fs/fs.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

using dova::test::built_library;

// The board's Gerber and drill files.
std::vector<fs::path> board_files() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(DOVA_FIXTURES_DIR) / "gerber" / "boards" / "clockblock")) {
        const std::string ext = e.path().extension().string();
        if (ext == ".gbr" || ext == ".drl") out.push_back(e.path());
    }
    return out;
}

// The board's layers, each on a table of its own in the document.
std::unique_ptr<pcb_work> read_board() {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    for (const fs::path& file : board_files()) {
        dova::test::forwarding_host host;
        bool drill = false;
        if (dova::test::board_plugins().read(file, host, drill) != 1) continue;
        for (const auto& read : host.layers) {
            // The apertures move over as records, numbers kept.
            std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
            record_writer out(s);
            read->table.apertures().write_records(out);
            w->layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
            gbr_dcode_table* table = w->layer_dcode_tables.back().get();
            record_reader in(s);
            table->apertures().read_records(in);
            auto layer = std::make_shared<gbr_layer>(read->name.c_str(), table);
            layer->sublayers = std::move(read->sublayers);
            for (const auto& sub : layer->sublayers) {
                sub->dcode_table = table;
                sub->resolve_apertures();
            }
            w->layers.push_back(std::move(layer));
        }
    }
    return w;
}

struct board {
    std::unique_ptr<pcb_work> work = read_board();
    std::string image;
    board() { write_project_image(*work, image); }
};

const board& the_board() {
    static const board b;
    return b;
}

void BM_ProjectSaveImage(benchmark::State& state) {
    pcb_work& w = *the_board().work;
    std::string out;
    for (auto _ : state) {
        if (!write_project_image(w, out)) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(the_board().image.size()));
    state.counters["items"] = 0;
    for (const layer_ptr& l : w.layers) state.counters["items"] += l->item_count();
}
BENCHMARK(BM_ProjectSaveImage)->Unit(benchmark::kMillisecond);

void BM_ProjectReadImage(benchmark::State& state) {
    const std::string& image = the_board().image;
    for (auto _ : state) {
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        if (read_project_image(*w, image, "bench")) state.SkipWithError("read failed");
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_ProjectReadImage)->Unit(benchmark::kMillisecond);

// Through the file system: the save's temporary file, flush and rename
// included, and the read of the whole file.
void BM_ProjectSaveFile(benchmark::State& state) {
    dova::platform::temp_folder folder;
    const std::string path = (folder.path() / "bench.dova").string();
    pcb_work& w = *the_board().work;
    for (auto _ : state)
        if (w.save_project(path.c_str(), 0) != 0) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(the_board().image.size()));
}
BENCHMARK(BM_ProjectSaveFile)->Unit(benchmark::kMillisecond);

void BM_ProjectReadFile(benchmark::State& state) {
    dova::platform::temp_folder folder;
    const std::string path = (folder.path() / "bench.dova").string();
    the_board().work->save_project(path.c_str(), 0);
    for (auto _ : state) {
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        if (w->read_project(path.c_str(), 0)) state.SkipWithError("read failed");
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(the_board().image.size()));
}
BENCHMARK(BM_ProjectReadFile)->Unit(benchmark::kMillisecond);


// The clipboard file beside the project: the whole board selected, copied
// to the clipboard file and loaded back, each run (the temporary file,
// flush and rename included). Goal: at least as fast as BM_ProjectSaveFile
// plus BM_ProjectReadFile of the same board.
void BM_ClipboardCopyAndLoadFile(benchmark::State& state) {
    dova::platform::temp_folder folder;
    const std::filesystem::path file = folder.path() / "toclipboard.bn";
    pcb_work& w = *the_board().work;
    for (const layer_ptr& l : w.layers)
        for (const auto& s : l->sublayers) {
            s->selected.clear();
            for (const item_ptr& item : s->items) s->selected.push_back(item.get());
        }
    const double rect[4] = {};
    const double ref[2] = {};
    clipboard_store store;
    double rect_back[4];
    double ref_back[2];
    for (auto _ : state) {
        if (!copy_to_clipboard_file(w, file, rect, ref) || !load_clipboard_file(file, store, rect_back, ref_back))
            state.SkipWithError("copy or load failed");
    }
    for (const layer_ptr& l : w.layers)
        for (const auto& s : l->sublayers) s->selected.clear();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    state.counters["sections"] = static_cast<double>(store.size());
}
BENCHMARK(BM_ClipboardCopyAndLoadFile)->Unit(benchmark::kMillisecond);
// The board read with _readGerbData into a document of the built library;
// false when a read fails.
bool read_board_flat(void* work) {
    for (const fs::path& file : board_files())
        if (built_library().read_board_file(work, file) == 0) return false;
    return true;
}

int64_t item_count(void* work) {
    int64_t n = 0;
    for (const layer_ptr& l : static_cast<const pcb_work*>(work)->layers) n += l->item_count();
    return n;
}

// Times read on a new document of the built library per iteration; making
// and destroying the document are not timed. The items the last read gave.
template <class Read>
int64_t time_reads(benchmark::State& state, Read&& read) {
    int64_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<dova::test::built_document> doc(std::in_place, 64, 64);
        state.ResumeTiming();
        read(doc->handle());
        state.PauseTiming();
        items = item_count(doc->handle());
        doc.reset();
        state.ResumeTiming();
    }
    return items;
}

void BM_Flat_ReadGerbData(benchmark::State& state) {
    if (!built_library().ok()) {
        state.SkipWithError("boardcore.so or the readers are missing");
        return;
    }
    int64_t bytes = 0;
    for (const fs::path& file : board_files()) bytes += static_cast<int64_t>(fs::file_size(file));
    const int64_t items = time_reads(state, [&](void* work) {
        if (!read_board_flat(work)) state.SkipWithError("a read failed");
    });
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_Flat_ReadGerbData)->Unit(benchmark::kMillisecond);

// The board read with _readGerbData and kept, with its project file saved
// through _saveLLHfile.
struct flat_board {
    dova::test::built_document doc{64, 64};
    dova::platform::temp_folder folder;
    std::string path = (folder.path() / "flat.dova").string();
    int64_t bytes = 0;
    bool ok = false;
    flat_board() {
        if (!built_library().ok() || !read_board_flat(doc.handle())) return;
        ok = built_library().entry<boardcore_export::_saveLLHfile>()(doc.handle(), path.c_str(), 0, nullptr) == 0;
        if (ok) bytes = static_cast<int64_t>(fs::file_size(path));
    }
};

const flat_board& the_flat_board() {
    static const flat_board b;
    return b;
}

void BM_Flat_SaveLLHfile(benchmark::State& state) {
    const flat_board& b = the_flat_board();
    if (!b.ok) {
        state.SkipWithError("the board could not be read or saved");
        return;
    }
    const auto save = built_library().entry<boardcore_export::_saveLLHfile>();
    const std::string path = (b.folder.path() / "again.dova").string();
    for (auto _ : state)
        if (save(b.doc.handle(), path.c_str(), 0, nullptr) != 0) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * b.bytes);
    state.counters["items"] = static_cast<double>(item_count(b.doc.handle()));
}
BENCHMARK(BM_Flat_SaveLLHfile)->Unit(benchmark::kMillisecond);

void BM_Flat_ReadLLHfile(benchmark::State& state) {
    const flat_board& b = the_flat_board();
    if (!b.ok) {
        state.SkipWithError("the board could not be read or saved");
        return;
    }
    const auto read = built_library().entry<boardcore_export::_readLLHfile>();
    const int64_t items = time_reads(state, [&](void* work) {
        if (read(work, b.path.c_str(), 0, 0, nullptr) != 0) state.SkipWithError("read failed");
    });
    state.SetBytesProcessed(state.iterations() * b.bytes);
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_Flat_ReadLLHfile)->Unit(benchmark::kMillisecond);

}  // namespace
