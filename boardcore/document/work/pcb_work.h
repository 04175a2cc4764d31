#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "common/gerber_out.h"
#include "common/net_list_record.h"
#include "common/part_list_record.h"
#include "common/part_pin_record.h"
#include "common/test_point_record.h"
#include "common/xy_record.h"
#include "common/xy_text_record.h"
#include "common/placement_text_record.h"
#include "common/aperture_pick_record.h"
#include "common/pad_opening_params.h"
#include "common/stencil_job_params.h"
#include "common/stepped_layer_params.h"
#include "common/component_layer_spec.h"
#include "common/char_hit.h"
#include "model/flash_labels.h"
#include "model/arrangement.h"
#include "document/history/edit_history.h"
#include "document/work/marks.h"
#include "document/work/settings.h"
#include "document/files/outline_libraries.h"
#include "common/plugin_contract.h"
#include "document/parts/pcb_net.h"
#include "common/selection_records.h"
#include "document/parts/pcb_package.h"
#include "document/parts/pcb_part.h"
#include "document/parts/stored_pin_list.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_layer.h"
#include "model/record_stream.h"

namespace dova::boardcore {

// The selection queries: per-layer areas written at most, points of one
// measurement record, the distance modes.
inline constexpr size_t selected_area_entries = 100;
inline constexpr size_t measure_points = 6;
inline constexpr int32_t distance_with_centre = 1;
inline constexpr int32_t distance_to_point = 2;
// A drill hole through the copper: centre [in] and diameter [in], all 0
// for none.
using through_hole = gbr_layer::template_hole;

// The most layers a document holds.
inline constexpr int32_t max_layers = 1024;

// Results of write_contour_gerber.
inline constexpr int32_t contour_gerber_empty = 0;
inline constexpr int32_t contour_gerber_written = 1;
inline constexpr int32_t contour_gerber_refused = 2;
inline constexpr int32_t contour_gerber_not_written = 3;

// Layer kinds the document itself acts on (the layer knows drill, 50, and
// the net-object work layer, 600).
inline constexpr uint32_t layer_kind_gerber_first = 11;  // file layer kinds run from here
inline constexpr uint32_t layer_kind_gerber_last = 60;   // to here
inline constexpr uint32_t layer_kind_text = 73;
inline constexpr uint32_t layer_kind_pads = 580;
inline constexpr uint32_t layer_kind_ready_pads = 581;
// The layer that holds copies of a second file's drawing as an outline.
inline constexpr uint32_t layer_kind_outline = 72;
inline constexpr const char* outline_layer_name = "OutLine";
// Sub-kinds the two pad layers get when a first layer brings them along.
inline constexpr uint32_t pads_sub_kind = 2;
inline constexpr uint32_t ready_pads_sub_kind = 1;
// The work layer add_temp_layer makes.
inline constexpr const char* temp_layer_name = "tmp";

// One step of an ODB++ job: its layers (the current step's are also the
// document's layer list) and where its datum and origin lie [in].
struct pcb_step {
    std::string name;  // code page 936
    std::vector<layer_ptr> layers;
    geo_point datum{};
    geo_point origin{};
};

// State of the part-template commands kept per document (work_part_library_p.h).
struct part_library_state;

// The board document: everything one project slot of the host shows and
// edits. The host holds it only as an opaque handle (the flat exports).
//
// The layer list is the drawing order; indices from the host are checked
// here (a getter gives null outside the list). Layers are shared with the
// edit history, which may keep a removed layer alive for undo. Each layer
// made by add_layer uses either the document's shared aperture table (while
// a plug-in read's state holds) or a table of its own that the document
// keeps until it is cleared.
//
// One thread, the host's user-interface thread, drives a document.
class pcb_work {
public:
    using draw_handle = boardpaint_api::draw_handle;

    // A document for the screen: binds boardpaint and, the first time it
    // can, makes the process's one draw object of width by height pixels;
    // later documents share it and ignore their sizes. Without boardpaint
    // the document has no draw object and draws nothing.
    pcb_work(int32_t width, int32_t height);
    // A document for reading and collecting only: no draw object, nothing
    // bound, and a history that marks nothing modified.
    static std::unique_ptr<pcb_work> init_detached();
    ~pcb_work();
    pcb_work(const pcb_work&) = delete;
    pcb_work& operator=(const pcb_work&) = delete;

    // Empties the document: steps, layers, aperture tables, packages, parts
    // and the history; the board material is emptied and hidden; test-point
    // records stay, deselected. Paths, the
    // current layer index and the draw object stay. Marks it modified.
    void clear();

    // --- The layer list.
    int32_t layer_count() const { return static_cast<int32_t>(layers.size()); }
    // The layer at index, null outside the list.
    gbr_layer* layer(int32_t index) const;
    // The layer cur_layer names, null when it names none.
    gbr_layer* current_layer() const { return layer(cur_layer); }

    // A new last layer of the kind; its index, or -1 when the list is full.
    // Marks the document modified even then. In every mode but the
    // placement export, the first layer of an empty list that is not
    // itself a pad layer brings the pads and ready-pads layers first.
    int32_t add_layer(const char* name, int32_t kind);
    // Where the next items of a Gerber or drill read go: a new sub-layer of
    // a new layer on the last layer's aperture table when that layer holds
    // items; the last layer itself, renamed, when it is empty; a first
    // layer named after the file (the part of name after its last '/' or
    // '\') when the list is empty. Null when the list is full.
    gbr_sublayer* add_layer_sharing_dcodes(const char* name, int32_t kind);
    // A work layer "tmp" of the net-object kind on the caller's table; its
    // index, or -1 when the list is full. The modified flag stays.
    int32_t add_temp_layer(gbr_dcode_table* table);
    // Resets the history (undo is lost, the document is modified), then
    // removes the layer when the index names one.
    void remove_layer(int32_t index);
    // The user's removal of a layer: one undo step that puts the very layer
    // back at its place; the steps before it stay. false when the index
    // names no layer.
    bool remove_layer_as_step(int32_t index);
    // The list in the order given by 1-based layer numbers, one per layer.
    // Anything but a permutation of 1..count changes nothing (false).
    bool reorder_layers(std::span<const int32_t> order);
    // Appends the indices of the layers of that kind, in list order.
    void find_layers_of_kind(uint32_t kind, std::vector<int32_t>& out) const;

    // Appends plug-in readers' test points as they are.
    void add_test_points(std::span<const reader_test_point> records);

    // --- Extents (geo_rect_empty when nothing counts).
    // The union of the bounds of the visible layers (hidden ones add
    // nothing); get_visible_extents is the same union under the name its
    // callers (the picture and CAM writers) use.
    geo_rect get_extents() const;
    geo_rect get_visible_extents() const { return get_extents(); }
    // Every layer, visible or not.
    geo_rect compute_extents() const;
    // The visible layers from min(first, last) to max(first, last); indices
    // outside the list are skipped.
    geo_rect get_range_extents(int32_t first, int32_t last) const;

