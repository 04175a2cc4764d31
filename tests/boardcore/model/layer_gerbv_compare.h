#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image_compare.h"
#include "model/gbr_layer.h"

namespace dova::test {

// Layers drawn by gbr_layer::draw through the built boardpaint.so, against
// gerbv's rendering of the file they were read from over the same window.
// boardpaint must be bound (bind_boardpaint) in the calling program.

// The share of the inked pixels that may differ, edges left out.
inline constexpr double max_layer_differing_share = 0.01;

// A window around the box whose lower left corner lies on a whole pixel,
// so that boardpaint's integer pixel offset and gerbv's origin agree.
render_window window_for(const geo_rect& box, int side_px);

// Draws the layers over the window and returns the ink, top row first.
// Unless the name is empty the picture is kept as <name>.bmp below the
// build's screenshots folder (the name may hold sub-folders).
ink_mask draw_layers(const std::vector<boardcore::layer_ptr>& layers, const render_window& win,
                     const std::string& name);

// The layers drawn and the file rendered by gerbv over the window, in tiles
// gerbv can render, the counts summed. A picture of the differences is kept
// beside the drawing when too much differs.
image_difference compare_at(const std::filesystem::path& file, const std::vector<boardcore::layer_ptr>& layers,
                            const render_window& win, const std::string& name);

// compare_at over a window around the layers' items, first at 1600 px and,
// when that leaves too little ink to judge (thin outlines are all edge
// pixels), again at four times the resolution.
image_difference compare_layers_with_gerbv(const std::filesystem::path& file,
                                          const std::vector<boardcore::layer_ptr>& layers, const std::string& name);

}  // namespace dova::test
