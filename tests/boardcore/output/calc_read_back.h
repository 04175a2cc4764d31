#pragma once

#include <string>
#include <vector>

#include "common/polycalc_api.h"
#include "output/calc_outline.h"

namespace dova::boardcore::test {

// One object of a polycalc list as _ac_code_GSp gave it, arrays copied.
struct read_object {
    int32_t kind = 0;
    int32_t tag = 0;
    geo_point a{}, b{};
    double va = 0.0;
    std::vector<geo_point> points;
    std::vector<arc_vertex> vertices;
};

inline std::vector<read_object> read_back(polycalc_api::list list) {
    std::vector<read_object> out;
    polycalc().rewind(list);
    calc_object o;
    while (calc_read_next(list, o)) {
        read_object r{o.kind, o.tag, o.a, o.b, o.va, {}, {}};
        if (o.data && o.count > 0) {
            if (o.kind == polycalc_api::read_polygon) {
                const auto* p = static_cast<const geo_point*>(o.data);
                r.points.assign(p, p + o.count);
            } else if (o.kind == polycalc_api::read_arc_polygon || o.kind == polycalc_api::read_arc_polyline) {
                const auto* v = static_cast<const arc_vertex*>(o.data);
                r.vertices.assign(v, v + o.count);
            }
        } else if (o.data && o.kind == polycalc_api::read_arc) {
            r.vertices.push_back(*static_cast<const arc_vertex*>(o.data));
        }
        out.push_back(std::move(r));
    }
    return out;
}

// The kinds read back as letters: R round, P polygon, L line, Q rectangle,
// A arc polygon, C arc, Y arc polyline; a run of four or more of one kind
// is written once followed by '+'.
inline std::string kinds_of(const std::vector<read_object>& objects) {
    auto letter = [](int32_t kind) {
        switch (kind) {
        case polycalc_api::read_round: return 'R';
        case polycalc_api::read_polygon: return 'P';
        case polycalc_api::read_line: return 'L';
        case polycalc_api::read_rect: return 'Q';
        case polycalc_api::read_arc_polygon: return 'A';
        case polycalc_api::read_arc: return 'C';
        case polycalc_api::read_arc_polyline: return 'Y';
        default: return '?';
        }
    };
    std::string out;
    for (size_t i = 0; i < objects.size();) {
        size_t j = i;
        while (j < objects.size() && objects[j].kind == objects[i].kind) ++j;
        const char c = letter(objects[i].kind);
        if (j - i >= 4)
            out += std::string(1, c) + '+';
        else
            out += std::string(j - i, c);
        i = j;
    }
    return out;
}

}  // namespace dova::boardcore::test
