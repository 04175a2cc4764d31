// Flat exports of work still to come: the shells of the table in
// pending_exports_p.h, each typed as its row in common/boardcore_api.h.
#include "common/dova_export.h"
#include "document/exports/flat_exports_p.h"
#include "document/exports/pending_exports_p.h"

namespace {

// An out count or mode of a list that is empty.
inline void no_count(int32_t* count) noexcept {
    if (count) *count = 0;
}
template <class T>
inline void no_list(T** list) noexcept {
    if (list) *list = nullptr;
}

}  // namespace

#define BOARDCORE_PENDING_SHELL(name, result, params, answer, work) \
    DOVA_EXPORT result name params noexcept { return answer; } \
    BOARDCORE_CHECK_ROW(name);
BOARDCORE_PENDING_EXPORTS(BOARDCORE_PENDING_SHELL)
#undef BOARDCORE_PENDING_SHELL