    // --- Fields. Declared so that whatever refers to something is
    // destroyed before it: the history (holding layers and items) first,
    // then layers and steps, parts, packages, and the aperture tables last.
    std::string last_read_path;  // the host's last file-dialog folder
    std::string second_path;     // a second path the host stores
    gbr_dcode_table shared_dcode_table;  // plug-in reads' layers and the packages
    std::vector<std::unique_ptr<gbr_dcode_table>> layer_dcode_tables;
    package_table packages{&shared_dcode_table};
    std::vector<pcb_part> parts;
    std::vector<int32_t> selected_parts;  // indices into parts, each once
    std::vector<pcb_step> steps;
    int32_t cur_step = 0;
    std::vector<layer_ptr> layers;  // never null
    int32_t cur_layer = 0;          // stored as the host gives it
    draw_handle draw_obj = nullptr;  // the process's; not owned, null when none
    uint8_t show_parts_side0 = 0;  // parts of the top side drawn and selectable
    uint8_t show_parts_side1 = 0;  // the same for the bottom side
    uint8_t show_test_point_numbers = 0;
    uint8_t show_test_points_side1 = 0;
    uint8_t show_test_points_side2 = 0;
    std::vector<reader_test_point> test_points;
    std::vector<test_point_record> test_point_records;
    uint8_t modified = 0;  // changed since the host last marked it saved
    edit_history history;

    // ODB++ steps (output/pcb_steps.cpp). cur_step names the step whose
    // layers the layer list shows.
    // The layer list becomes a new step named by the record (cut at its
    // first line break), its layers moved by minus the datum; the list is
    // then empty for the next step's layers.
    void close_step(const reader_step_record& record);
    // Copies the source step's layers, as traces, onto the target step's
    // layers of the same name, nx by ny times (counts below 1 count as 1):
    // mirrored (x negated) when the record says so, turned by minus the
    // angle, then moved by (x + i pitch_x, y + j pitch_y). 1 when both
    // steps exist (the last of a name counts), else 0 and nothing changes;
    // an entry of more than 10,000 copies, or with a place that is no
    // number, is skipped with a trace line.
    int32_t repeat_step(const reader_repeat_record& record);
    // After an ODB++ read: the layers read become a step "PCB" when no step
    // was closed; the step holding the list's layers becomes current; turned
    // and contour flashes of every step become traces.
    void sync_current_step();
    // The step names in order, then a null entry. The list is the library's
    // and stays valid until the next call or until the steps change.
    const char* const* get_step_names() const;
    // Shows the step (step 0 for an index outside the steps), keeping the
    // shown list's additions with its step; the history, the selected
    // parts and the marks are emptied.
    void set_step_view(int32_t index);

    // Board files (output/writers/). Each returns 1 when its file was
    // written and 0 otherwise, leaving an existing file as it was; none
    // changes the document.
    // Gerber through polycalc's writer: layer -1 the selected items of the
    // visible layers, one named segment per layer that has any; a layer
    // index that layer's items (mode 1: its selected ones), visible or not.
    int32_t write_gerber(int32_t layer, const gerber_out_params* params, int32_t oblong,
                         gerber_coord_formatter formatter, int32_t mode);
    // The first layer's pads filled with horizontal strokes of one round
    // pen of diameter pen [in] (at least 0.0001), as a Gerber file.
    int32_t write_pad_lines_gerber(const char* path, double pen);
    // The visible layers as a one-page PDF, scale page units per inch.
    int32_t write_pdf(const char* path, double scale);
    // The visible layers as an R12 DXF drawing, every length times scale
    // (the user's unit per inch).
    int32_t write_dxf(double scale, const char* path);
    // Every layer as a CAM text database built on the template dfcam.cam.
    int32_t write_cam(const char* path);
    // The laser program of the first layer (output/laser/laser_program.cpp):
    // its outlines shrunk by laser_dia, in tour order. 0 written, 1 no
    // layer (no file), 2 the file not written (an old one stays), also when
    // the host's progress callback answered stop.
    int32_t write_laser_program(const char* path, const stencil_job_params& params);
    // A stencil job of the ready-pads layer at params.layer_index in the
    // format stencil_job_format names (output/laser/stencil_job_writer.h:
    // results and template), its output slots and generator text from the
    // 48 configuration texts (null: all empty). The file replaces an old one
    // only once whole; pads without a lead-in point and marks too near pads
    // then go onto a new error layer, outside the history.
    int32_t write_stencil_job(const char* path, const stencil_job_params& params, const char* const* config);
    // The first layer's outline as a Gerber file (work_contour_gerber.cpp).
    // With count control points, each shape's box centre is first carried
    // from the measured grid onto the regular grid of pitch [in] (see
    // control_grid); then, for a measured board angle [deg] off a quarter
    // turn, every centre is turned about the origin by the straightening
    // turn while each shape keeps its orientation. The layer's items stay
    // as they are. contour_gerber_empty without shapes on a first layer;
    // contour_gerber_refused, nothing written, for a grid that is uneven or
    // gives no cells (see control_grid::build), points missing or a count
    // below 0, or an angle that is not finite; contour_gerber_not_written
    // when the writer failed (no new file is left).
    int32_t write_contour_gerber(const gerber_out_params* params, const geo_point* points, int32_t count,
                                 double pitch, int32_t oblong, gerber_coord_formatter formatter, double angle);
    // The two-up panel of a board and its other side (work_panel_layout.cpp,
    // selection/panel_layout.h). pairs holds top and bottom layer indices
    // in turn (negative: none), colours from entry 100 on; a partner layer
    // made here writes its index back. others holds the outline and drill
    // layers, colours from entry 100. Every top layer receives its bottom's
    // items mirrored, every bottom its top's, every other layer its own,
    // all moved gap [in] beside (arrangement 1) or above the board; then
    // bottom layers (remove_bottom) and layers not named (remove_other) go
    // and the named layers are ordered from index 2. Not recorded: the
    // history is reset. 1 built; 0 when no pair layer holds an item (the
    // layers are renamed and partners made then), and 0 with the document
    // untouched for tables the layout cannot use (see panel_tables_usable).
    int32_t layer_config_table(int32_t* pairs, int32_t pair_count, const int32_t* others, int32_t other_count,
                               double gap, int32_t arrangement, int32_t remove_bottom, int32_t remove_other,
                               const char* const* names);
    // Stencil jobs read back as new layers of dark traces without aperture
    // (output/laser/*_reader.cpp), x negated, inches: LMD names its layers
    // by its name records, STC by its section lines ("STC T02"), TCM by its
    // declarations. New layers that stay empty are removed (never index 0
    // or 1), which resets the history. 0 read whole; 2 not read (nothing
    // added; an LMD file shorter than its 128-byte header too); 4 read in
    // part: what came before the damage, or before the layer list filled,
    // stays, with a trace line saying where the read ended.
    int32_t read_lmd_job(const char* path);
    int32_t read_stc_job(const char* path);
    int32_t read_tcm_job(const char* path);
    // Pictures (output/writers/bitmap_writer.cpp): the view as the screen
    // draws it, or the layers in kind order with the listed (part index,
    // colour) pairs' parts over a box that takes in every part, drawn into
    // a draw object of the picture's size and saved as an 8-bit BMP. The
    // clamped margin [in] and the size [px] are written back whenever the
    // box and the resolutions [px/in] are usable, also when the picture is
    // then refused (too small, beyond the canvas limits, not made).
    int32_t write_bitmap(const char* path, double x_res, double y_res, double& margin, int32_t& width,
                         int32_t& height);
    int32_t write_parts_bitmap(std::span<const int32_t> pairs, const char* path, double x_res, double y_res,
                               double& margin, int32_t& width, int32_t& height);
    // The visible layers in kind order, each in its own draw style
    // (gbr_layer::extra_param 1 outline, 2 centre line, 3 filled).
    void draw_layers_for_bitmap();
    // The first layer, in list order, whose selection the decoder reads as
    // a QR code (output/operations/qr_reading.cpp): the decoder's text
    // (its own, not copied), count and layer_index set; else null with
    // count 0 and layer_index -1. A null decoder reads nothing.
    const char* read_qr_codes(int32_t& count, qr_decode_fn decoder, int32_t& layer_index);

