#pragma once

// Small boards built in code for the net tests: copper and drill layers on
// the document's shared aperture table, packages with one pad per pin, and
// lookups of the items the extraction rebuilt. Lengths given in mm.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/work/pcb_work.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"

namespace dova::test {

inline double mm(double v) { return v / 25.4; }
inline ::geo_point mm_point(double x, double y) { return {mm(x), mm(y)}; }

// Aperture numbers of the board's table.
inline constexpr int32_t pad_aperture = 10;    // round pad, 1.5 mm
inline constexpr int32_t track_aperture = 11;  // round pen, 0.3 mm
inline constexpr int32_t hole_aperture = 12;   // drill, 0.8 mm

class net_board {
public:
    net_board() : w(boardcore::pcb_work::init_detached()) {
        add_round(pad_aperture, 1.5);
        add_round(track_aperture, 0.3);
        add_round(hole_aperture, 0.8);
    }

    // A new last layer of the kind on the shared table, visible.
    boardcore::gbr_layer& layer(uint32_t kind, const char* name = "L") {
        auto l = std::make_shared<boardcore::gbr_layer>(name, &w->shared_dcode_table);
        l->kind = kind;
        l->visible = 1;
        l->first_sublayer();
        w->layers.push_back(l);
        return *l;
    }
    static void pad(boardcore::gbr_layer& l, double x, double y, int32_t aperture = pad_aperture) {
        l.first_sublayer().add_flash(aperture, boardcore::polarity_dark, mm(x), mm(y), 0);
    }
    static void track(boardcore::gbr_layer& l, double x1, double y1, double x2, double y2) {
        l.first_sublayer().add_line(track_aperture, boardcore::polarity_dark, mm_point(x1, y1), mm_point(x2, y2));
    }
    // A package of round pads at the given package points [mm], pins
    // numbered from 1.
    boardcore::pcb_package& package(const char* name, std::vector<::geo_point> pins_mm) {
        boardcore::pcb_package& p = w->packages.add_package(name);
        int32_t number = 1;
        for (const ::geo_point& at : pins_mm) {
            const std::string pin_name = "P" + std::to_string(number);
            p.pin_sublayer(number++, pin_name.c_str())
                .add_flash(pad_aperture, boardcore::polarity_dark, mm(at.x), mm(at.y), 0);
        }
        return p;
    }
    boardcore::pcb_part& part(const char* name, double x, double y, double angle, boardcore::pcb_package& p,
                              int32_t side, int32_t mirror = 0) {
        w->parts.emplace_back(name, mm(x), mm(y), angle, &p, mirror, side, "", "", angle);
        return w->parts.back();
    }

    // The tag of the first item of the layer whose shape holds the point
    // [mm]; -1 when none does.
    static int32_t tag_at(const boardcore::gbr_layer& l, double x, double y) {
        for (const auto& sub : l.sublayers)
            for (const boardcore::item_ptr& item : sub->items)
                if (item->contains_point(mm_point(x, y))) return item->tag;
        return -1;
    }

    std::unique_ptr<boardcore::pcb_work> w;

private:
    void add_round(int32_t number, double diameter_mm) {
        w->shared_dcode_table.start(number, "C");
        EXPECT_TRUE(w->shared_dcode_table.add_circle(1, 0, 0, mm(diameter_mm)));
        w->shared_dcode_table.commit();
    }
};

}  // namespace dova::test
