#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "common/host_primitive.h"
#include "common/layer_para_ex.h"
#include "common/polycalc_api.h"
#include "common/pad_change_request.h"
#include "geometry/shape_list.h"
#include "model/gbr_item.h"
#include "model/gbr_sublayer.h"
#include "model/record_stream.h"

struct char_hit;
struct xy_record;

namespace dova::boardcore {

class gbr_dcode_table;
struct flagged_flash;
struct edit_step;
struct glyph_entry;
enum class clearance_status : int32_t;
struct arrange_values;

// The colours a new layer picks from (0x00BBGGRR).
inline constexpr std::array<uint32_t, 16> layer_palette{
    0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x00C0C0, 0x0580FF,
    0x00007F, 0x007F00, 0x007F7F, 0x7F0000, 0x7F007F, 0x7F7F00, 0x800080, 0xC08000};

// The numbers behind the palette pick. The default is one process-wide
// uniform generator that is never seeded, so a run picks the same colours
// each time; tests pass their own.
using palette_source = std::function<uint32_t()>;
uint32_t next_palette_number();

// Layer names are stored whole up to this many bytes [bytes]; a longer one
// keeps its head and its tail (the file extension), cut between characters.
inline constexpr size_t layer_name_max = 124;
inline constexpr size_t layer_name_head = 118;
inline constexpr size_t layer_name_tail = 4;

// The name rule: text as stored in a layer name. Code page 936 text: a lead
// byte (0x81 to 0xFE) and its trail byte are never parted, so the head may
// keep one byte less and the tail one byte more or less.
std::string layer_name_cut(std::string_view text);
// Assigns text by the name rule; a null text leaves the target as it was.
void layer_name_assign(std::string& target, const char* text);

// Layer kinds the layer itself acts on.
inline constexpr uint32_t layer_kind_plain = 0;
inline constexpr uint32_t layer_kind_drill = 50;
inline constexpr uint32_t layer_kind_net_objects = 600;

// The drill span of a new layer, and the one set_params restores.
inline constexpr int32_t layer_span_first = 0;
inline constexpr int32_t layer_span_last = 255;

// One placement of the net-object work layer: its outline turned by angle
// [deg] about the origin, then moved by (x, y) [in]. The other fields
// belong to the net selection that fills the list.
struct placement_record {
    double angle = 0.0;
    double net_first = 0.0;
    double x = 0.0;
    double y = 0.0;
    double net_second = 0.0;
    double net_third = 0.0;
};
static_assert(sizeof(placement_record) == 48);

// One target of a copy to placements: the outline of the selection, taken
// relative to the first placement, turned by -angle [deg] about the origin
// and moved to (x, y) [in].
struct copy_placement {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

// One connected group of a layer's merged outline: the contours split off
// it (with their ids in that outline), and their union once merged
// (outer contours positive ids, holes negative; empty until merged).
struct outline_region {
    Tbase_shapeEx contours;
    Tbase_shapeEx union_outline;
};

// A drawing layer of the board document: the content of one file, or a
// work layer a command made. It owns its sub-layers (drawing order) and
// through them the items; its aperture table belongs to the document and
// is shared by all its sub-layers. The document owns layers through
// std::shared_ptr<gbr_layer>.
//
// Layers are used from the thread that drives the document. Colours are
// boardpaint colour words 0x00BBGGRR, lengths inches, angles degrees.
class gbr_layer : public std::enable_shared_from_this<gbr_layer> {
public:
    using draw_handle = boardpaint_api::draw_handle;

    // The name by the name rule (null: empty); one palette entry, chosen by
    // the next number of source, becomes both colours.
    gbr_layer(const char* name, gbr_dcode_table* table, const palette_source& source = next_palette_number);
    ~gbr_layer();
    gbr_layer(const gbr_layer&) = delete;
    gbr_layer& operator=(const gbr_layer&) = delete;

