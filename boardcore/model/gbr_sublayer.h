#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/draw_records.h"
#include "common/geo_types.h"
#include "common/host_primitive.h"
#include "model/drawing_generation.h"
#include "model/gbr_item.h"
#include "model/record_stream.h"

namespace dova::boardcore {

class gbr_dcode_table;
class gbr_item_flash;
struct outline_edit_state;

// The colour selected items are drawn in, over whatever their layer's colour is.
inline constexpr uint32_t selection_colour = 0xFFFFFFFF;

// The box QR code symbols fill (x1, y1, x2, y2) [in]; one for the process,
// set by the drawing tool before it adds a code.
struct qr_box {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 1.0;
    double y2 = 1.0;
};
extern qr_box qr_code_box;

// Drawn-shape kind of a QR code: the points argument is the text.
inline constexpr int32_t drawn_kind_qr_code = 2002;
// Aperture number of placement flashes ("spi_xy_shape").
inline constexpr int32_t placement_aperture_number = -2;

// Batched drawing (each sub-layer keeps its own records between draws): the
// switch that image writers turn off to paint item by item.
extern std::atomic<bool> batched_draw_enabled;
// Sub-layers of more items than this draw in polarity runs.
inline constexpr size_t batched_draw_min_items = 11;

// Draws the items as a sub-layer's batched draw does: one boardpaint call per
// run of one polarity, a clear run taking itself off the image in the
// filled mode unless drawn in the selection colour, texts adding their
// text part. A whole board at once is drawn this way in the time of one
// draw; a few items, or the inspection mode's labels, item by item.
void draw_items_batched(boardpaint_api::draw_handle o, std::span<gbr_item* const> items, uint32_t colour,
                        uint32_t colour2);
// Whether draw_items_batched draws this many items from records now (not
// item by item).
bool draws_batched(boardpaint_api::draw_handle o, size_t count);
// The colour a batched polarity run is drawn in: a clear run drawn filled
// takes itself off the image, except in a selection-colour draw.
uint32_t batched_run_colour(uint8_t polarity, uint32_t colour, int32_t mode);

// Clicks at one spot cycle through the items stacked there. The document
// runs a pass in direction 1 over its layers and sub-layers (items visited
// after the last picked one are eligible), and when nothing was picked a
// second pass in direction -1 (items up to and including it); it then keeps
// the picked ordinal as last_picked for the next click. One for the process.
struct pick_cycle_state {
    int32_t visit_counter = 0;   // items looked at in this pass
    int32_t picked_ordinal = -1;  // the counter of the item picked in this pass
    int32_t direction = 0;        // 1, -1, or 0: every item eligible
    int32_t last_picked = 0;      // survives between clicks

