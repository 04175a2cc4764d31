// Flat exports: project files and the outline layer.
#include <cstdint>
#include <vector>

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/project_exports.h"
#include "document/files/project_file.h"

using namespace dova::boardcore;

DOVA_EXPORT int32_t _saveLLHfile(void* work, const char* path, int32_t mode, project_section_writer writer) noexcept {
    // save_project takes no writer argument, so the callback is passed through this shared
    // variable. It is replaced on every call, even when the document is null.
    project_writer = writer;
    pcb_work* w = work_of(work);
    if (!w) return 1;
    return guarded<int32_t>(1, [&] { return w->save_project(path, mode); });
}
BOARDCORE_CHECK_ROW(_saveLLHfile);

DOVA_EXPORT int32_t _readLLHfile(void* work, const char* path, int32_t, int32_t mode,
                                 project_section_reader reader) noexcept {
    project_reader = reader;
    pcb_work* w = work_of(work);
    if (!w) return 1;
    return guarded<int32_t>(1, [&] {
        const bool failed = w->read_project(path, mode);
        // Runs after a failed read too, so that the groups match whatever the document then holds.
        w->rebuild_bom_groups();
        return failed ? 1 : 0;
    });
}
BOARDCORE_CHECK_ROW(_readLLHfile);

DOVA_EXPORT int32_t _add_file_to_lays(void* work, const char* path) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return 1;
    guarded([&] {
        const std::unique_ptr<pcb_work> other = pcb_work::init_detached();
        // True means the read failed; nothing is added then.
        if (other->read_project(path, 0)) return;
        std::vector<gbr_item*> items;
        for (const layer_ptr& l : other->layers) l->collect_items(items);
        // The items are added while the detached document they were collected from still exists;
        // it is destroyed when the lambda ends.
        if (!items.empty()) w->add_to_outline_layer(items);
    });
    // Always 1, whether or not items were added, unlike _readLLHfile, where 1 means failure.
    return 1;
}
BOARDCORE_CHECK_ROW(_add_file_to_lays);
