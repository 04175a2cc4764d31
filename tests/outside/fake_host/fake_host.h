#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "common/plugin_contract.h"

namespace dova::test {

// What a reader plug-in handed the host, recorded call by call so tests can
// look at it and paint it. One fake host is current at a time: the
// callbacks are plain functions without a context argument, as the real
// host's are.

struct host_primitive {
    enum class shape { circle, rect, polygon, track };
    shape type = shape::circle;
    bool dark = true;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    double size = 0, height = 0;  // diameter or width; rect height
    std::vector<geo_point> points;
};

struct host_aperture {
    int32_t requested = 0;  // the number the reader asked for
    int32_t number = 0;     // the number the host gave it
    std::string name;
    std::vector<host_primitive> primitives;
};

struct host_item {
    enum class kind { flash, trace, region, arc, arc_region, arc_trace, text, polyline };
    kind type = kind::flash;
    int layer = 0;
    bool closed = false;  // polyline: the closed flag it was given
    int32_t dcode = 0;
    bool dark = true;
    double x = 0, y = 0, angle = 0;             // flash
    std::vector<geo_point> points;              // trace, region
    std::vector<arc_vertex> segments;           // arc region, arc trace
    double diameter = 0, start = 0, end = 0;    // arc around (x, y)
    std::string text;
};

struct host_layer {
    std::string name;  // after the last separator, as the host names it
    int32_t kind = 0;
    bool via_next_layer = false;
};

class fake_host {
public:
    fake_host();
    ~fake_host();
    fake_host(const fake_host&) = delete;
    fake_host& operator=(const fake_host&) = delete;

    // Every callback of the contract, bound to this host.
    reader_callbacks callbacks() const;
    void* work() { return this; }

    // When not 0, committed apertures are numbered from here on instead of
    // keeping the reader's number, so a reader that ignores the number the
    // host returns draws with the wrong apertures.
    int32_t renumber_from = 0;
    // When true, slot 1 refuses the layer.
    bool refuse_layers = false;

    std::vector<host_layer> layers;
    std::vector<host_aperture> apertures;
    std::vector<host_item> items;
    std::vector<int32_t> progress;
    int calls_out_of_order = 0;  // primitives or commits with no aperture open

    const host_aperture* aperture(int32_t number) const;
    // Bounds of everything drawn, apertures included; geo_rect_empty when nothing was.
    geo_rect bounds() const;
    int count(host_item::kind k) const;

    // Internal: the callbacks reach the current host through this.
    static fake_host* current();
    int layer_of(void* sub) const;
    host_aperture* open = nullptr;
    std::vector<host_aperture> pending_storage;
};

// host_add_polyline, the DXF reader's 13th registration argument: recorded
// as a polyline item (the real host fits arcs to it).
int32_t record_polyline(void* sub, int32_t ignored, int32_t dcode, int32_t polarity, geo_point* points,
                        int32_t count, uint8_t closed);

}  // namespace dova::test