    void begin_pass(int32_t pass_direction) {
        visit_counter = 0;
        picked_ordinal = -1;
        direction = pass_direction;
    }
};
extern pick_cycle_state pick_cycle;

// Selection codes of pick_at_point.
inline constexpr int32_t pick_code_return_tag = -5;
inline constexpr int32_t pick_code_by_aperture = -1002;
inline constexpr int32_t pick_code_no_pick = -1005;

// The filter word of rectangle and aperture selection.
inline constexpr uint32_t select_number_mask = 0xFFFF;       // an aperture number: select by it
inline constexpr uint32_t select_flashes_bit = 1u << 16;     // flashes take part
inline constexpr uint32_t select_traces_bit = 1u << 17;      // traces and texts take part
inline constexpr uint32_t select_wanted_bit = 1u << 18;      // select the items that pass the test
inline constexpr uint32_t select_touching_bit = 1u << 19;    // touches test, else box inside
inline constexpr uint32_t select_remove_bit = 1u << 31;      // take matches out of the selection
inline constexpr uint32_t select_invert = 0xFFFFFFFF;        // invert the selection

// Orders of sort_selected.
inline constexpr int32_t sort_angle_ascending = 101;
inline constexpr int32_t sort_angle_descending = 102;
inline constexpr int32_t sort_rows = 103;
// The row step of sort_rows (0.2 mm).
inline constexpr double sort_rows_tolerance = 0.007874015748031498;

// A sub-layer's cached box. Whatever changes the item list resets it
// (bounds = geo_rect_empty, as every adder and removal does), and that
// assignment also notes the list change for the sub-layer's kept draw
// records (the box's address is the sub-layer's key in the drawing
// journal), so the next draw is made from the items as they are. Code that
// only appends says so (reset_after_append): the records are then mended
// with the new items. The box's own recomputation changes no item and
// stores it quietly.
struct sublayer_box : geo_rect {
    sublayer_box& operator=(const geo_rect& r) {
        note_drawing_subject(key() | drawing_tag_list);
        geo_rect::operator=(r);
        return *this;
    }
    sublayer_box& operator=(const sublayer_box& r) { return *this = static_cast<const geo_rect&>(r); }
    void store_computed(const geo_rect& r) {
        geo_rect::operator=(r);
        computed_at = drawing_generation.load(std::memory_order_relaxed);
    }
    // Whether no change of any item or list was noted since the box was
    // computed: every such change (gbr_item::update_bounds, list edits)
    // takes a new drawing generation, so a box kept across one is computed
    // again, whatever its width.
    bool current() const { return computed_at == drawing_generation.load(std::memory_order_relaxed); }
    uint64_t computed_at = ~uint64_t{0};
    // Items were pushed at the end of the list and nothing else changed it.
    void reset_after_append() {
        note_drawing_subject(key() | drawing_tag_appended);
        geo_rect::operator=(geo_rect_empty);
    }
    // The same items in another order or with another polarity: the box stays.
    void note_list_change() const { note_drawing_subject(key() | drawing_tag_list); }
    uintptr_t key() const { return reinterpret_cast<uintptr_t>(this); }
};

// A sub-layer: a layer's graphic items in drawing order (later items drawn
// over earlier ones), sharing the layer's aperture table, with the
// selection and highlight lists and a cached box.
//
// Items come from files (plug-in reads, the project reader), so every adder
// refuses a non-finite coordinate, size or angle and a point or record list
// shorter than its kind reads: it adds nothing and returns the count
// unchanged. Adders return the item count, append at the end, compute the
// item's bounds, give it current_item_tag unless stated, and reset the
// cached box so that get_bounds recomputes it.
class gbr_sublayer {
public:
    using draw_handle = boardpaint_api::draw_handle;

    gbr_sublayer(const char* name, gbr_dcode_table* table);
    gbr_sublayer(const gbr_sublayer&) = delete;
    gbr_sublayer& operator=(const gbr_sublayer&) = delete;

    int32_t count() const { return static_cast<int32_t>(items.size()); }

    // Binds every item whose number is in the table to that aperture and
    // recomputes its bounds; others are left as they are.
    int32_t resolve_apertures();

    int32_t add_flash(int32_t number, uint8_t polarity, double x, double y, double angle);
    int32_t add_flash_ex(int32_t number, uint8_t polarity, double x, double y, double angle, int32_t contour);
    // A dark flash at angle 0, drawn at once in colour (label colour 0).
    int32_t add_flash_drawn(draw_handle o, uint32_t colour, int32_t number, double x, double y);
    // A placement flash with its labels; its tag stays 0.
    int32_t add_xy_record(double x, double y, double angle, const char* label, const char* label2, int32_t value,
                          int32_t flags);
    // A track from p1 to p2 stroked with the aperture's pen.
    int32_t add_line(int32_t number, uint8_t polarity, geo_point p1, geo_point p2);
    // A dark round-pen track of the width without aperture, drawn at once.
    int32_t add_track_drawn(draw_handle o, uint32_t colour, double width, geo_point p1, geo_point p2);
    // A stroked arc of the centre-line diameter; start and end in order.
    int32_t add_arc(int32_t number, uint8_t polarity, geo_point centre, double diameter, double start, double end);
    // Two points make a line, more a polyline.
    int32_t add_polyline(int32_t number, uint8_t polarity, const geo_point* points, int32_t count);
    // A polyline described again with arcs where they fit (DXF polylines).
    int32_t add_polyline_arcs(int32_t number, uint8_t polarity, const geo_point* points, int32_t count,
                              bool closed);
    int32_t add_polygon(uint8_t polarity, const geo_point* points, int32_t count);
    int32_t add_arc_polygon(uint8_t polarity, const arc_vertex* vertices, int32_t count);
    int32_t add_text(const text_record& record);
    // A drawing tool's shape of the kind (points are geo_point, arc_vertex
    // records for kinds 9 and 15, a zero-terminated text for the QR code);
    // each new item is also appended to new_items and drawn at once.
    int32_t add_drawn_shape(item_list& new_items, draw_handle o, uint32_t colour, const void* points,
                            int32_t count, int32_t kind, uint8_t polarity);

