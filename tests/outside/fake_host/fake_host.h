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
    bool contour = false;                       // flash of slot 20 drawn as outlines
    int slot = 0;                               // 8 or 20: the slot that made a flash
};

// A sub-layer of the host: a board layer, or the sub-layer of a package's
// pin (package >= 0) that slot 16 hands out.
struct host_layer {
    std::string name;  // after the last separator, as the host names it
    int32_t kind = 0;
    bool via_next_layer = false;
    int package = -1;  // index into packages for a pin's sub-layer
    int32_t pin = 0;   // the pin's number
    double hole = 0, hole_x = 0, hole_y = 0;  // a pin's hole from slot 16 kind 3
};

struct host_package {
    std::string name;
    std::vector<int> pins;  // indices into layers, in the order slot 16 made them
};

struct host_part {
    int slot = 0;  // 17, 18 or 21
    std::string name;
    double x = 0, y = 0, angle = 0;
    int32_t mirror = 0, side = 0;
    int package = -1;  // index into packages; -1 for a handle the host never gave
    std::string text1, text2;
    double value = 0;
};

struct host_step {
    std::string name;
    double datum_x = 0, datum_y = 0, origin_a = 0, origin_b = 0;
};

class fake_host {
public:
    fake_host();
    ~fake_host();
    fake_host(const fake_host&) = delete;
    fake_host& operator=(const fake_host&) = delete;

    // Every callback of the contract, bound to this host.
    reader_callbacks callbacks() const;
    // The same as the reader_host_table that _RBK_NW1 takes:
    // reader_host_table_size pointers, slot n at index n, null where the
    // host offers nothing (0, 13, 22, 29 onwards).
    std::vector<void*> table() const;
    void* work() { return this; }

    // When not 0, committed apertures are numbered from here on instead of
    // keeping the reader's number, so a reader that ignores the number the
    // host returns draws with the wrong apertures.
    int32_t renumber_from = 0;
    // When true, slot 1 refuses the layer.
    bool refuse_layers = false;
    // As the host during an ODB++ read: committed apertures keep the number
    // the reader asked for, taken or not, and no equal aperture is reused.
    bool keep_numbers = false;
    // What slot 28 answers.
    int32_t chosen_step = 0;
    // When 0 or more, progress at or past this percent answers stop.
    int32_t stop_at_percent = -1;

    // Slot 19's factor: every later callback multiplies its coordinates and
    // sizes by it, arrays and records in place in the caller's memory, as
    // the host does. What is recorded is the scaled value.
    double unit_scale = 1.0;

    std::vector<host_layer> layers;
    std::vector<host_aperture> apertures;
    std::vector<host_item> items;
    std::vector<int32_t> progress;
    std::vector<host_package> packages;
    std::vector<host_part> parts;
    std::vector<host_step> steps;
    std::vector<std::string> step_choices;  // the texts slot 28 was given
    std::string test_points;                // the bytes of every slot 23 record
    int repeats = 0;                        // slot 25 calls
    int regions_begun = 0;                  // slot 10 and 26 calls with region_begin_marker
    int calls_out_of_order = 0;  // primitives or commits with no aperture open

    const host_aperture* aperture(int32_t number) const;
    // True when every length received is finite and within limit [inch]
    // and every angle finite.
    bool numbers_within(double limit) const;
    // Bounds of everything drawn, apertures included; geo_rect_empty when nothing was.
    geo_rect bounds() const;
    int count(host_item::kind k) const;
    // Layers made by slots 1 and host_next_layer, without pin sub-layers.
    int board_layer_count() const;

    // Internal: the callbacks reach the current host through this.
    static fake_host* current();
    int layer_of(void* sub) const;
    int package_of(void* package) const;
    host_aperture* open = nullptr;
    std::vector<host_aperture> pending_storage;
};

// host_add_polyline, the DXF reader's 13th registration argument: recorded
// as a polyline item (the real host fits arcs to it).
int32_t record_polyline(void* sub, int32_t ignored, int32_t dcode, int32_t polarity, geo_point* points,
                        int32_t count, uint8_t closed);

}  // namespace dova::test
