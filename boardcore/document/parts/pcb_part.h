#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

class pcb_package;
struct pcb_pin;

// How parts are drawn; one for the process, set by the host. Colours are
// 0x00BBGGRR.
struct part_view_settings {
    // 0: draw pins at all; 1: pin 1 in its own colour; 2: kept, no effect
    // here; 3: the part name inside the body; 4: pin numbers; 5: no effect.
    std::array<int32_t, 6> switches{1, 0, 1, 1, 0, 0};
    // 0 pins, 1 pin 1, 2 body outline, 3 part name, 4 pin numbers.
    std::array<uint32_t, 5> colours{0xFF0000, 0x00FF00, 0x0000FF, 0x0FF000, 0x000FFF};
};
extern part_view_settings part_view;

// A package point of a part at (at), turned by angle [deg] and mirrored in
// x (before turning) when mirror is set. Angles of 1e-5 degrees or less are
// not applied, as for shapes.
geo_point place_package_point(geo_point p, bool mirror, double angle, geo_point at);
// The size of a pin number text in a placed pin box: 0.8 of the smaller
// side, and 0.88 of that for a box of sides within 1.2 of each other.
double pin_number_size(const geo_rect& placed_box);

// A package placed on the board: name, position [in], angle [deg], side and
// mirror flag. The package belongs to the document's package table (null
// allowed: such a part draws nothing); the document clears its parts before
// its packages.
class pcb_part {
public:
    // The value is set equal to the angle.
    pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t side);
    // An empty text 1 takes the name.
    pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t side,
             const char* text1, const char* text2, double value);
    pcb_part(const char* name, double x, double y, double angle, pcb_package* package, int32_t mirror,
             int32_t side, const char* text1, const char* text2, double value);

    // This part becomes a copy of source, field for field: texts, lists and
    // the name strokes are copied, the package is shared (it belongs to the
    // document's package table). Returns this part.
    pcb_part& assign(const pcb_part& source);

    geo_point place(geo_point p) const { return place_package_point(p, mirror == 1, angle, {x, y}); }
    // The shapes of every pin's pads in package order, placed at the part.
    void get_outline(Tbase_shapeEx& out) const;

    // Pins in colour, drills, name, pin numbers and body outline, as the
    // view settings say.
    void draw(boardpaint_api::draw_handle o, uint32_t colour);
    // The same with pins in view colour 0 (pin 1 in view colour 1 when
    // switched on).
    void draw_in_view_colours(boardpaint_api::draw_handle o);
    // The selected pads of every pin in white.
    void draw_highlighted(boardpaint_api::draw_handle o);
    // One pin in the selection colour with its drill and number; nothing for
    // an index outside the pins.
    void draw_pin(boardpaint_api::draw_handle o, int32_t index);
    // The name scaled into the body box.
    void draw_name(boardpaint_api::draw_handle o);

    std::string name;  // code page 936
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    int32_t mirror = 0;  // 1: package geometry mirrored in x
    int32_t side = 0;    // the reader's side code; 1 mirrors the name strokes
    pcb_package* package = nullptr;  // not owned
    std::vector<int32_t> pin_nets;   // pairs (pin number, net number)
    std::string text1;
    std::string text2;
    double value = 0.0;      // display angle [deg], as the user sees the rotation
    int32_t mount_kind = 0;  // stored: 0 surface, 1 through-hole, 2 mixed
    int32_t extra_int = 0;   // group: the part-making step that made it, 0 otherwise
    int32_t extra_int2 = -1;  // placement key
    int32_t marked = 0;       // the host's mark, copied back from the part list; not saved
    int32_t package_number = 0;  // 1-based, while a project file is read

private:
    void draw_pins(boardpaint_api::draw_handle o, uint32_t colour, bool pin1_own_colour);
    void draw_pads(boardpaint_api::draw_handle o, const pcb_pin& pin, uint32_t colour);
    void draw_hole(boardpaint_api::draw_handle o, const pcb_pin& pin);
    geo_rect placed_box(const geo_rect& package_box) const;

    // The name strokes as zero-width polylines in part coordinates,
    // unturned; built at the first draw that has strokes to keep.
    Tbase_shapeEx outline_;
};

}  // namespace dova::boardcore
