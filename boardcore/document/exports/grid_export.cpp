// Flat export: the view grid. Alone in its file: boardpaint's grid entry
// has the same C name with other arguments, so this file must not see
// boardpaint's declarations.
#include <type_traits>

#include "common/boardcore_api.h"
#include "common/dova_export.h"
#include "document/work/board_grid.h"

extern "C" DOVA_EXPORT void _draw_grid_xydis(void* work, double sx, double sy) noexcept {
    dova::boardcore::draw_view_grid(work, sx, sy);
}
static_assert(std::is_convertible_v<decltype(&_draw_grid_xydis), boardcore_export_fn<boardcore_export::_draw_grid_xydis>>,
              "_draw_grid_xydis row");
