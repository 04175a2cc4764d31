#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/draw_records.h"
#include "common/geo_types.h"
#include "model/item_list_allocator.h"

namespace dova::boardcore {

class gbr_dcode;
class item_batch;
class record_writer;
class shape_value;

// Item kinds (gbr_item::kind).
inline constexpr int32_t item_kind_flash = 0;
inline constexpr int32_t item_kind_trace = 1;
inline constexpr int32_t item_kind_text = 2;

// Polarity of an item: dark adds material, clear removes it.
inline constexpr uint8_t polarity_clear = 0;
inline constexpr uint8_t polarity_dark = 1;

// The reference point of items that have none; never a board position.
inline constexpr geo_point no_ref_point{-11111.0, -11111.0};

// The colour word that takes an item off the displayed image.
inline constexpr uint32_t erase_colour = 0;

// A graphic item of a sub-layer: a flash, a trace or a text. Sub-layers,
// layers and the document draw, hit-test, select, move and save items only
// through this interface.
//
// Ownership: every list that owns items (a sub-layer's item list, the lists
// operations hand back, the edit history's changes) holds item_ptr, so an
// item lives as long as its last owner, whichever that is. Selection,
// highlight and lookup lists hold plain pointers and must drop an item when
// it leaves its owning list.
//
// Lengths are inches, angles degrees counter-clockwise, colours boardpaint
// colour words 0x00BBGGRR. Items are used from the thread that drives the
// document; drawing fills unguarded caches.
// What gbr_item::collect_draw_shapes_apart added to its list.
enum class draw_records_taken : uint8_t {
    all,  // every record
    // As many records as collect_draw_shapes adds, with null shapes: the
    // shapes come from the rotated-outline cache of the item's aperture,
    // which its other flashes share; collect_draw_shapes gives them later.
    aperture_cache,
    // Nothing: only collect_draw_shapes, on the thread that drives the
    // document, may collect this item (a flash's label calls the host's
    // outliner).
    none,
};

class gbr_item {
public:
    using draw_handle = boardpaint_api::draw_handle;

    gbr_item(int32_t kind, uint8_t polarity, gbr_dcode* dcode, int32_t dcode_number)
        : polarity(polarity), kind_code(static_cast<uint8_t>(kind)), dcode_number(dcode_number), dcode(dcode) {}
    virtual ~gbr_item() = default;
    gbr_item(const gbr_item&) = delete;
    gbr_item& operator=(const gbr_item&) = delete;