    // Deletes every sub-layer (and with them their items) and empties the
    // saved lists; name, kind, colours, flags, span and caches stay.
    void clear();
    // Hands the sub-layers over to the caller (who becomes their owner) and
    // empties the saved lists.
    std::vector<std::unique_ptr<gbr_sublayer>> forget_sublayers();
    // Appends a sub-layer sharing the aperture table; a null name gives the
    // layer name followed by "_+1".
    gbr_sublayer& add_sublayer(const char* name);
    // The first sub-layer, made when the layer has none.
    gbr_sublayer& first_sublayer();

    // Moves every item and recomputes each sub-layer's box.
    void move_by(geo_point offset);
    // The union of the items' cached bounds (the empty box for none); the
    // visible form gives the empty box for an invisible layer.
    geo_rect get_bounds() const;
    geo_rect get_visible_bounds() const;
    // Items over all sub-layers.
    int32_t item_count() const;

    // Drawing. draw paints the sub-layers in colour and colour2; when some
    // item is clear it paints them into boardpaint's temporary layer, so
    // that clear items take material off this layer only. In the main
    // application mode a net-object layer then draws its placements.
    void draw(draw_handle o);
    // Paints the layer's items off the image (undo and redo, before a change).
    void erase(draw_handle o);
    void draw_markers(draw_handle o);
    void draw_labels(draw_handle o);
    // The layer outline once per placement record.
    void draw_placements(draw_handle o);
    // Per placement record, traces made from the layer outline, one group
    // each; the caller places them.
    void materialise_placements(item_list& out);

    // Recomputes has_clear_items and returns it.
    int32_t update_has_clear_items();
    // Per trace stroked with an aperture that is not one plain pad shape:
    // a dark clone, and a dark flash of the aperture at each path point.
    void collect_undefined_aperture_items(item_list& out) const;

    // The host's parameter record. The name and label pointers of a record
    // filled here point into this layer's own buffers and stay valid until
    // the name or label changes or the layer is deleted.
    void get_params(layer_para_ex& out) const;
    // Applies the record: span reset to 0..255, editable untouched, a null
    // or own-buffer name or label keeps the current one; the layer's
    // reserved_int is written back into the record.
    void set_params(layer_para_ex& record);

    // Undo and redo. add_items appends to the first sub-layer (made when
    // missing, its selection emptied), drawing each item when o is given;
    // remove_items takes the listed items out of every sub-layer (drawn
    // off the image first when o is given) without deleting them.
    void add_items(draw_handle o, std::span<const item_ptr> items);
    void remove_items(draw_handle o, std::span<const item_ptr> items);

    // Plain outlines: the wanted items of all sub-layers in order, as
    // items_to_shapes makes them (ids item index + 1, negative for clear).
    void get_outline(Tbase_shapeEx& out);
    void get_selected_outline(Tbase_shapeEx& out);
    void get_unselected_outline(Tbase_shapeEx& out);
    void get_flash_outline(Tbase_shapeEx& out);
    // The items whose cached box is wider or taller than size [in].
    void get_large_items_outline(Tbase_shapeEx& out, double size);

    // Outline caches and regions (model/layer_merged_outline.cpp,
    // model/layer_regions.cpp, model/layer_regions.h). Outlines and unions
    // handed out are independent copies; get_regions lends pointers to the
    // layer's own records. The members that return bool give false when
    // polycalc is missing or one of its steps failed: the cache being built
    // is then left empty and the items are never touched.
    //   build_merged_outline: merged_outline = the items with clear ones cut
    //     away, ids 1..n; any regions are freed first.
    //   get_merged_outline: rebuilds, then appends copies with their ids.
    //   build_separated_regions: unless there are regions, splits the merged
    //     outline (built when empty) so that shapes which touch share one.
    //   get_regions: splits the merged outline (rebuilt when empty) into
    //     regions and appends their pointers; no union is made.
    //   build_regions: get_regions, then the unions of the regions.
    //   collect_region_outlines(_each, _split): renews the scratch outline,
    //     builds the regions and appends copies of their unions: all to out;
    //     one outline per region with shapes; single-contour unions to the
    //     first outline, the others to the second.
    //   forget_regions: hands the region records over to the caller.
    //   reset_outline_caches: empties merged outline and regions; renews the
    //     process-wide scratch outline and returns it.
    bool build_merged_outline();
    bool get_merged_outline(Tbase_shapeEx& out);
    bool build_separated_regions();
    bool get_regions(std::vector<outline_region*>& out);
    bool build_regions();
    bool collect_region_outlines(Tbase_shapeEx& out);
    bool collect_region_outlines_each(std::vector<Tbase_shapeEx>& out);
    bool collect_region_outlines_split(Tbase_shapeEx& single, Tbase_shapeEx& several);
    std::vector<std::unique_ptr<outline_region>> forget_regions();
    Tbase_shapeEx& reset_outline_caches();
    // After any edit of the items: the merged outline and the regions are
    // dropped and each sub-layer's box recomputed, whatever its width.
    void note_items_edited();