    // Reading a file into the document (read_driver.cpp).
    // A read through the type's plug-in, then the tidying after it: empty
    // new layers dropped, parts' angles brought into range and unnamed
    // parts named, a first read's layers put into the kind order, the
    // pin-to-net lists rebuilt from nets, new layers shown. The plug-in's
    // result (0: failed or no plug-in); the layers the document had stay.
    int32_t read_file(const void* path, host_progress_fn progress, int32_t type, void* option);
    // A read whose items go into the outline layer (kind 72, emptied
    // first) when layer_index, unsigned, names a layer that was there
    // before; the read layers are dropped again. 0 without an outline
    // layer (the list is full).
    int32_t read_file_to_outline_layer(const void* path, host_progress_fn progress, int32_t type, void* option,
                                       int32_t layer_index);
    // The layers in the kind order of a first read; layers of kinds it
    // does not list follow in their old order. Shows the first layer when
    // none is visible.
    void order_layers_by_kind();
    // An "ERROR <name>" layer holding the last layer's traces with
    // undefined apertures; 1 when made, 0 when there are none or the list
    // is full.
    int32_t make_error_layer();
    std::vector<pcb_net> nets;  // read by the driver into the parts' pin-to-net lists
    // Counts every change of parts, packages and nets; the stored pin
    // lists are rebuilt when it has moved since they were built.
    uint64_t parts_revision = 1;
    void note_parts_changed() { ++parts_revision; }

    // --- Nets and part queries (parts/work_nets.cpp, parts/work_part_list.cpp,
    // parts/work_pin_lists.cpp, parts/work_net_list.cpp). Lists handed out
    // own every text and int they point to: a record stays readable until
    // the next call of its kind, whatever changes in between.
    // Nets from the copper layers (kinds 11, 30, 21) joined through the
    // drill layers (kind 50) whose span takes in their list index; pins of
    // parts go to the group under their centre on their side's layers; each
    // copper layer is rebuilt with its items tagged by net. False, with
    // nothing changed, when polycalc is missing, one of its steps failed or
    // the host stopped. With no net formed the nets and the parts' pin-net
    // lists are emptied.
    bool extract_nets();
    // One record per part, or null (count 0) without parts; with count -1
    // in, the host's marks of the last list are copied into the parts'
    // marked flags and null comes back, count kept.
    part_list_record* get_part_list(int32_t& count);
    // One record per numbered pin of every part; the extended list adds a
    // record per tagged flash of the drill layers. Null and 0 when empty.
    const part_pin_record* get_part_pins(int32_t& count);
    const part_pin_record* get_part_pins_ex(int32_t& count);
    // Mode 1 writes the two texts of each record of the last list back to
    // its net (mode becomes 0, null); any other builds the list (mode
    // becomes the count; null when there are no nets).
    net_list_record* give_net_list(int32_t& mode);
    // The body outline of the part at 0-based index on the board; null and
    // 0 with fewer than two points or an index outside the parts.
    const geo_point* part_body_line(int32_t index, int32_t& count);
    // Part number (1-based) takes the name; nothing outside the parts or
    // for a null name.
    void set_part_name(int32_t number, const char* name);
    // Each listed part (0-based indices) whose pads touch the shapes of the
    // layer gets mount kind through-hole; the others keep theirs.
    void flag_parts_on_layer(int32_t layer_index, std::span<const int32_t> part_indices);
    // One step of the Gerber-to-CAD conversion (gerber_to_cad.cpp): -1
    // outside the main application mode, else 0.
    int32_t gerber_to_cad_step(int32_t op, void* argument);
    // Parts from pads. collect_through_holes appends the drill flashes of
    // the drill layers whose span holds the first top and bottom copper
    // layers (none without both). make_parts_from_pads takes the selected
    // items of the layer as the pads of one new package, each pin with the
    // hole inside its pad, and appends a part "  " at the pads' centre and,
    // finding copies, one at each translated copy, which leaves the layer.
    // recognize_pads_on_layer repeats that over the recognised pad groups
    // of a one-sub-layer layer until none is left. xor_layer_sets flashes
    // the area the flashes of a and the merged outlines of b share as one
    // pad on the target layer.
    void collect_through_holes(std::vector<through_hole>& out) const;
    void make_parts_from_pads(int32_t index, int32_t side, bool find_copies);
    void recognize_pads_on_layer(int32_t index);
    void xor_layer_sets(std::span<const int32_t> a, std::span<const int32_t> b, int32_t target,
                        polycalc_api::progress_fn progress);
    // A part from the selected items of every sub-layer of the layer
    // (work_part_making.cpp): one pin per item, the body the smallest
    // rectangle around them, package "N_pK" (N one above the largest group
    // number, K the items), the part at the items' centre with the body's
    // angle as display angle and group N. With group set, every copy of
    // the arrangement among the layer's other items, in any rotation, gets
    // a package and part of its own; the other items stay on the layer's
    // first sub-layer. Nothing for an index outside the list or an empty
    // selection.
    void make_part_from_selection(int32_t index, bool group);
    // Parts back to pads (work_parts_to_pads.cpp): each part taken leaves
    // the part list and its pads come back onto the first sub-layer of the
    // target layer, mirrored, turned and moved as the part placed them.
    // on_side: the selected parts of the side, or with by_package every
    // part of the side sharing a package with one of them. marked: the
    // parts whose pins hold selected items, of the side, added selected.
    // on_layer: those parts of side 0, the items selected in their pins
    // coming back selected. listed: the parts the list names (ended by its
    // first negative value) onto layer 0, undrawn. remake_part_group: the
    // parts of part number's group onto layer 0, made again from the first
    // of them, in the group's place in the list.
    void parts_to_pads_on_side(int32_t index, int32_t side, bool by_package);
    void parts_to_pads_marked(int32_t index, int32_t side);
    void parts_to_pads_on_layer(int32_t index);
    void parts_to_pads_listed(const int32_t* list);
    void remake_part_group(int32_t number);

