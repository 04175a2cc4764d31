/*
 * A test double for the emit interface: each call appends one entry to shapes in call order, so a
 * test can check afterwards what was sent and where. The shared copy helper fills the common
 * fields, and the overrides add what only their own call carries.
 */
#pragma once

#include <cstring>
#include <vector>

#include "dialogs/pads/edit_emit.h"

// Keeps every emitted shape, its values copied at the call.
struct recording_emit_target final : edit_emit_target {
    struct shape {
        char where = 0;  // 'b' board, 't' temporary layer, 'i' image
        std::vector<geo_point> points;
        std::vector<arc_vertex> arcs;
        int32_t code = 0;
        bool dark = false;
        int32_t hint = 0;
    };
    std::vector<shape> shapes;
    int32_t image_answer = 0;

    shape copy(char where, const void* data, int32_t count, int32_t code) {
        shape s{where, {}, {}, code};
        // The code alone decides how the raw pointer is read: count is a number of arc_vertex for
        // curves and of geo_point otherwise, not a number of bytes.
        if (code == emit_code_curve) {
            s.arcs.resize(static_cast<std::size_t>(count));
            std::memcpy(s.arcs.data(), data, s.arcs.size() * sizeof(arc_vertex));
        } else {
            s.points.resize(static_cast<std::size_t>(count));
            std::memcpy(s.points.data(), data, s.points.size() * sizeof(geo_point));
        }
        return s;
    }
    void AddToBoard(const void* data, int32_t count, int32_t code, bool dark) override {
        shapes.push_back(copy('b', data, count, code));
        shapes.back().dark = dark;
    }
    void AddToTmpLayer(int32_t hint, const void* data, int32_t count, int32_t code, bool dark) override {
        shapes.push_back(copy('t', data, count, code));
        shapes.back().dark = dark;
        shapes.back().hint = hint;
    }
    int32_t RasterizeToImage(const void* data, int32_t count, int32_t code) override {
        shapes.push_back(copy('i', data, count, code));
        // A test sets image_answer beforehand to choose what the caller gets back.
        return image_answer;
    }
};