    // A reader's region: the items added between open and merge are its
    // pieces; merging replaces them by the dark and clear polygons of their
    // resolved polarity. The pieces are replaced only when the polygon
    // library computed the result; otherwise they stay as read. A merge
    // without an open region does nothing.
    void open_region();
    void merge_region_items();

    // The box of the items, recomputed when the cached one is narrower than
    // 0.1 in x or y (the empty box for no items).
    geo_rect get_bounds();
    // Paints the items, then the selected ones in -1, then the highlighted
    // ones in 0xEEEEEEEE.
    void draw(draw_handle o, uint32_t colour, uint32_t label_colour);
    // Every item in one colour, as draw_items_batched draws the list (when
    // draws_batched holds for it), through the kept records: a whole
    // sub-layer changed in place is taken off the picture and drawn again
    // without gathering its records twice.
    void draw_all_in(draw_handle o, uint32_t colour) { draw_batched(o, colour, colour); }
    void move(geo_point offset);
    // Empties the item, selection and highlight lists; for code that has
    // handed the items to another owner.
    void forget_items();
    // Previews: every (selected) item turned by angle [deg] about the
    // origin, then moved by offset.
    void draw_moved(draw_handle o, uint32_t colour, uint32_t label_colour, double angle, geo_point offset);
    void draw_selected_moved(draw_handle o, double angle, geo_point offset);
    // In inspection mode, the selected items' labels in -1.
    void draw_selected_labels(draw_handle o);

    // Selection. Items drawn as selected take colour -1; a null draw handle
    // draws nothing. Operations that read the selection as a set mark the
    // selected items first (gbr_item::mark) or de-duplicate it.

    // One click: with toggle, deselects the first selected item under the
    // point (drawn in colour) and returns 1; code -1005 only de-duplicates;
    // code -1002 selects every item sharing an aperture number with the
    // selection; otherwise picks the next unselected item under the point
    // as pick_cycle allows (code -5 becomes its group tag) and returns 1
    // when this pass has picked one.
    int32_t pick_at_point(draw_handle o, geo_point p, int32_t& code, uint32_t colour, uint32_t label_colour,
                          bool toggle);
    // Selects every unselected item under the point; returns how many.
    int32_t select_at_point(geo_point p);
    // Selects (or with select_remove_bit deselects) by the filter word,
    // keeping the caller's flash and trace counts. Word select_invert
    // inverts the selection.
    void select_by_filter(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes, int32_t& traces,
                          uint32_t colour, uint32_t label_colour);
    // As select_by_filter drawing only aperture matches; returns the
    // selection size, or for select_invert the number newly selected.
    int32_t select_in_rect(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes, int32_t& traces);
    // Whether an item matches the (adding) filter word.
    bool has_item_like(const geo_rect& rect, uint32_t word) const;
    // The selection becomes every clear item / every item whose
    // selected_mark is set / every flash, in item order.
    int32_t select_clear_items();
    int32_t select_marked_items();
    void select_flashes();
    // False when the item is not in the item list.
    bool select_item(gbr_item* item);
    // Stores the selection in the items' selected_mark; returns its size.
    int32_t mark_selected();
    // Drops repeated entries, each kept at its last place; returns the size
    // before.
    int32_t dedupe_selection();
    // With exactly one item selected, selects the unselected item whose box
    // centre is nearest to its box centre: appended to out, the midpoint
    // and the distance (both members) written; 1 when found.
    int32_t nearest_to_selected(draw_handle o, geo_point& midpoint, double distance[2],
                                std::vector<gbr_item*>& out);
    // Reorders the selection: 101/102 by angle about the selection's centre
    // (ascending/descending), starting at the item nearest to point (mode 1)
    // or the lower left one; 103 in rows (mode: direction 0 to 3; options:
    // low half the axis, high half the one-way flag). A direction outside
    // 0 to 3 leaves the selection as it is.
    void sort_selected(int32_t code, int32_t mode, geo_point point, uint64_t options);

