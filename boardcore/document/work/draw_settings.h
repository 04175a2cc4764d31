#pragma once

#include <atomic>
#include <cstdint>

namespace dova::boardcore {

// Process-wide switches of the board drawing, kept between draws.

// Stroke-font style of part labels and test-point numbers: 0 plain, 1 the
// host's second style.
extern std::atomic<int32_t> text_style_switch;

// Colour of the flash markers and their labels (0x00BBGGRR); their size is
// marker_text_size (model/gbr_item_flash.h). Both set together by the host.
inline constexpr uint32_t marker_colour_default = 0xF0F0F0;
extern std::atomic<uint32_t> marker_colour;

}  // namespace dova::boardcore