    // --- Components from placement data (output/cad/xy_components.cpp).
    // Op 22001 makes a package "pkg_" + type and a part from the selected
    // pads of a paste (else mask) layer and a selected placement, then a
    // part at every same-type placement whose pads it finds; 22003 deletes
    // the selected parts; 22008 selects every part of a selected part's
    // package and side. Other ops do nothing. Always 0; not recorded.
    // The chooser names the placement to use when several are selected.
    using placement_chooser = int32_t (*)(const char* const* names, uint64_t count);
    int32_t extract_components_xy(int32_t op, placement_chooser chooser);
    // Steps of op 22001, in its order.
    void selected_unbuilt_placements(std::vector<gbr_item_flash*>& out, int32_t& side);
    bool selected_template_pads(int32_t side, std::vector<gbr_item*>& out, int32_t& pad_layer, int32_t& from_mask);
    int32_t placements_of_same_type(const gbr_item_flash& chosen, std::vector<gbr_item_flash*>& out);
    // Removes, for each part of the key in part order, the first listed
    // placement its name names.
    void drop_built_placements(int32_t key, std::vector<gbr_item_flash*>& list) const;
    // A package of one pin per shape tag (shapes moved to the centre of
    // their smallest rectangle) and a part at that centre; its index, or -1
    // when there are no shapes.
    int32_t make_package_and_part(Tbase_shapeEx& shapes, const std::string& name, const std::string& type,
                                  int32_t side, int32_t key, int32_t from_mask);
    void place_at_same_type_placements(int32_t pad_layer, std::span<gbr_item* const> template_pads,
                                       const gbr_item_flash& chosen, int32_t made, int32_t key,
                                       std::span<gbr_item_flash* const> same_type, double reach, int32_t side,
                                       int32_t from_mask);

private:
    struct detached {};
    explicit pcb_work(detached);

    // A layer on the table with the kind (drill layers get the full span).
    layer_ptr make_layer(const char* name, gbr_dcode_table* table, int32_t kind) const;

public:
    // Drawing and view of the document, marks and origins.
    // Every drawing member draws into draw_obj and does nothing without one.
    using layer_callback = void (*)();  // called between two layers

    // The draw lists, rebuilt at each draw. Edit order: board material in
    // place of the kind-60 layers (draw mode 0 only), the other layers
    // below kind 500, those of 500 and above, the current layer, and the
    // placement layers (5, 6) last. Kind order: the layers of no listed
    // kind, then 11, 21, 12, 22, 14, 24, 15, 25, 50, 5, 6. Only visible
    // layers, each once.
    void list_layers_for_draw(std::vector<gbr_layer*>& out);
    void list_layers_by_kind(std::vector<gbr_layer*>& out);
    // The bodies of _draw and _draw_bm: the list, each layer in its own draw
    // mode with the callback between two layers, the parts, highlighted
    // pins, (edit order) the parts' selected pads, and the marks last.
    void draw_layers(layer_callback callback);
    void draw_layers_by_kind(layer_callback callback);
    // Everything, for the picture writer: layers, parts, pins, test points,
    // in the main mode the placement layers' labels, then the marks.
    void redraw_all();
    void draw_test_points();
    // Every mark, then every origin, with boardpaint's symbols.
    void draw_marks();
    // The parts listed as (part index, colour) pairs, any side.
    void draw_parts_in_colours(std::span<const int32_t> pairs);
    // The listed parts of the shown sides, side 0 first.
    void draw_parts_of_shown_sides(std::span<const int32_t> pairs);
    // The view shows the visible board with 2.5 % margins (-5..5 when
    // nothing is visible), on a cleared canvas.
    void zoom_to_extents();

    std::unique_ptr<gbr_layer> fr4_layer;  // board material, drawn for the kind-60 layers
    std::vector<mark_record> mark_list;
    std::vector<origin_record> origin_list;
    stored_pin_list pin_cache;              // the pin list last handed to the host
    stored_pin_list pin_cache_ex;           // the same with the drill holes after the pins
    std::vector<int32_t> highlighted_pins;  // indices into pin_cache

private:
    template <class Change>
    bool change_selection_in_place(const edit_change& record, Change change);
    void draw_listed(std::vector<gbr_layer*>& list, layer_callback callback);
    void draw_parts_and_pins();
    // --- Board block: the drawing content in the project file (document/files/board_block.cpp).
public:
    // Writes "DOVA", "V1.2", the aperture tables (layer_dcode_tables, then
    // the packages' table when it is not among them, then shared_dcode_table
    // when it is another table that holds apertures or serves a layer), each
    // layer's table index, the shared-table marker with the packages'
    // table's index, and the layer records (variant 4). False when a write
    // failed.
    bool write_board_block(record_writer& out) const;
    // Reads a board block and appends its tables to layer_dcode_tables and
    // its layers to layers; layer_variant (3 or 4) is passed to every layer
    // record. The block's shared table binds the package table. Raises
    // trace_group_counter past the groups read and sets read_trace_groups;
    // the other read switches must
    // be set by the caller. The first record that fails ends the read:
    // false, and the document is as it was before the call (the tables and
    // layers it appended are removed, the packages are back on their table).
    bool read_board_block(record_reader& in, int32_t layer_variant);

    // --- Project files and the outline layer (project_file.cpp, project_descriptor.cpp, outline_layer.cpp).
    // Mode 0 writes the binary project at path through a temporary file
    // beside it: 1 when anything failed (the old file stays), else 0. Any
    // other mode writes nothing and returns 0.
    int32_t save_project(const char* path, int32_t mode);
    // Mode 0 reads a binary project, any other mode a descriptor set. True
    // when the read failed; the document is then as it was before.
    bool read_project(const char* path, int32_t mode);
    // Empties the first layer of the outline kind (made "OutLine" when
    // there is none) and puts copies of the items on it. 1 when done, 0
    // when no such layer could be made. Not recorded for undo.
    int32_t add_to_outline_layer(std::span<gbr_item* const> items);

