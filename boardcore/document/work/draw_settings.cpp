/*
 * Defines the process-wide text style, starting plain, and the marker colour.
 */
#include "document/work/draw_settings.h"

namespace dova::boardcore {

std::atomic<int32_t> text_style_switch{0};
std::atomic<uint32_t> marker_colour{marker_colour_default};

}  // namespace dova::boardcore
