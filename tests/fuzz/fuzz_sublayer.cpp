#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/bindings/polycalc_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_sublayer.h"

using namespace dova::boardcore;

// Run open-ended with: scripts/fuzz.sh sublayer 300 (seeds in corpus/sublayer/).
// A script of sub-layer calls with arbitrary values and counts, as readers,
// the project reader and the drawing tools make them from files: apertures,
// every adder, regions opened and closed, drawing into a small canvas of the
// built boardpaint (batched and plain), moves and boxes. Builds that make no
// modules (libFuzzer) draw into a checking stand-in of the painter and
// merge no region (polycalc missing: the pieces stay); the seed run of the
// normal build uses both real libraries. After each step the
// sub-layer must hold no item with a NaN in its box, an open region must
// lie inside the list, and the selection must hold only listed items.

namespace {

// Reads the script; past the end every value is 0.
struct script {
    const uint8_t* p;
    size_t left;

    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    int32_t small_int() { return static_cast<int8_t>(byte()); }
    int32_t count() { return byte() % 48 - 2; }  // -2 ... 45
    // Mostly board-sized values; a raw double (NaN, infinity, huge) when asked.
    double value() {
        const uint8_t how = byte();
        if (how < 200) {
            const int16_t v = static_cast<int16_t>(byte() | byte() << 8);
            return v / 1000.0;
        }
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    geo_point point() { return {value(), value()}; }
};

void check(bool ok) {
    if (!ok) std::abort();
}

void check_invariants(gbr_sublayer& s) {
    for (const item_ptr& item : s.items) {
        // No NaN from a file reaches an item (huge finite values may still
        // give an infinite box).
        const geo_rect b = item->bounds;
        check(!std::isnan(b.x1) && !std::isnan(b.y1) && !std::isnan(b.x2) && !std::isnan(b.y2));
    }
    check(s.region_start >= -1 && s.region_start <= s.count());
}

// Reads every value of a shape the painter is handed, so that a record
// pointing at a freed or half-made shape shows under the sanitizers.
volatile double touched = 0;
void touch(const shape_entry* e) {
    check(e != nullptr);
    if (!e->payload) return;  // an empty shape
    double sum = 0;
    const auto* d = static_cast<const double*>(e->payload);
    switch (e->type) {
    case SHAPE_POLYLINE: {
        const auto* p = static_cast<const shape_polyline*>(e->payload);
        for (int32_t i = 0; i < p->count; ++i) sum += p->points[i].x;
        break;
    }
    case SHAPE_POLYGON: {
        const auto* p = static_cast<const shape_polygon*>(e->payload);
        for (int32_t i = 0; i < p->count; ++i) sum += p->points[i].y;
        break;
    }
    case SHAPE_ARC_POLYLINE: {
        const auto* p = static_cast<const shape_arc_polyline*>(e->payload);
        for (int32_t i = 0; i < p->count; ++i) sum += p->vertices[i].diameter;
        break;
    }
    case SHAPE_ARC_POLYGON: {
        const auto* p = static_cast<const shape_arc_polygon*>(e->payload);
        for (int32_t i = 0; i < p->count; ++i) sum += p->vertices[i].diameter;
        break;
    }
    default:
        if (d) sum += d[0];
        break;
    }
    touched = touched + sum;
}

// The painter when boardpaint.so is not beside the program (libFuzzer
// builds make no modules): every entry the model calls checks what it is
// handed.
void install_checking_painter() {
    boardpaint_table t;
    t.setC = [](boardpaint_api::draw_handle, uint32_t) noexcept {};
    t.getDrawMode = [](boardpaint_api::draw_handle) noexcept { return 0; };
    t.setDrawMode = [](boardpaint_api::draw_handle, int32_t) noexcept {};
    t.drawObjLine = [](boardpaint_api::draw_handle, const shape_entry* e) noexcept { touch(e); };
    t.drawObjFlash = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p) noexcept {
        touch(e);
        touched = touched + p->x;
    };
    t.drawObjFlash_angleFirst = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p,
                                   double) noexcept {
        touch(e);
        touched = touched + p->y;
    };
    t.drawObjINTS = [](boardpaint_api::draw_handle, const ints_item* items, uint32_t n, int32_t) noexcept {
        for (uint32_t i = 0; i < n; ++i) touch(items[i].shape);
    };
    t.drawObjText = [](boardpaint_api::draw_handle, const text_record* r) noexcept {
        touched = touched + r->height + (r->text ? r->text[0] : 0);
    };
    t.text_01_angleFirst = [](boardpaint_api::draw_handle, const char* text, double, const geo_point* p, double,
                              double, const char*, int32_t) noexcept { touched = touched + p->x + text[0]; };
    install_boardpaint_entries(t);
}

