#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "model/gbr_dcode_list.h"
#include "model/gbr_item.h"

namespace dova::boardcore {

// An aperture table: the committed apertures and the one a reader is
// building primitive by primitive. No reader call leaves a half-built
// aperture in the list.
class gbr_dcode_table {
public:
    void destroy();
    void drop_pending();
    // Starts a pending aperture (the earlier unfinished one is dropped).
    void start(int32_t number, const char* name);
    bool has_pending() const { return pending_ != nullptr; }

    // Primitives of the pending aperture: refused (false, nothing changed)
    // when none is pending or a size is negative or not finite.
    bool add_circle(uint8_t exposure, double x, double y, double diameter);
    bool add_rect(uint8_t exposure, double x, double y, double width, double height);
    bool add_track(uint8_t exposure, double width, double x1, double y1, double x2, double y2);
    // A primitive the caller built (readers' polygons).
    bool add_primitive(D_CODE_itm primitive);
    // The number the pending aperture was entered under, or 0 when none
    // was pending.
    int32_t commit();

    gbr_dcode* find_or_make_round(double diameter);
    gbr_dcode* find_or_make_rect(double width, double height);
    gbr_dcode* find_or_make_oblong(double width, double height);

    // Mirrors items about a point (direction as for the mirror twins):
    // flashes take their aperture's twin from this table and its number,
    // and their positions and angles are mirrored; trace shapes are
    // mirrored; texts stay where they are. Every item's bounds are then
    // recomputed. Nothing is drawn.
    void mirror_items(geo_point centre, int32_t direction, std::span<const item_ptr> items);

    gbr_dcode_list& apertures() { return apertures_; }
    const gbr_dcode_list& apertures() const { return apertures_; }

    // Reader host: the aperture being built, null when none is.
    gbr_dcode* pending() const { return pending_.get(); }

private:
    gbr_dcode* make_standard(const char* name, shape_value shape);

    std::unique_ptr<gbr_dcode> pending_;
    dcode_primitive_list pending_primitives_;
    gbr_dcode_list apertures_;
};

class gbr_item_flash;

// The angle [deg] of a mirrored flash or text: negated when its magnitude
// exceeds 1 degree (nearly unturned flashes keep theirs), then brought into
// [-1, 361]. A non-finite angle comes back unchanged.
double mirrored_angle(double angle);
// A point mirrored about centre in the direction.
geo_point mirrored_point(geo_point p, geo_point centre, int32_t direction);
// Mirrors one flash about a point onto its aperture's twin in the list.
void mirror_flash(gbr_item_flash& flash, gbr_dcode_list& list, geo_point centre, int32_t direction);

}  // namespace dova::boardcore