    // Recomputes `bounds` from the item and tells kept draw records that
    // this item's are out of date (note_item_drawing_change); must follow
    // any change of geometry, polarity or aperture other than move and
    // rotate.
    virtual void update_bounds() = 0;
    virtual int32_t kind() const = 0;
    virtual geo_rect get_bounds() const = 0;
    // Appends records for a batched draw; they point into the item or its
    // aperture and stay valid while both are unchanged.
    virtual void collect_draw_shapes(std::vector<ints_item>&) {}
    // The same records for a collection on several threads at once, each
    // thread with items of its own: writes nothing outside the item and out.
    // An item whose records come from state shared with other items says so
    // (see draw_records_taken). An item type whose collect_draw_shapes
    // touches shared state must override this.
    virtual draw_records_taken collect_draw_shapes_apart(std::vector<ints_item>& out) {
        collect_draw_shapes(out);
        return draw_records_taken::all;
    }
    // Only text items draw here; batched drawing calls it for them alone.
    virtual void draw_text_part(draw_handle, uint32_t /*colour*/, uint32_t /*label_colour*/) {}
    virtual void draw(draw_handle o, uint32_t colour, uint32_t label_colour) = 0;
    // A copy rotated about the origin by angle, then moved by offset (previews).
    virtual void draw_moved(draw_handle, uint32_t /*colour*/, uint32_t /*label_colour*/, double /*angle*/,
                            geo_point /*offset*/) {}
    virtual void draw_flash_part(draw_handle, uint32_t /*colour*/, uint32_t /*label_colour*/) {}
    virtual bool contains_point(geo_point p) const = 0;
    // A new item equal to this one with tag and marks 0 and bounds recomputed.
    std::shared_ptr<gbr_item> clone() const;
    // The same, made by the maker of a bulk operation (model/item_batch.h).
    virtual std::shared_ptr<gbr_item> clone_in(item_batch& maker) const = 0;
    // The same for a copy whose bounds the caller sets and that is drawn
    // again before it is used (an exact copy put in the item's place): items
    // whose bounds take work to compute may leave them unset.
    virtual std::shared_ptr<gbr_item> clone_unbounded_in(item_batch& maker) const { return clone_in(maker); }
    virtual void draw_marker(draw_handle, double, double) {}
    virtual void draw_outline_polygon(draw_handle, uint32_t /*colour*/) {}
    virtual void move(geo_point offset) = 0;
    // The rectangle is given by two opposite corners in any order.
    virtual bool touches_rect(geo_point corner1, geo_point corner2) const = 0;
    // Puts like items together when sorted.
    virtual double sort_key() const = 0;
    // Whether this item is other moved; the offset is this minus other.
    virtual bool offset_to(const gbr_item&, geo_point&) const { return false; }
    // Whether this item equals other moved by offset.
    virtual bool equals(const gbr_item&, geo_point) const { return false; }
    virtual void rotate(double angle) = 0;
    // The point candidates: each answers through out and the running
    // distance, replacing them only when nearer.
    virtual bool nearest_point(geo_point p, geo_point& out, double& distance) const = 0;
    virtual bool nearest_snap_point(geo_point p, geo_point& out, double& best, double radius) const = 0;
    virtual bool nearest_snap_point2(geo_point p, geo_point& out, double& best, double radius) const = 0;
    virtual void draw_label(draw_handle, double, uint32_t /*colour*/) {}
    // Appends the item's six-point information record.
    virtual void append_outline(std::vector<geo_point>&, double) const {}
    // no_ref_point when the item has none.
    virtual geo_point ref_point() const = 0;
    virtual bool crosses_segment(geo_point, geo_point) const { return false; }
    virtual double area() const { return 0.0; }
    virtual double length() const { return 0.0; }
    // Writes the item's project-file record; false when the writer failed
    // (the item is unchanged either way).
    virtual bool write(record_writer& out) const = 0;
    // The same record written whole to the stream, or nothing when it
    // cannot be made (model/item_records.cpp).
    bool write(std::ostream& out) const;

    // The item's geometry as polygon-operation input: the shape a trace
    // holds (null for items that have none). Used by items_to_shapes.
    virtual const shape_value* own_shape() const { return nullptr; }

    // Ordered for size: boards hold millions of items.
    uint8_t polarity = polarity_dark;
    uint8_t selected_mark = 0;
    // kind() where a walk over many items reads it beside the polarity,
    // without a call (the byte sits in what was padding).
    const uint8_t kind_code;
    int32_t dcode_number = 0;    // 0 without aperture, -2 for placement flashes
    gbr_dcode* dcode = nullptr;  // the aperture in the layer's table; not owned
    geo_rect bounds = geo_rect_empty;
    int32_t tag = 0;  // the adders' current_item_tag; -3 marks special flashes
    int32_t mark = 0;  // scratch mark of one selection or edit operation
    int32_t contour_index = -1;
};

using item_ptr = std::shared_ptr<gbr_item>;
// Owned items in order; long lists on large pages (model/item_list_allocator.h).
using item_list = std::vector<item_ptr, item_list_allocator<item_ptr>>;

// Widens box a to take in box b (the empty box takes in nothing).
inline void unite_box(geo_rect& a, const geo_rect& b) {
    a.x1 = std::min(a.x1, b.x1);
    a.y1 = std::min(a.y1, b.y1);
    a.x2 = std::max(a.x2, b.x2);
    a.y2 = std::max(a.y2, b.y2);
}

// The colour an item of this polarity is drawn in: clear items drawn filled
// take themselves off the image (erase_colour); other modes show them in the
// given colour.
uint32_t item_draw_colour(uint8_t polarity, int32_t draw_mode, uint32_t colour);

}  // namespace dova::boardcore