struct canvas {
    boardpaint_api::draw_handle o = nullptr;
    canvas() {
        if (bind_boardpaint() != 0) {
            static int token = 0;
            install_checking_painter();
            o = reinterpret_cast<boardpaint_api::draw_handle>(&token);
            return;
        }
        const boardpaint_table& t = boardpaint_entries();
        o = t.getDrawObj(48, 48);
        if (!o) return;
        t.setLogicRec(o, -2, -2, 4, 4);
        t.setBkColor(o, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without polycalc every merge would try to load it again (and say so).
    static const bool polycalc_bound = bind_polycalc() == 0;
    static canvas paint;
    script in{data, size};
    gbr_dcode_table table;
    gbr_sublayer s("fuzz", &table);
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
    item_list made;
    for (int step = 0; step < 64 && in.left; ++step) {
        const uint8_t op = in.byte() % 20;
        const int32_t number = in.small_int();
        const uint8_t polarity = in.byte() & 1;
        switch (op) {
        case 0: s.add_flash(number, polarity, in.value(), in.value(), in.value()); break;
        case 1: s.add_flash_ex(number, polarity, in.value(), in.value(), in.value(), in.small_int()); break;
        case 2: s.add_line(number, polarity, in.point(), in.point()); break;
        case 3: s.add_arc(number, polarity, in.point(), in.value(), in.value(), in.value()); break;
        case 4: case 5: case 6: case 9: {
            const int32_t n = in.count();
            points.clear();
            for (int32_t i = 0; i < n; ++i) points.push_back(in.point());
            const geo_point* p = points.empty() ? nullptr : points.data();
            if (op == 4) s.add_polyline(number, polarity, p, n);
            if (op == 5) s.add_polyline_arcs(number, polarity, p, n, in.byte() & 1);
            if (op == 6) s.add_polygon(polarity, p, n);
            if (op == 9) {
                // Kinds 9 and 15 read arc_vertex records: op 8 hands them those.
                int32_t kind = in.byte() % 20;
                if (kind == 9 || kind == 15) ++kind;
                s.add_drawn_shape(made, paint.o, 0xFF, p, n, kind, polarity);
            }
            break;
        }
        case 7: case 8: {
            const int32_t n = in.count();
            arcs.clear();
            for (int32_t i = 0; i < n; ++i)
                arcs.push_back({in.value(), in.value(), in.value(), in.value(), in.value(), in.value()});
            const arc_vertex* v = arcs.empty() ? nullptr : arcs.data();
            if (op == 7) s.add_arc_polygon(polarity, v, n);
            if (op == 8) s.add_drawn_shape(made, paint.o, 0xFF, v, n, (in.byte() & 1) ? 9 : 15, polarity);
            break;
        }
        case 10: {
            std::string text;
            for (int i = in.byte() % 24; i > 0; --i) text += static_cast<char>(in.byte() | 1);
            text_record r;
            r.height = in.value();
            r.char_width = in.value();
            r.x = in.value();
            r.y = in.value();
            r.angle = in.value();
            r.text = text.c_str();
            if (in.byte() & 1) {
                s.add_text(r);
            } else {
                qr_code_box = {r.x, r.y, r.x + r.height, r.y + r.char_width};
                s.add_drawn_shape(made, paint.o, 0xFF, text.c_str(), 0, drawn_kind_qr_code, polarity);
            }
            break;
        }
        case 11: s.open_region(); break;
        case 12:
            if (polycalc_bound) s.merge_region_items();
            break;
        case 13:
            if (paint.o) {
                batched_draw_enabled.store(in.byte() & 1);
                current_draw_mode.store(in.byte() % 3);
                s.draw(paint.o, in.byte() & 1 ? 0xFFFFFFFF : 0x00FF00, 0x0000FF);
                batched_draw_enabled.store(true);
                current_draw_mode.store(DRAW_FILLED);
            }
            break;
        case 14: {
            table.start(number, "F");
            for (int i = in.byte() % 4; i > 0; --i) {
                const uint8_t dark = in.byte() & 1;
                if (in.byte() & 1)
                    table.add_circle(dark, in.value(), in.value(), in.value());
                else
                    table.add_rect(dark, in.value(), in.value(), in.value(), in.value());
            }
            table.commit();
            break;
        }
        case 15: s.resolve_apertures(); break;
        case 16: {
            // Moves come from the user's origin shift, not from files: only
            // finite offsets (a NaN offset would spoil every item).
            const geo_point by = in.point();
            if (std::isfinite(by.x) && std::isfinite(by.y)) s.move(by);
            break;
        }
        case 17: s.add_xy_record(in.value(), in.value(), in.value(), "R1", "C", number, in.small_int()); break;
        case 18:
            if (!s.items.empty()) {
                gbr_item* item = s.items[in.byte() % s.items.size()].get();
                (in.byte() & 1 ? s.selected : s.highlighted).push_back(item);
            }
            break;
        default:
            if (paint.o) s.draw_moved(paint.o, 0x10, 0x10, in.value(), in.point());
            break;
        }
        check_invariants(s);
        // Items leaving the list must leave selection and highlight too.
        for (gbr_item* p : s.selected) {
            bool found = false;
            for (const item_ptr& item : s.items) found = found || item.get() == p;
            check(found);
        }
        const geo_rect box = s.get_bounds();
        (void)box;
    }
    return 0;
}
