#pragma once

// What the net-object, similar-group and conversion tests share: a host
// document whose first layers are the two pad layers and a plain one, and
// small items made in code.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/work/dispatch_settings.h"
#include "model/gbr_item_trace.h"
#include "model/trace_signature.h"
#include "selection_fixture.h"

extern "C" {
int32_t _d_select_netobj_s(void* work, int32_t index, void* record, int32_t op, double* out, double value, double c1,
                           double c2, double c3) noexcept;
int32_t _dova_select_obj_types(void* work, const void** out) noexcept;
int32_t _select_test(void* work, int32_t op, const char* path, const void* values, int32_t b, int32_t c,
                     void* record) noexcept;
}

namespace dova::test {

using namespace dova::boardcore;

inline int32_t item_count(const gbr_layer& l) { return l.item_count(); }

// A dark trace of the rectangle (shape type rect) in the layer's first
// sub-layer; the new item.
inline gbr_item* add_rect(gbr_layer& l, const geo_rect& r, uint8_t polarity = polarity_dark) {
    auto trace = std::make_shared<gbr_item_trace>(polarity, nullptr, 0);
    trace->shape.set_rect(r);
    trace->update_bounds();
    const item_list one{trace};
    l.first_sublayer().add_items(one);
    return trace.get();
}

// A dark filled polygon trace; the new item.
inline gbr_item* add_polygon(gbr_layer& l, const std::vector<geo_point>& p, uint8_t polarity = polarity_dark) {
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_polygon(polarity, p.data(), static_cast<int32_t>(p.size()));
    return sub.items.back().get();
}

inline gbr_item* add_text(gbr_layer& l, geo_point at) {
    text_record t;
    t.height = 0.1;
    t.char_width = 0.08;
    t.x = at.x;
    t.y = at.y;
    t.text = "A";
    gbr_sublayer& sub = l.first_sublayer();
    sub.add_text(t);
    sub.items.back()->update_bounds();
    l.select_all();
    return sub.items.back().get();
}

// Four rectangles 0.1 in square, centres (0, y + 0.05) to (3, y + 0.05),
// added to the layer; the whole layer is then selected.
inline std::vector<gbr_item*> four_rects(gbr_layer& l, double y) {
    std::vector<gbr_item*> out;
    for (int i = 0; i < 4; ++i) out.push_back(add_rect(l, {i - 0.05, y, i + 0.05, y + 0.1}));
    l.select_all();
    return out;
}

class net_objects_test : public ::testing::Test {
protected:
    void SetUp() override {
        app_mode = app_mode_main;
        new_layer(w(), "plain");  // PADS, ReadyPads, plain
    }
    void TearDown() override {
        set_shape_match_tolerance(shape_match_tolerance_default);
        position_tolerance = position_tolerance_default;
        measure_tolerance = measure_tolerance_default;
    }
    pcb_work& w() { return *doc; }
    // n rectangles on PADS (x = 0 .. n - 1) taken onto a new work layer.
    void make_work_layer(int n) {
        gbr_layer& pads = *w().layers.front();
        for (int i = 0; i < n; ++i) add_rect(pads, {i - 0.05, 0.0, i + 0.05, 0.1});
        pads.select_all();
        host_primitive* records = nullptr;
        ASSERT_EQ(_d_select_netobj_s(doc.handle, 0, &records, 1, nullptr, 0, 0, 0, 0), n);
    }

    host_document doc;
};

}  // namespace dova::test