    // Growth of the selection; each ends with the selection rebuilt in
    // item order without repeats.

    // Adds the items sharing an aperture (number 10 or more) or a stroke
    // width (within 1e-6) with a selected item, and the traces whose shape
    // matches a selected trace's in any orientation.
    void select_similar();
    // The items whose group tag is a positive tag of a selected item.
    void select_same_group();
    // Adds the tracks and arcs chained end to end to the selected ones.
    void select_chained_traces(draw_handle o);
    // Adds the dark items connected to the selected dark items through
    // overlapping copper; without the polygon library nothing changes.
    void select_touching_items(draw_handle o);
    // Adds the flashes and traces of area below the limit [sq in].
    void select_small_items(double area_limit);

    // List edits. Items taken out go into the caller's owning list (for
    // remove_items they stay with the caller's list); only the conversions
    // below free the items they replace. Every item that leaves is dropped
    // from the selection and the highlight as well. A null draw handle draws
    // nothing; colour 0 takes an item off the image. Additions reset the
    // cached box, like the adders.

    // The selected items leave in item order into out; selection emptied.
    void extract_selected(draw_handle o, item_list& out);
    // The selected items leave into out in selection order (each once); the
    // new items take the place of the last selected one among the items
    // kept and become the selection.
    void replace_selected(draw_handle o, item_list& out, std::span<const item_ptr> new_items);
    // Selected traces of stroke width below 1e-6 leave into out in selection
    // order (each once); the selection is emptied.
    void extract_zero_width_selected(item_list& out);
    // The listed items leave the item list (drawn in colour 0 first).
    void remove_items(draw_handle o, std::span<const item_ptr> list);
    // Items of scratch mark 1 leave in item order into out, whose owner
    // keeps them alive.
    void drop_marked_items(item_list& out);
    // Appends; returns how many.
    int32_t add_items(std::span<const item_ptr> list);
    void add_items_selected(std::span<const item_ptr> list);
    // Empties the selection, then appends each item, drawn in the colours.
    void add_items_drawn(draw_handle o, std::span<const item_ptr> list, uint32_t colour, uint32_t label_colour);
    // Appends clones whose apertures are this sub-layer's table's (the same,
    // an equal one, or a copy added under the lowest free number from 10).
    // Without a table only items without aperture are cloned.
    void add_clones(std::span<gbr_item* const> list);

    // Collectors: plain pointers, appended to out.
    void collect_items(std::vector<gbr_item*>& out) const;
    // Selection order; returns the selection size.
    int32_t collect_selected(std::vector<gbr_item*>& out) const;
    void collect_selected_in_order(std::vector<gbr_item*>& out);
    void collect_unselected(std::vector<gbr_item*>& out);
    void collect_flashes(std::vector<gbr_item*>& out) const;
    // Both in item order; leaves scratch mark 1 on selected items, 0 on others.
    void split_by_selection(std::vector<gbr_item*>& selected_out, std::vector<gbr_item*>& others_out);

    // Flips the polarity of the selected items (repeats dropped first) and
    // moves them to the end in selection order; returns the selection size.
    int32_t invert_selected_polarity();
    // Stable: traces and texts first, then the flashes.
    void traces_before_flashes();
    // Array copies of the selection (each item once), appended to the items
    // and to out. Type 0: a grid of round(c) columns at pitch a by round(d)
    // rows at pitch b (at least 1 each), the selection's own cell left out.
    // Type 1: round(d) - 1 copies turned about (a, b) by c degrees each;
    // type 2: the same at 360 / round(d) degrees. Turned copies are traces
    // without aperture, clear where the item was. Other types do nothing.
    void array_copy_selected(int32_t type, double a, double b, double c, double d, item_list& out);
    // Flashes that are turned (beyond 1e-4 degrees) or mirrored become, in
    // place, one trace per outline shape of their aperture (mirrored across
    // the y axis first, then turned, then placed) with the flash's polarity;
    // a flash without aperture is removed. The selection is emptied.
    void explode_flashes();
    // The last n items become primitives of the flash's aperture after its
    // first `kept` ones, relative to the flash; the flash takes the label.
    // Nothing happens without a flash or aperture, for n < 1, or when the
    // items have no geometry.
    void set_display_shape(int32_t n, int32_t kept, const char* text, gbr_item_flash* flash);
    // n = -1 labels the last item when it is a flash. Otherwise the last n
    // items become one new aperture of this table (centred on their box)
    // and a dark flash of it at the box centre with the label; kind1 and
    // kind2 classify its first two shapes: 2 rectangle, 1 circle, 0 other
    // or missing. Nothing is taken without a table or geometry.
    void last_items_to_pad(int32_t n, const char* text, int32_t& kind1, int32_t& kind2);