    // --- Outline libraries, the clipboard file and the inspection image
    // (outline_libraries.cpp, clipboard_file.cpp, aoi_image.cpp).
    glyph_library glyphs;
    named_object_library named_objects;
    part_template_library part_templates;
    // The glyph file every document shares (glyph_library_path()). A file
    // that cannot be read leaves the library as it was; see
    // read_glyph_library for damaged ones. write_glyphs replaces the file
    // only when the whole library was written.
    bool read_glyphs();
    bool write_glyphs() const;
    // Files the caller opened; neither opens nor closes them.
    bool read_named_objects(std::istream& in) { return boardcore::read_named_objects(in, named_objects); }
    bool write_named_objects(std::ostream& out) const { return boardcore::write_named_objects(out, named_objects); }
    bool read_part_templates(std::istream& in) { return boardcore::read_part_templates(in, part_templates); }
    bool write_part_templates(std::ostream& out) const {
        return boardcore::write_part_templates(out, part_templates);
    }
    // _savetostreamselected by mode (clipboard_file.h): copy the selection
    // to the clipboard file (rect and ref are the host's 32 and 16 bytes;
    // true when written), load the file into the process's store (rect and
    // ref filled; true when it held a section), or paste the store moved by
    // ref's (dx, dy) (rect unused; false). Other modes do nothing (false).
    bool transfer_clipboard(double* rect, double* ref, int32_t mode);
    // The inspection image at path (aoi_image.h), through a temporary file
    // beside it. False, and no file, for a document without layers or when
    // anything failed.
    bool save_aoi_image(const char* path);

    // --- Selection over layers, the drawing tools' additions and the
    // placement groups (work_selection.cpp, work_selection_edits.cpp,
    // work_additions.cpp, work_bom.cpp; counts records: work_selection.h).
    // Hidden layers take no part in picking; the layers' own operations
    // skip layers that are not editable.
    // The point pick (toggle: a selected item under the point leaves the
    // selection) and the rectangle selection; counts is the host's
    // seven-field record (work_selection.h), code the pick code in and out.
    // 1 when an item was picked or toggled on a layer.
    int32_t select_at_point(geo_point p, int32_t* counts, int32_t& code, bool toggle);
    void select_in_rect(const geo_rect& box, int32_t mode, int32_t* counts, int32_t& code);
    void invert_selection();
    // Adds the selected items of the visible editable layers to the three
    // counts (others lose their selection first). The count, or the layer
    // count when none; with parts given, the selected parts' number instead.
    int32_t selection_counts(int32_t& flashes, int32_t& traces, int32_t& texts, int32_t* parts);
    // Selects what the segment crosses; the number of items it crossed.
    int32_t select_on_line(geo_point p1, geo_point p2);
    int32_t clear_selection();
    void select_part(int32_t index);
    void hit_parts_at(geo_point p);
    // The first sub-layer of a visible layer that has measuring points in
    // the box answers (gbr_sublayer::measure_points_in_rect).
    bool measure_points_in_rect(const geo_rect& box, geo_point& point, uint8_t& found, int32_t* record_count,
                                host_primitive** records, int32_t mode, int32_t& shape_class);
    void select_clear_items();
    // The union of every layer's selection bounds (the empty box for none).
    geo_rect selection_bounds() const;
    // On: the layers park their selections (the pad layers excepted); off:
    // the parked selections are dropped.
    void set_in_edit_centre(bool on);

    // Deleting and copying the selection. The deletion is one undo step
    // (none without a selected item); given a step it records into it.
    void delete_selection();
    void record_selection_deleted(edit_step* step);
    void copy_flashes_to_layer(int32_t from, int32_t to);
    void copy_selection_to_layer(int32_t from, int32_t to, bool copies);
    // The edit codes of the selection (_EDIT_sellecDO); values may be null
    // for codes that read none. False when the code was refused: a move,
    // copy, turn or mirror by a value that is not finite (nothing changes).
    bool edit_selection(int32_t code, const double* values, double value);
    // The selection of every visible editable layer moved, copied, turned
    // about a centre by angle [deg] or mirrored (direction as
    // gbr_dcode_list's twins), one undo step for all layers; false, and
    // nothing changed, for a value that is not finite.
    bool move_selected(geo_point offset);
    bool copy_selected(geo_point offset);
    bool rotate_selected(geo_point centre, double angle);
    bool mirror_selected(geo_point centre, int32_t direction);
    // The selected items of the active layers (the target included) copied
    // or moved into the layer at index, one undo step: one group per layer,
    // arriving as copies with their apertures re-homed in the target's
    // table, or, into the first two layers, as traces of their outlines.
    // Other layers keep their selections. False when nothing was copied or
    // moved.
    bool copy_selection_into_layer(int32_t index);
    bool move_selection_into_layer(int32_t index);
    // The later active layers with a selection of some width moved whole so
    // that their selections' centres fall on the first one's; then every
    // selection is cleared. Not recorded.
    void align_selection_centres();
    // Each active layer's flashes and traces of area below limit [sq in]
    // join its selection. Not recorded.
    void select_small_items(double limit);
    // One step, also when nothing is selected, in which every layer's
    // selection becomes filled polygon traces.
    void selected_to_polygons();
    // The selected items of every layer of another kind become traces of
    // their outlines on the first layer of the kind (made with the name when
    // missing; the text layer as text_layer() makes it), coloured. The items
    // are deleted and the history reset. Nothing is taken when nothing is
    // selected or the layer cannot be made.
    void move_selected_to_kind_layer(uint32_t kind, const char* name, uint32_t colour);

    // --- The net-object layer (work_net_objects.cpp): the edit centre's
    // work layer (kind 600, "tmp") that holds the selection of a layer as
    // traces of its contours while the items themselves wait in its
    // net_values, the pad layers' steps and the selection's contours for
    // the host. Indices outside the list do nothing.
    // The first layer of the net-object kind, null when there is none.
    gbr_layer* net_object_layer() const;
    // With a net-object layer: its selection's records. Otherwise the
    // selected items of the layer at index leave it into a new net-object
    // layer's net_values, their outline there as selected traces, and the
    // records of those: their number (out set when there is one). 0, and
    // nothing taken, when nothing is selected, the outline is empty (texts
    // only), the list is full or polycalc is missing. The history is reset
    // when a layer is made.
    int32_t make_net_layer(int32_t index, host_primitive*& out);
    // Ops 21 and 2121 (on the net-object layer, else every active layer, in
    // one step opened first even when nothing changes) and 22 (only with a
    // net-object layer: one trace of the record, dark unless polarity is 0).
    void add_host_shapes(const host_primitive* records, int32_t count);
    void xor_host_shapes(const host_primitive* records, int32_t count);
    void add_host_shape(const host_primitive* record, int32_t polarity);
    // With exactly one item of the net-object layer selected: the nearest
    // unselected item joins the selection; the midpoint of their box centres
    // and their distance (twice) written. 1 when one was found.
    int32_t nearest_to_selected(geo_point& midpoint, double distance[2]);
    // Ends the last net-object layer (not at index 0 or 1): mode 1 puts the
    // held items back on layer 0; 2 puts the edited traces (and the copies'
    // placements as traces) on layer 0; 3 and 4 put them on the layer at
    // index, a new "Layer_%d" for an index at or past the last layer (mode
    // 3 tagging them with the next ready batch and trace group, mode 4
    // putting the held items back on layer 0 too). The layer is then
    // removed and the history reset. False, and nothing changed, when the
    // commit is refused: no room for the new layer, a negative index or an
    // index naming a net-object layer.
    bool commit_net_layer(int32_t mode, int32_t index);
    // The net-object layer's items become copies of the layer at index's
    // (net_values and placements stay); the history is reset. Nothing
    // without a net-object layer, for an index outside the list or naming
    // the net-object layer itself.
    void copy_layer_to_net_layer(int32_t index);
    // Op 101: traces of the selected outline of every active layer but the
    // two pad layers added to the "PADS" layer. Op 102: the selected items
    // of "PADS" move to "ReadyPads" with the next ready batch as tag (the
    // counter advances even when nothing is selected); the history is
    // reset when items moved. Both refuse (false) without the layers they
    // need; neither clears the selection.
    bool selection_to_pads_layer();
    bool pads_to_ready_pads();
    // Step areas around the selected ready pads on the "Stepped" layer
    // (kind 76, made when missing and coloured). Nothing when there is no
    // room for it.
    void make_stepped_layer(const stepped_layer_params& params);
    // Ops 5106 and 5107 on the net-object layer, else every active layer,
    // in one step opened first.
    void separate_pads(int32_t op, double distance);
    // The contours of the active layers' selections as host records (more
    // than 50 shapes: one rectangle spanning them), id -1, arcs through
    // three points as kind 17; they stay valid until the next call. 0 with
    // out untouched when there are none or polycalc is missing.
    int32_t selection_contours(const host_primitive*& out);
    // Copies of the net-object layer's group among layer 0's items, turned
    // and moved (similar_groups.h): the copies' items join net_values after
    // the group, the placements replace the layer's. The number found.
    int32_t find_similar_groups(bool strict, bool use_extras);

