#pragma once

#include <memory>
#include <string>

#include "model/gbr_item.h"
#include "model/text_strokes.h"

namespace dova::boardcore {

// A text item: lines of characters at an insertion point with a height,
// character width, spacing and angle. Always dark, never with an aperture.
// It is drawn as the host outliner's strokes, or by boardpaint's stroke
// font when the host has none.
//
// A text without characters, or with a size, position or angle that is not
// a finite number, has an empty box, hits nothing and draws nothing.
class gbr_item_text final : public gbr_item {
public:
    // Copies the record's values and its text up to the terminator (a null
    // text is an empty one). Bounds stay empty until update_bounds.
    explicit gbr_item_text(const text_record& r);
    // The same with the characters given apart, kept whole (they may hold
    // line breaks and NULs).
    gbr_item_text(const text_record& r, std::string characters);

    // The item's own record; its text pointer points into this item.
    text_record record() const;
    // Finite sizes, position and angle, and at least one character.
    bool drawable() const;

    // The box of the text's metrics, turned, at the insertion point. Also
    // sets tag and mark to 0.
    void update_bounds() override;
    int32_t kind() const override { return item_kind_text; }
    geo_rect get_bounds() const override { return bounds; }
    void draw_text_part(draw_handle o, uint32_t colour, uint32_t label_colour) override;
    void draw(draw_handle o, uint32_t colour, uint32_t label_colour) override;
    bool contains_point(geo_point p) const override;
    std::shared_ptr<gbr_item> clone_in(item_batch& maker) const override;
    void move(geo_point offset) override;
    bool touches_rect(geo_point corner1, geo_point corner2) const override;
    double sort_key() const override;
    // Turns the insertion point about the origin and adds the angle; the
    // box is left to the caller.
    void rotate(double angle) override;
    bool nearest_point(geo_point p, geo_point& out, double& distance) const override;
    bool nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const override;
    bool nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const override;
    geo_point ref_point() const override;
    // The project record "text" (81 bytes and the characters;
    // model/item_records.cpp).
    bool write(record_writer& out) const override;
    using gbr_item::write;

    double height = 0.0;
    double char_width = 0.0;
    double spacing = 0.0;   // gap between characters
    double spacing2 = 0.0;  // kept, copied and saved
    geo_point pos{};        // insertion point
    int32_t int_value = 0;  // kept, copied and saved
    double angle = 0.0;
    std::string text;  // code page 936; line feeds and carriage returns separate lines
    int32_t style = 0;  // nonzero: strokes centred on the insertion point

private:
    // The outliner's strokes, relative to the insertion point and unturned,
    // made at the first draw with an outliner. The text never changes in
    // place (a changed text is a new item), so they are never dropped.
    struct stroke_cache {
        stroke_list strokes;
        geo_rect box = geo_rect_empty;
    };
    void draw_strokes(draw_handle o);

    std::unique_ptr<stroke_cache> strokes_;
};

}  // namespace dova::boardcore