    // Item collectors. Each appends to out (never clearing it) over the
    // sub-layers in order; the items stay owned by their sub-layers. Those
    // that are not const use the items' scratch mark and leave it as said.
    //   collect_items, collect_flashes: all items / the flashes, list order.
    //   collect_stroked_traces: the selected traces of a stroke (a track,
    //     arc, polyline or arc polyline, zero width included), selection
    //     order, an entry listed twice appended twice.
    //   collect_selected_items: each selected item once, list order; marks
    //     1 on selected items, 0 on the others.
    //   collect_selected_once: the selection entries whose item it lists
    //     exactly once, selection order; marks the number of entries.
    //   collect_saved_selection: the highlighted lists as they stand.
    //   collect_unselected_items: the items of no selection, list order;
    //     marks 0 on selected items, 1 on the others.
    //   collect_selected_flashes: the flash entries of the selection,
    //     selection order, repeats kept.
    void collect_items(std::vector<gbr_item*>& out) const;
    void collect_flashes(std::vector<gbr_item*>& out) const;
    void collect_stroked_traces(std::vector<gbr_item*>& out) const;
    void collect_selected_items(std::vector<gbr_item*>& out);
    void collect_selected_once(std::vector<gbr_item*>& out);
    void collect_saved_selection(std::vector<gbr_item*>& out) const;
    void collect_unselected_items(std::vector<gbr_item*>& out);
    void collect_selected_flashes(std::vector<gbr_item*>& out) const;
    // The offsets (selection minus copy) at which the selection's outline
    // occurs again, translated, among the unselected items; appended.
    void find_selection_copies(std::vector<geo_point>& offsets);

    // Flash labels (model/flash_labels.h). With an item: empties each
    // sub-layer's selection in turn until one holds the item, selects it
    // there and gives its reference point: 1, else 0 (every selection
    // then empty). Without: lists the flashes whose label starts with the
    // display-flag attribute in flagged_flash_list, sets list to its first
    // entry (null for none) and returns their number.
    int32_t list_flagged_flashes(const flagged_flash*& list, gbr_item* item, geo_point& point);
    // Hands every flash's visible label to the host's text drawing
    // (gbr_item_flash::emit_label), sub-layers and items in order.
    void emit_flash_labels();
    // The text layer's name for its first sub-layer: a name renames it
    // (made when the layer has none) and is returned; without one the first
    // sub-layer's name, or null when there is none (nothing is made).
    const char* text_sublayer_name(const char* name);

    // --- Selection and editing of the layer, and transforms of its
    // selection (model/layer_selection.cpp, layer_edit_codes.cpp,
    // layer_copies.cpp, selection_transforms.cpp). Each runs over the
    // sub-layers in order; a null draw handle draws nothing.