    // --- Selection conversion (work_conversion.cpp). Mode -50 turns the
    // selection of every active layer into flashes of new custom apertures
    // (one per merged region), -30 into traces of its polarity-resolved
    // contours, -20 into traces of its merged outline, each one undo step
    // (opened also when nothing is selected). A mode of 0 or more rebuilds
    // that layer from its merged regions (layer 0 then also becomes traces
    // of its outline) outside the history, which is then reset.
    // Without polycalc nothing is taken and nothing changes. Its polycalc
    // work reports to the host's progress callback; when the host answers
    // stop, the board, its apertures and its history stay as they were (no
    // step is opened).
    void convert_selection(int32_t mode);

    // --- Selection queries (work_selection_queries.cpp). Active layers are
    // those both visible and editable; the measures, pad lists and
    // distances look at every layer.
    // The total area [sq in] of the active layers' selected items; each
    // such layer with a selection writes its own area into per_layer (when
    // given), in layer order, the first selected_area_entries only.
    double selected_area(double* per_layer);
    // The area of all items of the layer (0 when index names none).
    double layer_area(int32_t index) const;
    double selected_length();
    // Every layer's selected flashes and traces, measure_points points each
    // (common/selection_records.h), marked with the layer's index.
    void selected_measures(std::vector<geo_point>& out);
    // The pad list of the layer: one row per flash or trace, item order.
    void list_pads(int32_t index, std::vector<pad_info_record>& out) const;
    // The layer's selection becomes the items of the flagged rows that it
    // still holds; no such row leaves the selection as it was.
    void select_flagged_pads(int32_t index, std::span<const pad_info_record> rows);
    // The gap between the first and last item selected exactly once (any
    // mode but distance_to_point), or between the first and the point:
    // out holds Q0 (gap, gap), the nearest points on each side; with two
    // objects then (d, d) for the box centres' distance and the two
    // centres; distance_with_centre adds the gap from the first to the
    // second's centre. False, out empty, when there is too little
    // selected, no gap was found or polycalc is missing.
    bool object_distance(std::vector<geo_point>& out, const geo_point* point, int32_t mode);

    // Placement data and bill-of-materials selection.
    int32_t connected_group_count(std::span<gbr_item* const> items) const;
    int32_t selected_placement_type(int32_t& flags, int32_t& number);
    int32_t select_bom_group(int32_t index, const int32_t* show, const int32_t* edit);
    void add_placement_records(const xy_record* records, int32_t count, int32_t value, int32_t side_mode);
    std::vector<xy_record> bom_groups;  // one per placement flash; texts point into the flashes
    // Rebuilds bom_groups from the placement layers, each record matched to
    // the part its first label names on that layer (part number and the
    // package's through-hole flag). Run after every change that can move or
    // free the flashes the records point into.
    void rebuild_bom_groups();
    // The names of the placement layers in layer order, null-terminated;
    // the array lives until the next call.
    const char* const* list_bom_layer_names(int32_t& count);
    // 1 + the index of the first part of that placement key and exactly that
    // name, 0 when none; through_hole is 1 when its package's stored mount
    // kind is through-hole.
    int32_t find_part_by_name(int32_t key, const char* name, int32_t& through_hole) const;
    // Layer processing functions: types 101 to 105 and 201 with unequal
    // orders add at most one new last layer (nothing at the layer limit);
    // each reads the arrays only as far as it needs them, and an array it
    // needs that is null makes it do nothing. 0 for every type but 201
    // with equal orders (the two-layer clearance check) and 202 (the
    // stencil opening check), whose results are returned.
    int32_t all_funs_type(int32_t type, const int32_t* ints, const double* doubles, const char* const* texts);

    // --- Checks (work_checks.cpp). Each returns 1 when it ran and put its
    // findings on new last layers of kind 0, and 0 when it did nothing: an
    // index outside the list, polycalc missing or failing (never taken for a
    // clean board), nothing to check, or result layers that would not fit
    // under max_layers (nothing is then added), or the host's progress
    // callback answered boardcore_progress_stop (the search stops and
    // nothing is added). No edit step is recorded.
    // Clearance: every pair of objects at most gap [in] apart gets a marker
    // line between its nearest points on "safecheck" (made even with no
    // findings) and, where cuts are allowed, a cut line gap wide across the
    // middle of the gap on "safecut" (made when some pair may have one);
    // touching items of the checked layer, which form one object, go as
    // traces to "ObjBounds Find". The host's status callback hears
    // "copper to copper" once.
    // check_clearance: the connected regions of the layer; progress becomes
    // the document's progress callback.
    int32_t check_clearance(int32_t index, host_progress_fn progress, double gap);
    // On the ready-pads layer (1): the shapes of each trace group (the
    // placements' group numbers; the ungrouped items together form one
    // group) against those of the others. Without any group, and on any
    // other layer, check_clearance.
    int32_t check_clearance_ex(int32_t index, host_progress_fn progress, double gap);
    // The regions of the first layer against those of the second, cut lines
    // only when both flags are non-zero; the progress callback stays.
    int32_t check_clearance_two_layers(int32_t first, int32_t second, double gap, int32_t first_flag,
                                       int32_t second_flag);
    // Stencil openings against their pads: "find_p" and "find_s" (coloured)
    // take the multi-shape regions of their side and the shapes breaking a
    // switched-on rule (six switches, stencil_check_rules; null: all off).
    int32_t check_stencil_openings(int32_t openings, int32_t pads, double safety_distance, double min_percent,
                                   double max_percent, int32_t opening_colour, int32_t pad_colour,
                                   const int32_t* switches);
    // Pads from the copper, mask, silkscreen and drill layers (an index
    // outside the list gives an empty outline; drill holes only when wider
    // or taller than drill_min_size): the mask grown by mask_grow [in] (at
    // least 0.00032 when it lies within 1e-5 of 0; shrunk when negative),
    // then polycalc's pad search with the combine word. Its pads go to a new
    // visible, editable "pads_find" layer of kind 75: 1; nothing found: 0.
    int32_t find_pads(int32_t signal, int32_t mask, int32_t silk, int32_t drill, uint32_t combine,
                      host_progress_fn progress, double drill_min_size, double mask_grow);

