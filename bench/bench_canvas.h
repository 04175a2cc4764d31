#pragma once

// A canvas of the built boardpaint.so over a 10 inch board, filled mode on
// a black background, for the drawing benchmarks. o stays null when the
// library could not be bound.

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"

struct bench_canvas {
    boardpaint_api::draw_handle o = nullptr;

    bench_canvas() {
        using namespace dova::boardcore;
        if (bind_boardpaint() != 0) return;
        const boardpaint_table& t = boardpaint_entries();
        o = t.getDrawObj(2000, 2000);
        if (!o) return;
        t.setLogicRec(o, -0.05, -0.05, 10.1, 10.1);
        t.setBkColor(o, 0);
        t.setDrawMode(o, DRAW_FILLED);
    }
    ~bench_canvas() {
        if (o) dova::boardcore::boardpaint_entries().DestroyDrawObj(o);
    }
    bench_canvas(const bench_canvas&) = delete;
    bench_canvas& operator=(const bench_canvas&) = delete;
};
