#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geometry/polygon_operations.h"
#include "geometry/shape_list.h"

namespace dova::boardcore::test {

// A stand-in of the kernel's polygon operations for tests of the kernel's
// own logic: what each operation received is recorded, and what it gives
// back is scripted.
//
// offset_outer: a point contour's axis box grown by distance/2 per side
// (nothing once a side reaches zero; nothing for paths), then every
// contour of offset_extra; nullopt while offsets_fail is set.
// unite: the list becomes union_result; resolve_polarity: the list keeps
// its dark shapes (tags >= 0) with their tags. Both refuse while lists_fail
// is set. common_area: common (0 when unset).
class fake_polygon_operations final : public polygon_operations {
public:
    std::vector<contour> offset_extra;
    bool offsets_fail = false;
    bool lists_fail = false;
    std::vector<std::pair<contour, int32_t>> union_result;
    std::function<double(std::span<const geo_point>, std::span<const geo_point>)> common;

    mutable std::vector<double> offset_distances;
    mutable std::vector<contour> offset_inputs;
    mutable std::vector<int32_t> resolved_tags;  // tags of the last list resolved
    mutable std::vector<std::vector<geo_point>> common_inputs;  // a and b of every call, in turn

    std::optional<std::vector<contour>> offset_outer(const contour& working, double distance) const override {
        offset_distances.push_back(distance);
        offset_inputs.push_back(working);
        if (offsets_fail) return std::nullopt;
        std::vector<contour> out;
        if (working.uses_points()) {
            geo_rect box{working.points[0].x, working.points[0].y, working.points[0].x, working.points[0].y};
            for (const geo_point& p : working.points) {
                box.x1 = std::min(box.x1, p.x), box.y1 = std::min(box.y1, p.y);
                box.x2 = std::max(box.x2, p.x), box.y2 = std::max(box.y2, p.y);
            }
            const double h = distance / 2.0;
            if (box.x2 - box.x1 + distance > 0.0 && box.y2 - box.y1 + distance > 0.0)
                out.push_back({{{box.x1 - h, box.y1 - h}, {box.x2 + h, box.y1 - h}, {box.x2 + h, box.y2 + h},
                                {box.x1 - h, box.y2 + h}},
                               {}});
        }
        out.insert(out.end(), offset_extra.begin(), offset_extra.end());
        return out;
    }

    bool unite(Tbase_shapeEx& list) const override {
        if (lists_fail) return false;
        list.clear();
        for (const auto& [c, tag] : union_result) {
            list.set_current_tag(tag);
            if (!c.points.empty())
                list.add_polygon(c.points.data(), static_cast<int32_t>(c.points.size()));
            else
                list.add_arc_polygon(c.arcs.data(), static_cast<int32_t>(c.arcs.size()));
        }
        return true;
    }

    bool resolve_polarity(Tbase_shapeEx& list) const override {
        if (lists_fail) return false;
        resolved_tags = list.tags();
        Tbase_shapeEx dark;
        for (int32_t i = 0; i < list.size(); ++i) {
            if (list.tags()[i] < 0) continue;
            dark.set_current_tag(list.tags()[i]);
            dark.add_shape(list.at(i).clone());
        }
        list = std::move(dark);
        return true;
    }

    double common_area(std::span<const geo_point> a, std::span<const geo_point> b) const override {
        common_inputs.emplace_back(a.begin(), a.end());
        common_inputs.emplace_back(b.begin(), b.end());
        return common ? common(a, b) : 0.0;
    }
};

// Installs a fake for the life of the object; whatever was installed before
// comes back afterwards.
class installed_fake {
public:
    installed_fake() : previous_(installed_polygon_operations()) { install_polygon_operations(&ops); }
    ~installed_fake() { install_polygon_operations(previous_); }
    installed_fake(const installed_fake&) = delete;
    installed_fake& operator=(const installed_fake&) = delete;

    fake_polygon_operations ops;

private:
    const polygon_operations* previous_;
};

}  // namespace dova::boardcore::test