    // Outline edit of a trace at a point (model/trace_point_edit.h): type 1,
    // 3, 5, 7 pick, 2, 4, 6, 8 commit; 1 when this sub-layer answered.
    int32_t modify_trace_at_point(draw_handle o, geo_point p, double tolerance, int32_t type,
                                  outline_edit_state& record, item_list& removed, item_list& added);

    // Reader host: a path of points and arcs of width 0 stroked with the
    // aperture's pen (model/sublayer_reader_adds.cpp).
    int32_t add_arc_polyline(int32_t number, uint8_t polarity, const arc_vertex* vertices, int32_t count);

    std::string name;
    item_list items;
    gbr_dcode_table* dcode_table = nullptr;  // the layer's; not owned, may be null
    int32_t region_start = -1;               // item index where the open region began
    sublayer_box bounds{};
    std::vector<gbr_item*> selected;     // a subset of items, not owning
    std::vector<gbr_item*> highlighted;  // not owning

    // Pad group recognition (model/pad_groups.h). Selects the next pad
    // group of this sub-layer's flashes: the first request after the
    // document cleared pad_group_queue().active finds the groups, later ones
    // take the next group whose members are all still here (scratch marks
    // cleared). False when no group is left.
    bool collect_pad_candidates();
    // Host exchange: the measuring tool's point in a pick rectangle (any
    // two corners; the border counts as inside), model/sublayer_measure_points.cpp.
    // Mode 0 frees the export buffers (record count 0, list null where
    // given) and answers true. Otherwise, with found 0 and shape class 0:
    // two or more flashes and traces inside the rectangle give the centre
    // of their box, found 1; exactly one gives the centre of its box, its
    // measuring shapes exported (export_primitives, mode 1) into the
    // record list, found 1 and, for one shape, the class 1 round or 2
    // rectangular; none inside gives a measuring point of the first item
    // touching the rectangle, found 0. False when nothing answered.
    bool measure_points_in_rect(const geo_rect& rect, geo_point& point, uint8_t& found, int32_t* record_count,
                                host_primitive** records, int32_t mode, int32_t& shape_class);

    // --- Sub-layer record "LAYS" of the project file (model/sublayer_records.cpp).
    // read_record fills an empty sub-layer on its layer's table: the name
    // replaces the default one, items are appended (an item of an unknown
    // kind tag is its 13-byte head alone). current_item_tag is 0 afterwards.
    // False at the first damaged item; the items read so far stay.
    bool write_record(record_writer& out) const;
    bool read_record(record_reader& in);
    // Null for an empty sub-layer.
    gbr_item* last_item() const { return items.empty() ? nullptr : items.back().get(); }
    // How often this sub-layer's batched draw records were made whole (not
    // mended); for tests and benchmarks.
    uint64_t draw_record_collections() const { return kept_records_.collections; }

private:
    gbr_dcode* aperture(int32_t number) const;
    // Appends the item with current_item_tag and bounds computed.
    int32_t append(item_ptr item);
    int32_t append_untagged(item_ptr item);
    void draw_batched(draw_handle o, uint32_t colour, uint32_t label_colour);
    // Scratch mark 1 on the selected items, 0 on the others.
    void mark_selection();
    // The selection becomes the items of nonzero mark, in item order.
    void select_marked_by_mark();
    int32_t filter_select(draw_handle o, const geo_rect& rect, uint32_t word, int32_t& flashes, int32_t& traces,
                          uint32_t colour, uint32_t label_colour, bool drawing);
    // Removes items [from, end) and drops them from selection and highlight.
    void remove_from(size_t from);