    // Selection. The pick and the rectangle need an editable layer;
    // inversion, group and similar growth also a visible one (otherwise
    // nothing changes and the pick answers 0). select_at_point asks the
    // sub-layers in turn until one picks or toggles an item (then 1).
    int32_t select_at_point(draw_handle o, geo_point p, int32_t& code, bool toggle);
    void select_in_rect(draw_handle o, const geo_rect& rect, uint32_t filter, int32_t& flashes, int32_t& traces);
    void invert_selection();
    void select_same_group();
    void select_similar();
    void select_all();
    void clear_selection();
    // The selection into the items' selected_mark; a hidden or locked
    // layer has its selection emptied first, so every mark becomes 0.
    void refresh_selection_marks();
    // Each sub-layer's highlight becomes a copy of its selection.
    void save_selection();
    // Draws the selected items in the layer colours, then empties the
    // selection.
    void deselect_and_redraw(draw_handle o);
    // The selection becomes the listed items of each sub-layer, item
    // order; returns how many are selected.
    int32_t select_listed_items(const std::vector<gbr_item*>& list);
    // Per sub-layer, the first flash within 1e-5 in x and y of p whose
    // label equals label byte for byte is appended to the selection;
    // returns the number of sub-layers that found one.
    int32_t select_flash_at(geo_point p, std::string_view label);
    // The selected items leave into out (drawn off the image first).
    void remove_selected_items(draw_handle o, item_list& out);
    // The union of the selected items' cached boxes (the empty box for none).
    geo_rect get_selection_bounds() const;
    // Every selected item drawn, with its running number (1, 2, ...) over
    // it in the complement of the layer colour.
    void draw_selection_numbers(draw_handle o);

    // Edits. Those given an edit step record an op-1 change (the items
    // taken out, now kept alive by the step) and an op-2 change (the new
    // items) with this layer; with nothing selected they change and record
    // nothing. A layer not owned through a shared pointer records its
    // changes without a layer.
    // The selection goes to the target's first sub-layer (made with the
    // name "" when it has none), drawn there in its colours, or in colour 0
    // when it is hidden. Records nothing.
    void move_selected_to_layer(draw_handle o, gbr_layer& target);
    // The selection becomes zero-width traces along its outlines / filled
    // traces of the regions it covers, in the first sub-layer (not drawn).
    void convert_selected_to_outline_lines(draw_handle o, edit_step& step);
    void convert_selected_to_polygons(draw_handle o, edit_step& step);
    // The selected zero-width traces: each connected group enclosing areas
    // becomes one dark filled polygon per area, bounded by the centre
    // lines; a group enclosing nothing comes back as its lines. d [in] is
    // the band width the lines are grown by to find the groups; a d that
    // is not a positive finite number does nothing. Every selection is
    // emptied. Returns the number of new traces (0: nothing done).
    int32_t grow_merge_shrink_selected(edit_step& step, double d);
    // At most one trace, the first whose vertex lies within tolerance of
    // p, is replaced by the trace without that vertex; the old one goes to
    // removed, the new one to added (and to the layer).
    void rebuild_traces_at_point(draw_handle o, geo_point p, double tolerance, item_list& removed,
                                 item_list& added);

    // Copies whose apertures are this layer's table's (the same, an equal
    // one, or a copy added under the lowest free number from 10), appended
    // to the first sub-layer undrawn; add_flash_copies copies only flashes,
    // add_item_copies every item and hands the copies out too. Without a
    // table only items without aperture are copied.
    void add_flash_copies(std::span<gbr_item* const> list);
    void add_item_copies(std::span<gbr_item* const> list, item_list& copies);
    // The outline becomes an aperture (an equal one of the table, or a new
    // one), centred on its box centre c; a dark flash of it at c and one at
    // c - offset for each offset, appended to the first sub-layer and drawn.
    void add_pad_from_outline(Tbase_shapeEx outline, draw_handle o, std::span<const geo_point> offsets);
    // The nearest snap point of the items near p within r, in out (p when
    // none); returns its distance, r when none is nearer. The second form
    // asks the items' second snap search.
    double find_snap_point(geo_point p, double r, geo_point& out) const;
    double find_snap_point2(geo_point p, double r, geo_point& out) const;

