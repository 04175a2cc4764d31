// The frame of the Gerber-to-CAD steps: the mode test, the history reset
// and the selection cleared after every step.
#include <cstring>

#include "document/reading/host_progress.h"
#include "document/work/pcb_work.h"
#include "document/work/settings.h"

namespace dova::boardcore {

namespace {

// Nets from the copper: the history is reset first, and the argument
// record's first eight bytes carry the host's progress callback (null:
// none), which stays set for later steps.
constexpr int32_t step_extract_nets = 13;

host_progress_fn callback_of(const void* record) {
    host_progress_fn fn = nullptr;
    if (record) std::memcpy(&fn, record, sizeof fn);
    return fn;
}

}  // namespace

int32_t pcb_work::gerber_to_cad_step(int32_t op, void* argument) {
    if (app_mode.load() != app_mode_main) return -1;
    if (op == step_extract_nets) {
        history.reset();
        const host_progress_scope progress(callback_of(argument));
        extract_nets();
    }
    // Steps not listed change nothing: resetting the history for them
    // would only lose the user's undo.
    clear_selection();
    return 0;
}

}  // namespace dova::boardcore
