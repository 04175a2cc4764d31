#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/dcode_view.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

// The aperture views of a document (the aperture view mode): the flashes
// of its first layer grouped by aperture, one view record per aperture of
// that layer's table, each with a tool path from a start point through its
// flashes in layer order and back. The document owns one set; its records
// are handed to the host and stay valid until the next build.
struct dcode_view_set {
    struct group {
        std::vector<void*> flashes;  // gbr_item pointers, not owned
        std::vector<geo_point> points;
    };
    std::vector<dcode_view> views;
    std::vector<group> groups;  // parallel to views
    geo_point start{1e10, 1e10};
    int32_t selected = -1;  // the view whose tool path is drawn; -1 none
};

// Rebuilds the views from the first layer of the list: first receives the
// first record (null when there are none); returns the number of records.
// Colours are drawn from the first 8 palette entries by colour_source.
// Only flashes of the first layer's own apertures are grouped; every flash
// with an aperture sets the start point, one inch left of and below the
// lowest reference coordinates.
int32_t build_dcode_views(dcode_view_set& set, std::span<const layer_ptr> layers, const dcode_view*& first,
                          const palette_source& colour_source = next_palette_number);

// Paints every group in its colour; the selected view's tool path and
// "START" at the start point over them.
void draw_dcode_views(const dcode_view_set& set, boardpaint_api::draw_handle o);

}  // namespace dova::boardcore