    // Transforms of the selection. Those that refresh the marks first
    // (all but the copy to placements) leave a hidden or locked layer's
    // selection empty and do nothing there. The affected items (moved
    // ones, or the new copies) are appended to out in sub-layer and item
    // order; the result is their number (array copies: the sub-layer
    // count). Nothing is recorded here: callers make the history's change
    // from out. A non-finite offset, centre, angle, pitch or count changes
    // nothing and returns 0.
    // Moved items are drawn off the image, moved and drawn in the
    // selection colour.
    int32_t move_selected(draw_handle o, geo_point offset, item_list& out);
    // The selection is redrawn in the layer colours and deselected; its
    // copies (apertures re-homed as for add_item_copies) are appended to
    // the last sub-layer as the new selection, moved by offset and drawn
    // in white.
    int32_t copy_selected(draw_handle o, geo_point offset, item_list& out);
    // For every placement after the first, traces of the selection's
    // outline placed there, appended to the first sub-layer; nothing
    // without at least two placements. Not drawn.
    int32_t copy_selected_to_placements(std::span<const copy_placement> placements, item_list& out);
    // Mirrors about centre (direction as for the mirror twins): flashes
    // onto their apertures' twins, trace shapes, and texts' insertion
    // points and angles. Needs the layer's aperture table.
    int32_t mirror_selected(draw_handle o, geo_point centre, int32_t direction, item_list& out);
    // Turns the selection by angle [deg] about centre.
    int32_t rotate_selected(draw_handle o, geo_point centre, double angle, item_list& out);
    // The three above on items the caller already holds as this layer's
    // selection (marks refreshed, sub-layer and item order), with values it
    // has checked: a whole board's selection is not gathered twice. Not
    // drawn: the caller takes them off the picture before (with
    // draw_marked_items in the erase colour) and draws them after.
    void move_items(geo_point offset, std::span<const item_ptr> items);
    void mirror_items(geo_point centre, int32_t direction, std::span<const item_ptr> items);
    void rotate_items(geo_point centre, double angle, std::span<const item_ptr> items);
    // The items of selection mark 1 in one colour, as draw_items_batched
    // draws them in sub-layer and item order; sub-layers whose items are all
    // marked through their kept records.
    void draw_marked_items(draw_handle o, uint32_t colour);
    // gbr_sublayer::array_copy_selected on every sub-layer (undrawn).
    int32_t array_copy_selected(int32_t type, double p, double q, double c, double d, item_list& out);
    // --- end of selection and editing

    // Character finding and placement records (model/char_search.h,
    // model/char_finding.cpp, char_results.cpp, char_words.cpp,
    // xy_records.cpp).
    // Searches the merged outline (set by the caller; emptied) for the
    // glyphs of the library no larger than 1.3 size [in] and for the
    // distinct region shapes of at most size, then shows the results on
    // this layer. Pictures of the results go into the pictures folder
    // (made when missing). The results stay in char_search() until the
    // next search; null and count 0 when there are none.
    const char_hit* find_characters(double size, int32_t& count, std::vector<glyph_entry>& glyphs);
    const char_hit* find_characters(double size, int32_t& count, std::vector<glyph_entry>& glyphs,
                                    const std::filesystem::path& pictures);
    // The last search's results as text items on this layer (its content
    // replaced); named glyph hits rename their glyphs first.
    void show_glyph_library(std::vector<glyph_entry>& glyphs);
    // The selection's outline as a new glyph named text; false when the
    // selection gave no shape.
    bool add_selection_as_glyph(std::vector<glyph_entry>& glyphs, const char* text);
    // Glyph hits count a use; unnamed results whose name starts with a
    // letter or digit become glyphs (their names are then cleared).
    void learn_glyphs(std::vector<glyph_entry>& glyphs);
    // Texts near each other become one word text each; lone texts and
    // every other item go. Nothing changes with fewer than two texts or
    // when polycalc cannot group them.
    void group_characters_into_words();
    // Placement records of one side (bottom 0 or 1) become placement
    // flashes on this layer, whose content they replace (millimetres to
    // inches); with fit, data that does not sit well inside the target is
    // moved 2 mm inside its lower left corner. A record whose position or
    // angle is not finite is skipped. Returns the number of flashes made.
    int32_t load_xy_records(const xy_record* records, int32_t count, bool fit, const geo_rect& target,
                            int32_t side);
    // One record per flash, appended; texts point into the flashes.
    void export_xy_records(int32_t layer_number, std::vector<xy_record>& out) const;
    // Boxes and labels of the placement runs (the inspection view).
    void draw_flash_labels(draw_handle o) const;

