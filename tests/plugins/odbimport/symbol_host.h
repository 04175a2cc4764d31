#pragma once

#include "fake_host.h"
#include "odb_state.h"

namespace dova::odb {

// The recording host with one layer open, and a module state whose
// aperture entries and current sub-layer lead to it, as at the start of a
// read (numbers from 10).
struct symbol_host {
    test::fake_host host;
    odb_module_state state;

    symbol_host() {
        const reader_callbacks c = host.callbacks();
        state.host.open_layer = c.open_layer;
        state.host.begin_aperture = c.begin_aperture;
        state.host.aperture_circle = c.aperture_circle;
        state.host.aperture_rect = c.aperture_rect;
        state.host.aperture_polygon = c.aperture_polygon;
        state.host.aperture_track = c.aperture_track;
        state.host.end_aperture = c.end_aperture;
        state.odb_current_sublayer = c.open_layer(host.work(), "top", 0);
    }
};

}  // namespace dova::odb