    // Batched drawing's records, kept between draws (sublayer_draw.cpp,
    // collected and mended in sublayer_draw_records.cpp).
    // They are used again while the draw mode, the label settings and
    // everything noted in the drawing journal since they were made
    // (model/drawing_generation.h) leave them as they are: changes of other
    // sub-layers' lists and of items not in this list. Otherwise they are
    // mended where they can be: a few changed items of this list whose
    // record counts stay get their records rewritten in place (a polarity
    // change splits the run around them); items gone from the list, found
    // by walking the list along the kept item addresses, have their records
    // cut out of their runs; items after the last kept one get theirs
    // collected after the others. Anything else (an aperture changed, the
    // draw settings, too many pieces, a journal that no longer holds every
    // note) makes them all again. The addresses are compared only: an item
    // that takes a gone one's place and address is new, and new items are
    // noted (their bounds are computed), so they are collected.
    // Large lists are collected in slices on several threads, each slice
    // into a chunk of its own; a polarity run that spans slices is drawn as
    // one piece per chunk, in item order.
    struct draw_run {
        uint32_t chunk = 0;  // index into chunks
        uint32_t count = 0;
        size_t first = 0;  // index into the chunk
        uint8_t polarity = polarity_dark;
    };
    struct kept_draw_records {
        std::vector<std::vector<ints_item>> chunks;
        std::vector<draw_run> runs;     // pieces of polarity runs that drew something, in drawing order
        std::vector<size_t> texts;     // the text items' indices, in item order
        // Where each item's records start in its chunk, and the first item
        // of each chunk: item i's records end where item i + 1's start, or
        // at the end of the chunk.
        std::vector<uint32_t> item_first;
        std::vector<size_t> chunk_first_item;
        std::vector<const gbr_item*> item_addresses;  // the items the records were made from
        int32_t append_chunk = -1;  // the chunk appended items go to, once made
        size_t made_runs = 0;       // runs.size() when collected whole
        uint64_t collections = 0;
        bool made = false;
        uint64_t generation = 0;
        const item_ptr* items_data = nullptr;
        size_t items_size = 0;
        int32_t draw_mode = 0;
        double label_size = 0.0;
        uintptr_t outliner = 0;
    };
    // Whether the kept records can be drawn as they are.
    bool kept_records_current() const;
    bool kept_settings_current() const;
    // Brings the kept records up to date through the journal; false when
    // they must be made again.
    bool mend_draw_records();
    bool mend_changed_item(size_t index, std::vector<ints_item>& scratch);
    bool mend_list(size_t& kept);
    bool cut_records(size_t chunk, size_t first, size_t end);
    void append_draw_records(size_t from);
    // Collects the records whole. Given a draw object whose painter draws
    // pieces as they are made, the slices of one colour are drawn meanwhile
    // in `colour`: the chunks so drawn are marked in the answer (empty when
    // none was).
    std::vector<uint8_t> make_draw_records(draw_handle o = nullptr, uint32_t colour = 0);
    kept_draw_records kept_records_;
};

// Append a value unless present (widths: within 1e-6).
void push_unique_int(std::vector<int32_t>& list, int32_t value);
void push_unique_pointer(std::vector<const void*>& list, const void* value);
void push_unique_width(std::vector<double>& list, double value);

// The entries of b that are also in a, in address order; both released.
std::vector<gbr_item*> intersect_item_lists(std::vector<gbr_item*>& a, std::vector<gbr_item*>& b);

// The box of the items' cached bounds (the empty box for none), the list's
// storage then released; the first returns the list's length.
int32_t items_bounds_release(item_list& items, geo_rect& out);
int32_t items_bounds_release(std::vector<gbr_item*>& items, geo_rect& out);
void items_bounds_free(item_list& items, geo_rect& out);
void items_bounds_free(std::vector<gbr_item*>& items, geo_rect& out);

}  // namespace dova::boardcore
