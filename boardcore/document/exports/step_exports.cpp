// Flat exports: the ODB++ steps of a document.
#include "document/exports/step_exports.h"

#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"

using namespace dova::boardcore;

namespace {

// What a null document lists: no step.
const char* const no_steps[] = {nullptr};

}  // namespace

DOVA_EXPORT const char* const* _get_step_names(void* work) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return no_steps;
    return guarded<const char* const*>(no_steps, [&] { return w->get_step_names(); });
}
BOARDCORE_CHECK_ROW(_get_step_names);

DOVA_EXPORT void _set_step_view(void* work, int32_t index) noexcept {
    pcb_work* w = work_of(work);
    if (!w) return;
    guarded([&] { w->set_step_view(index); });
}
BOARDCORE_CHECK_ROW(_set_step_view);