    std::string name;          // code page 936, by the name rule
    int32_t reserved_int = 1;  // kept and saved; reported, never taken from the host
    std::string label;         // code page 936
    uint32_t kind = layer_kind_plain;
    uint32_t sub_kind = 0;
    gbr_dcode_table* dcode_table = nullptr;  // the document's; not owned
    std::vector<std::unique_ptr<gbr_sublayer>> sublayers;
    uint32_t colour = 0;
    uint32_t colour2 = 0;
    uint8_t visible = 1;
    int32_t extra_param = 0;
    int32_t span_first = layer_span_first;
    int32_t span_last = layer_span_last;
    int32_t editable = 1;
    Tbase_shapeEx aux_outline;
    Tbase_shapeEx merged_outline;
    std::vector<std::unique_ptr<outline_region>> regions;
    int32_t has_clear_items = 0;  // as of the last draw, erase or update
    std::vector<uint64_t> saved_words;
    std::vector<int32_t> saved_ints;  // parallel to saved_words
    item_list net_values;             // held for the net selection
    int32_t net_values_split = 0;
    std::vector<placement_record> placements;

    // Pads: separation, stepped areas and cuts (model/layer_pad_separation.cpp,
    // model/layer_stepped_areas.cpp, model/layer_pad_cuts.cpp). When the
    // polygon work fails the layer is left as it was.
    // Keeps the regions of the selection apart (output/clearance_report.h):
    // op 5106 adds a clear round-ended line of the width across every gap
    // narrower than the width, keeping every item; any other op replaces the
    // selection by dark traces of its regions cut apart along those gaps.
    // Afterwards every item is in the first sub-layer and nothing is
    // selected; the step gets an op-1 change of the replaced items (when
    // there are any) and an op-2 change of the new traces. The report pair
    // goes to report_folder (the user-files folder in the first form). A
    // width that is not positive and finite changes nothing (failed).
    clearance_status separate_pads(int32_t op, double width, edit_step& step);
    clearance_status separate_pads(int32_t op, double width, edit_step& step,
                                   const std::filesystem::path& report_folder);
    // Step areas around the selected pads, as new traces appended to out
    // (the layer is not changed): the selected pads grown by p2 [in] with
    // gaps below about 2 max(p1, p2) bridged, minus the other pads grown by
    // p3, smoothed. Nothing without a selection. False, out untouched, for
    // a value that is not finite or when a polygon step failed.
    bool build_stepped_areas(double p1, double p2, double p3, item_list& out);
    // The selected items leave into removed and are replaced by dark traces
    // without aperture appended to added and to the first sub-layer: their
    // connected areas cut along their centre lines into lengths of about
    // distance [in] with cuts gap [in] wide (holes of a piece are dropped),
    // or their strokes and outlines cut into dashes of dash_length with gaps
    // of gap (clear items disappear). Both return 0; nothing changes without
    // a selection, for a length that is not positive and finite, or when
    // the cut could not be made.
    int32_t cut_selected_pads(item_list& removed, item_list& added, double distance, double gap);
    int32_t cut_selected_paths(item_list& removed, item_list& added, double dash_length, double gap);
    // Pads from outlines and calc lists (model/layer_calc_items.cpp).
    // Items from a polycalc list, appended to the first sub-layer (made
    // with the default name when the layer has none); the list is only
    // read. Both return the number of items added.
    //   add_items_from_calc_contours: one dark trace without aperture per
    //     shape the list reads back as (calc_list_read_outline); tags are
    //     not looked at.
    //   add_items_from_calc_list: rounds and rectangles become flashes and
    //     lines two-point traces of round or rectangle apertures found or
    //     made in the layer's table (sizes within 1e-5 share one), polygons
    //     and arc polygons filled traces; arcs and arc polylines add
    //     nothing, nor does an object of no size or one needing an aperture
    //     without a table. Negative tags give clear items (skipped under
    //     calc_skip_clear_objects); with use_tags each object's tag becomes
    //     current_item_tag before its item is made, and stays at the last.
    int32_t add_items_from_calc_contours(polycalc_api::list list);
    int32_t add_items_from_calc_list(polycalc_api::list list, bool use_tags);
    // Polarity flattening and pad outlines to flashes
    // (model/layer_pad_flashes.cpp). The layer is rebuilt only once polycalc
    // has produced the whole result: false, with the layer as it was, when
    // polycalc is missing or one of its steps failed. A rebuilt layer holds
    // one new sub-layer of the default name; texts and sub-layer names go.
    //   flatten_polarity: when some clear item takes part in the outline,
    //     every item is replaced by the dark area left once the clear ones
    //     are cut away (as add_items_from_calc_list makes items); otherwise
    //     nothing changes. True then too.
    //   split_outline_into_pads: the outline of all items cut into its
    //     connected groups of shapes, one outline per pad in group order,
    //     appended; the layer is not changed.
    //   convert_pad_outlines_to_flashes: flattens, splits, finds the pads
    //     that are translated copies of an earlier pad, and rebuilds the
    //     layer as dark flashes at angle 0: one aperture per distinct pad
    //     outline (centred on the outline's box, an equal aperture of the
    //     table reused), each master pad followed by its copies. The flashes
    //     are drawn on o (may be null) in the layer colours, except in the
    //     inspection mode. Needs the layer's aperture table.
    bool flatten_polarity();
    bool split_outline_into_pads(std::vector<Tbase_shapeEx>& pads);
    bool convert_pad_outlines_to_flashes(draw_handle o);
    // Template copy finding (model/template_copies.cpp): the places where
    // the template (items the caller has already taken out of the layer)
    // occurs again on the layer, moved, every item of a copy of the same
    // kind, aperture, D-code, polarity and (flashes) angle as its template
    // item. Every selection is emptied first. Each copy's items leave the
    // layer into matched (template order is not kept: the group of the
    // template item with the fewest matches leads, the others follow by
    // sort key), one group of the template's size per offset appended to
    // offsets (template position minus copy position); no item serves two
    // copies. Returns the number of copies; 0 leaves the layer's items and
    // both outputs as they were. A template item without a finite position
    // changes nothing, selections included.
    // The variant also needs, for every template item whose hole has a
    // diameter over 0.001, a hole of `holes` (through holes, any order)
    // within 0.001 in x and y of where the copy puts it. template_holes
    // runs parallel to the template (missing entries: no hole).
    struct template_hole {
        double x = 0.0;
        double y = 0.0;
        double diameter = 0.0;
    };
    int32_t find_template_copies(std::span<const item_ptr> templ, item_list& matched,
                                 std::vector<geo_point>& offsets);
    int32_t find_template_copies_with_holes(std::span<const item_ptr> templ, item_list& matched,
                                            std::vector<geo_point>& offsets, std::span<const template_hole> holes,
                                            std::span<const template_hole> template_holes);
    // Host exchange: records of the host's tools, pad change, outline
    // edits, adders and arrangement (model/layer_host_exchange.cpp,
    // layer_pad_change.cpp, layer_outline_edits.cpp, layer_arrange.cpp).
    // Records handed out live in the buffers of model/host_primitives.h.
    // Changes given an edit step record op 1 (taken out) and op 2 (added)
    // themselves; a null draw handle draws nothing.
    //   export_selected_primitives: the selected items' outline as records
    //     (0 without sub-layers); with the low byte of centre_flag set, the
    //     outline is first moved by minus its box centre, written to centre.
    //   export_all_primitives: every item's outline as records.
    //   add_host_shape: one trace of the polarity from the record (by its
    //     kind as stored) appended to the first sub-layer (made when
    //     missing), drawn, recorded as added; false, nothing added or
    //     recorded, for a record host_record_usable refuses.
    //   xor_selection_with_host_shapes: the selection becomes traces of the
    //     area it has in common with the records; unusable records and
    //     negative kinds take no part. When polycalc cannot compute it the
    //     selection stays and nothing is recorded.
    //   add_host_shapes: one trace per usable record (the sign of the kind
    //     its polarity, negative clear) in place of the selection of the
    //     last sub-layer (made when missing); the other sub-layers' selected
    //     items are taken out.
    int32_t export_selected_primitives(host_primitive*& out, int32_t centre_flag, geo_point& centre);
    int32_t export_all_primitives(host_primitive*& out);
    bool add_host_shape(draw_handle o, const host_primitive& record, uint8_t polarity, edit_step& step);
    void xor_selection_with_host_shapes(draw_handle o, int32_t count, edit_step& step,
                                        const host_primitive* records);
    void add_host_shapes(draw_handle o, int32_t count, edit_step& step, const host_primitive* records);
    //   change_selected_pads: mode 0 lists the selected pads (model/pad_change.h)
    //     and returns how many six-point entries the list holds; any other
    //     mode replaces the selected items by traces of the requested pad
    //     shape and returns 0.
    //   preview_change_at_point: the trace edit at a point of the first
    //     sub-layer that answers; its new items drawn in the layer colours.
    //   count_big_traces: adds the pads (traces and flashes) of at least
    //     min_area that fit within limit to count and area_sum; returns the
    //     sub-layer count.
    int32_t change_selected_pads(int32_t mode, pad_change_request& request, edit_step& step, draw_handle o);
    int32_t preview_change_at_point(draw_handle o, geo_point p, double tolerance, int32_t type,
                                    outline_edit_state& state, item_list& removed, item_list& added);
    int32_t count_big_traces(double min_area, double limit, int32_t& count, double& area_sum) const;
    //   add_outline_items: a trace per shape, moved by offset, appended to
    //     the last sub-layer (one named "sub" made when missing). Not drawn
    //     or recorded.
    //   replace_selected_with_outline: the selection taken out; the outline,
    //     its minimum-area rectangle's centre moved to the origin, turned
    //     by angle and moved to target, added as traces. Returns 1.
    //   fit_arcs_in_selected: selected traces that arcs fit are replaced by
    //     fitted traces; every selected item goes to removed and (fitted or
    //     as it was) to added and the first sub-layer. 0, nothing changed,
    //     when no trace fitted.
    //   offset_selected_outline: the selection's outline grown by distance
    //     (shrunk for a negative one) becomes traces.
    //   round_selected_corners: the selection's closed contours rounded to
    //     |radius|; returns how many contours were too small to round (they
    //     come back unchanged).
    //   invalidate_shape_caches: item bounds recomputed, outline caches and
    //     regions dropped (after an aperture change).
    // A distance, radius, offset, target or angle that is not finite
    // changes nothing.
    void add_outline_items(const Tbase_shapeEx& outline, geo_point offset);
    int32_t replace_selected_with_outline(const Tbase_shapeEx& outline, edit_step& step, geo_point target,
                                          double angle);
    int32_t fit_arcs_in_selected(item_list& removed, item_list& added);
    void offset_selected_outline(edit_step& step, double distance);
    int32_t round_selected_corners(edit_step& step, double radius);
    void invalidate_shape_caches();
    //   Adders of the drawing tools: a dark flash of a found-or-made standard
    //     aperture of the layer's table (none without a table), or a dark
    //     round-pen track, in the last sub-layer (made when missing), drawn.
    //     They return that sub-layer's item count.
    //   arrange_selected: the arrangement codes (model/arrangement.h) on the
    //     selected items; removed and added receive what the document
    //     records (removed stays empty where nothing is to be recorded).
    int32_t add_round_flash(draw_handle o, double x, double y, double diameter);
    int32_t add_rect_flash(draw_handle o, const geo_rect& box);
    int32_t add_oblong_flash(draw_handle o, const geo_rect& box);
    int32_t add_line(draw_handle o, geo_point p1, geo_point p2, double width);
    void arrange_selected(draw_handle o, const arrange_values& values, int32_t code, item_list& removed,
                          item_list& added);

    // --- Layer record "LAYM" of the project file (model/layer_records.cpp).
    // read_record fills a new, empty layer; variant 4 adds the saved words.
    // False at the first sub-layer record that fails (the layer keeps what
    // was read) or a damaged field.
    bool write_record(record_writer& out) const;
    bool read_record(record_reader& in, int32_t variant);

private:
    // The selected items of all sub-layers, each once, sub-layer and item
    // order (marks as collect_selected_items leaves them).
    item_list selected_item_list();
    void draw_sublayers(draw_handle o, uint32_t c, uint32_t c2);
    void reset_convert_marks();
};

using layer_ptr = std::shared_ptr<gbr_layer>;

}  // namespace dova::boardcore
