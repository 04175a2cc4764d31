#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/work/pcb_work.h"
#include "document/files/project_file.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

// Run open-ended with: scripts/fuzz.sh project 600 (seeds in corpus/project/:
// saved projects of every form the reader takes).
// The input is read as a project file into a document that already holds a
// layer and a package. A read that fails must leave that document exactly
// as it was (the same saved bytes); one that succeeds must give a document
// that saves, and whose saved form reads back.

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::unique_ptr<pcb_work> document_with_content() {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    w->shared_dcode_table.find_or_make_round(0.02);
    pcb_package& p = w->packages.add_package("kept");
    p.pin_sublayer(1, "1").add_flash_ex(10, 1, 0.0, 0.0, 0.0, 0);
    w->parts.emplace_back("U1", 1.0, 2.0, 90.0, &p, 0);
    w->layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
    w->layers.push_back(std::make_shared<gbr_layer>("kept", w->layer_dcode_tables.back().get()));
    w->layers.back()->first_sublayer().add_polygon(1, std::array<geo_point, 3>{{{0, 0}, {1, 0}, {0, 1}}}.data(), 3);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<pcb_work> w = document_with_content();
    std::string before;
    check(write_project_image(*w, before));
    const bool failed = read_project_image(*w, input, "fuzz");
    std::string after;
    check(write_project_image(*w, after));
    if (failed) {
        check(after == before);
        return 0;
    }
    std::unique_ptr<pcb_work> again = pcb_work::init_detached();
    check(!read_project_image(*again, after, "fuzz again"));
    return 0;
}