    // The drawing tools' additions. The _EDIT_add adders record one step
    // each and return the adder's count, or the layer count when the index
    // names no layer; the drawn shapes are recorded so that an action of
    // several calls (a negative kind code continues one) undoes as one step.
    gbr_layer* text_layer();
    int32_t add_round_flash(int32_t index, double x, double y, double diameter);
    int32_t add_rect_flash(int32_t index, const geo_rect& box);
    int32_t add_oblong_flash(int32_t index, const geo_rect& box);
    int32_t add_line(int32_t index, geo_point p1, geo_point p2, double width);
    // A drawn shape goes to the layer at index; index -1 (no layer row
    // chosen) means the current layer, else the first layer.
    void add_drawn_to_layer(int32_t index, const void* points, int32_t count, int32_t code, int32_t extra);
    void add_drawn_outline(const void* points, int32_t count, int32_t code);
    void add_drawn_corner_lines(const void* points, int32_t count, int32_t code);
    void add_drawn_to_text_layer(const void* points, int32_t count, int32_t code, int32_t extra);
    void arrange_selected(const arrange_values& values, int32_t code);

    // --- Selection and processing operations (work_selection_edits.cpp,
    // output/operations/). None of them draws.
    // Every sub-layer of the visible editable layers: the selection becomes
    // the items whose selected mark is set (the selection last marked), or
    // every flash. Hidden and locked layers keep theirs. Not recorded.
    void select_flagged_items();
    void select_all_flashes();
    // Per layer, the selected strokes (tracks, arcs, paths) of one aperture
    // and width whose ends lie within tolerance [in] become paths; each
    // group that has two or more is replaced, one undo step for the call
    // (none when nothing was replaced). A tolerance that is not positive and
    // finite changes nothing.
    void join_connected_lines(double tolerance);
    // The selected polylines of the first layer to take arcs (the last of
    // kind 600, 580, 581, then the others in order) become arc paths, one
    // undo step; no step when no layer changed. Returns 0.
    int32_t fit_arcs_by_priority();
    // The names of the first layer's selected traces emptied (two layers or
    // more). Not recorded; the document is marked modified when a name
    // went.
    void clear_trace_attributes();
    // The label of the one selected flash of the first placement layer
    // (kind 5) holding a selection names the first layer's selected traces;
    // every copy of them among the unnamed traces near the placements, in
    // quarter turns, holding exactly one labelled placement takes that
    // label. Any requirement failing (two layers, a selection on the first
    // layer, one selected flash with a label) changes nothing. Not
    // recorded; the document is marked modified. No item moves.
    void name_traces_by_placement();
    // Rebuilds selected_parts (parts whose package has a selected pin pad);
    // with arrangement 0 then copies them to the columns and rows of the
    // pitches [in] (counts rounded, at least 1), the original place left
    // out. Not recorded; the document is marked modified (the selected
    // parts are saved with it). Counts or pitches
    // that are not finite, or more than a million places, change nothing.
    void array_copy_selected_parts(int32_t arrangement, double pitch_x, double pitch_y, double columns,
                                   double rows);
    // Layers gathered from layers (output/operations/component_layers.cpp):
    // one new layer per entry with sources (add_layer's name and kind; a
    // colour other than 0 becomes both colours) holding copies of the items
    // of the listed layers, indices into the list as it was; indices outside
    // it are skipped, as is an entry add_layer refuses. The list becomes
    // layers 0 and 1, the new layers, then the old layers from 2 on, or,
    // with remove_old, without those: the history is reset first (its steps
    // name them), then they are emptied and dropped. Not recorded.
    void make_component_layers(bool remove_old, std::span<const component_layer_spec> specs);
    // The board material (output/operations/board_material.cpp): the layer
    // "FR-4" (kind 41, outside the list) is made when missing; show 1
    // computes it from the outline layers (kind 60) and shows it, any other
    // value hides it. Returns 1. Not recorded.
    int32_t show_fr4_layer(int32_t show);
    void compute_fr4_layer();
    // The first layer of the found-parts kind; when there is none a layer
    // "FindParts" is added at the end. Null when it could not be added.
    gbr_layer* find_parts_layer();

    // The selected pads of the first layer with a selection replaced by
    // openings of the request's pattern clipped to each pad, less the
    // keep-out objects, as one undo step (output/operations/pad_openings.cpp).
    // Returns 0; a refused request (values not finite, no pattern size, too
    // many openings, polycalc missing) changes nothing.
    int32_t make_pad_openings(pad_opening_params& params);

    // --- The drawing origin (work_origin.cpp).
    // Resets the history, then moves everything placed on the board by
    // minus the offset [in], so that the offset becomes the origin: the
    // items of every layer in the list (hidden ones too), the parts, the
    // test points, the marks and the origins. The layers of steps not shown
    // stay where they are. A non-finite offset changes nothing.
    void shift_origin(geo_point offset);

    // --- Host drawing (work_host_drawing.cpp): the visible layers in list
    // order handed to the host as plain geometry (lengths [in], colours
    // 0x00BBGGRR): per layer its colour and index, the labels of its
    // flashes (as the screen shows them), then its merged outline (clear
    // items cut away, arcs flattened) as circles, lines and polygons
    // (rectangles as four-point polygons), then the end. A null callback is
    // skipped. The arc switch and the label receiver are the host's only
    // for the call. The number of layers, visible or not.
    struct host_draw_callbacks {
        void (*layer_colour)(int32_t colour, int32_t index) = nullptr;
        void (*circle)(double x, double y, double diameter) = nullptr;
        void (*line)(double x1, double y1, double x2, double y2, double width) = nullptr;
        void (*polygon)(const geo_point* points, int32_t count) = nullptr;
        void (*layer_end)() = nullptr;
        flash_label_fn label = nullptr;
    };
    int32_t draw_via_host(const host_draw_callbacks& callbacks);
    // --- Pad and outline edits of the selection (work_pad_edits.cpp). Each
    // records what it changed as one edit step, except where said.
    // Active layers are those both visible and editable.
    // The selected pads / paths of the cut layer (the first net-object
    // layer, else the first layer) cut into pieces of length with gaps of
    // gap [in]; 1 when pieces were made and recorded, else 0.
    int32_t cut_pads(double length, double gap);
    int32_t cut_paths(double length, double gap);
    // Opens a step, then grows (shrinks when negative) the selection of
    // every active layer by width [in] when |width| >= 1e-6.
    void expand_selection(double width);
    // Opens a step, then rounds the corners of the selection of every
    // active layer to |radius| when it is at least 1e-6; the number of
    // contours too small to round, summed over the layers.
    int32_t selection_corners_to_arcs(double radius);
    // The pad change of the pad-change layer (the last net-object layer,
    // else layer 0, else layer 1, each only when active with a selection):
    // mode 0 lists the pads (no step), 1 applies in a new step. 0 without
    // such a layer, else the layer's result.
    int32_t pad_change_to(int32_t mode, pad_change_request& request);
    // Traces of the first layer's selection outline at every placement
    // after the first, carried from the first; recorded only when made.
    void pad_multi_copy(std::span<const copy_placement> placements);
    // The flashes of layers a and b (one given twice counts once) about
    // the centre of their bounds: type 1 mirrored in x, 2 in y, 3 a
    // quarter turn, 4 moved by offset; only positions change. The moved
    // flashes are replaced by moved copies in one undo step (none when
    // nothing moved); not drawn.
    void transform_pads(int32_t type, int32_t layer_a, int32_t layer_b, geo_point offset);
    // The array copies of the selection on every layer (see
    // gbr_layer::array_copy_selected), each layer's copies recorded in one
    // step opened when the first are made.
    void array_copy_selected(int32_t type, double a, double b, double c, double d);
    // Type 1 extends the selection of every active layer along chained
    // tracks and arcs, 2 to touching items; not recorded.
    void select_types(int32_t type);
    // The mouse edits of trace outlines on the outline-edit layer (the last
    // net-object layer, else layer 0 while active). record is the host's
    // ten pairs of doubles: the point, the tolerance, and the edit area
    // (pairs 4 to 7; pairs 1 to 4 for the commits 42 and 52). Code 11
    // deletes the vertex at the point (0); 21, 31, 41, 51 pick (1 when a
    // trace was picked, 41 adding 2 and 4 for a previous and a next
    // vertex); 22, 32, 42, 52 commit, one step each (1 when recorded).
    int32_t pad_change_online(int32_t code, double* record);
    // --- Part names, placement texts, character finding, snapping and
    // single-item edits (part_naming.cpp, text_positions.cpp,
    // char_finding_work.cpp, picked_edits.cpp). Lists handed out are the
    // library's, process-wide, valid until the next call of the same kind.
    // Each part takes the text of the text items of the character layers
    // (kind 8) that lie nearest to its position; of two texts nearest one
    // part the later in layer and item order wins.
    void name_parts_from_texts();
    // Every part named prefix + its 1-based place; the number of parts.
    int32_t name_parts_with_prefix(const char* prefix);
    // The texts of the placement-data layers (kind 5, then kind 6), or null
    // and count 0 when there are none.
    const placement_text_record* get_placement_texts(int32_t& count);
    // The selected texts of the character layers relative to the centre of
    // their common bounds (given to box, when not null), or null and count
    // 0 when there are none.
    xy_text_record* selected_text_positions(double* box, int32_t& count);
    // Each record's text becomes the name of the first part (with a
    // package) whose unturned package box at its position holds the
    // record's point moved by point; false, and no name changed, when some
    // record hits no part.
    bool name_parts_at_positions(const xy_text_record* records, int32_t count, geo_point point);
    // Character finding on the layer at index; its results (see
    // gbr_layer::find_characters) or null.
    const char_hit* find_characters(int32_t index, double size, int32_t& count);
    void show_glyph_library(int32_t index);
    void add_glyph_from_selection(int32_t index, const char* text);
    void learn_glyphs(int32_t index);
    // The nearest snap point of the visible layers within radius of p, in
    // out (p when none); whether one was found.
    bool find_near_centre(geo_point p, double radius, geo_point& out);
    // The picked flash takes a standard aperture of the record's kind and
    // sizes, as one undo step (the record then names the flash as it
    // stands); its new D-code number (0 when nothing changed).
    int32_t set_picked_aperture(aperture_pick_record& record);
    // Flips the polarity of the selected items of the visible editable
    // layers. Not recorded.
    void invert_selected_polarity();
    // One stroke-font text in draw mode 2 and colour 0; both restored.
    void draw_text(const char* text, double height, geo_point position, double width, double angle);
    // The display flags of a layer (flagged flashes): the listing, or with
    // an item the view centred on it when the layer holds it; and the last
    // items made into a listed flash's display shape.
    int32_t get_layer_display_flags(int32_t index, const flagged_flash*& list, gbr_item* item);
    int32_t set_layer_display_flags(int32_t entry, const char* text, int32_t count, int32_t mode);
    // The aperture at index of the layer's table takes the view's kind and
    // sizes (gbr_dcode_list::modify_view), one undo step; the flashes of it
    // in every layer on that table get their boxes again.
    void modify_aperture_view(int32_t layer_index, int32_t index, int32_t kind, double size, double size2);
    // The last items of the layer's last sub-layer made one pad (see
    // gbr_sublayer::last_items_to_pad), or with count -1 the last flash
    // labelled; one undo step. Nothing for an index that names no layer
    // or a layer without sub-layers.
    void change_last_items_to_pad(int32_t index, int32_t count, const char* text, int32_t& kind1, int32_t& kind2);
    // The flagged flash of the last listing at entry when it is still on
    // the listed layer; null otherwise.
    gbr_item_flash* listed_display_flag(int32_t entry) const;

    // --- The named-object library, the part-template library and the
    // search that places templates among the pads (work_named_objects.cpp,
    // work_part_library.cpp, work_part_placement.cpp). Arguments as the
    // host's _select_Named and _select_Named_Part give them; pointers are
    // read by command. A library file that exists but cannot be read whole
    // is never written over.
    int64_t named_objects_command(int32_t command, int32_t a, int32_t b, int32_t c, double* p6, void** p7);
    int64_t named_parts_command(int32_t code, int32_t e, int32_t a4, int32_t a5, int32_t a6, int32_t a7, void* p8,
                                const char* p9, void* p11, void* p12);
    // The part editor's save, the pad cache and the extra-pattern cache of
    // this document (work_part_library_p.h); made on first use.
    std::shared_ptr<part_library_state> part_library;
    part_library_state& part_library_of();
    // Command 6 and the caches of commands 601, 602 and 6001.
    int64_t place_part_template(int32_t e, int32_t a4, int32_t a5, double* tolerance, const char** name_out);
    void cache_pad_signatures();
};

// The process's one draw object, made by the first document that could
// bind boardpaint; null until then. It outlives every document.
boardpaint_api::draw_handle shared_draw_object();

}  // namespace dova::boardcore
