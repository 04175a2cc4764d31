#pragma once

// The contract between boardcore's import host and the reader plug-ins
// (gerberread, drillread, odbimport, cadimport, ipcimport): the callback
// slots the host offers, the records that cross through them, and the
// entries each plug-in exports. Both sides include this header; every
// layout here is fixed because the two sides are built separately.
//
// Units: lengths in the plug-in's unit until the host multiplies them by its
// unit scale (slot 19; 1.0 unless a plug-in sets it), angles in degrees
// counter-clockwise, never scaled. Polarity 1 is dark, any other value clear.
// Narrow texts are code page 936.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "common/draw_records.h"
#include "common/geo_types.h"

// ---- records --------------------------------------------------------------

// Slot 12: the text record shared with boardpaint (common/draw_records.h).
using reader_text_record = text_record;

// Slot 23: copied by the host as they are.
inline constexpr int32_t reader_test_point_bytes = 32;

// Slot 24: the step name, then the datum and two further origin values.
struct reader_step_record {
    const char* name = nullptr;
    double datum_x = 0;
    double datum_y = 0;
    double origin_a = 0;
    double origin_b = 0;
};
static_assert(offsetof(reader_step_record, datum_x) == 8);
static_assert(sizeof(reader_step_record) == 40);

// The option record handed with a Gerber read (plug-in type 1). The host
// itself reads the layer kind, colour and draw flag; the reader reads the
// rest. A format field of -1 leaves that part of the number format to the
// file.
struct GerberReadOptions {
    int64_t reserved = 0;
    int32_t absolute = -1;          // 1 absolute, 0 incremental
    int32_t inch = -1;              // 1 inch, 0 millimetre
    int32_t zero_suppression = -1;  // 1 leading, 2 trailing, 0 none
    int32_t integer_digits = -1;
    int32_t decimal_digits = -1;
    int32_t reserved2 = 0;
    int32_t layer_kind = 0;
    int32_t colour = 0;             // 0x00BBGGRR
    int32_t draw_flag = 0;          // non-zero: new layers are visible
    int32_t ln_new_layer = 0;       // 1: every LN statement starts a new layer
    int32_t lp_new_layer = 0;       // 1: every polarity change starts a new layer
};
static_assert(offsetof(GerberReadOptions, absolute) == 8);
static_assert(offsetof(GerberReadOptions, inch) == 12);
static_assert(offsetof(GerberReadOptions, zero_suppression) == 16);
static_assert(offsetof(GerberReadOptions, integer_digits) == 20);
static_assert(offsetof(GerberReadOptions, decimal_digits) == 24);
static_assert(offsetof(GerberReadOptions, layer_kind) == 32);
static_assert(offsetof(GerberReadOptions, colour) == 36);
static_assert(offsetof(GerberReadOptions, draw_flag) == 40);
static_assert(offsetof(GerberReadOptions, ln_new_layer) == 44);
static_assert(offsetof(GerberReadOptions, lp_new_layer) == 48);
static_assert(sizeof(GerberReadOptions) == 56);

// Zero suppression codes of the drill records (note: not the Gerber record's).
enum drill_zero_code : int32_t {
    drill_zeros_leading = 1,   // leading zeros left out
    drill_zeros_trailing = 2,  // trailing zeros left out
    drill_zeros_none = 3,
};

// The five format values that drillread's detector fills; they are also the
// first five fields of DrillReadOptions, which callers may pass in its place.
struct DrillFormatInfo {
    int32_t mode = 1;             // 1 absolute, any other value incremental
    int32_t units = 1;            // 1 inch, any other value metric
    int32_t zero_suppression = 1; // drill_zero_code; other values: none
    int32_t integer_digits = 2;
    int32_t decimal_digits = 4;
};
static_assert(sizeof(DrillFormatInfo) == 20);

// The option record handed with a drill read (plug-in type 10).
struct DrillReadOptions {
    int32_t mode = 1;              // 1 absolute, 2 incremental
    int32_t units = 1;             // 1 inch, 2 metric
    int32_t zero_suppression = 1;  // drill_zero_code
    int32_t integer_digits = 2;
    int32_t decimal_digits = 4;
    int32_t reserved = 0;
    int32_t layer_kind = 50;
    int32_t colour = 0;
    int32_t draw_flag = 0;
};
static_assert(offsetof(DrillReadOptions, integer_digits) == 12);
static_assert(offsetof(DrillReadOptions, decimal_digits) == 16);
static_assert(offsetof(DrillReadOptions, layer_kind) == 24);
static_assert(offsetof(DrillReadOptions, colour) == 28);
static_assert(offsetof(DrillReadOptions, draw_flag) == 32);
static_assert(sizeof(DrillReadOptions) == 36);

// Slot 25: one step-and-repeat of a step inside another. The child name may
// carry its line end; the host reads it up to the first CR or LF.
struct reader_repeat_record {
    const char* parent_name = nullptr;  // the step whose header holds the entry
    const char* child_name = nullptr;   // the step placed
    double x = 0;
    double y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t angle = 0;   // degrees, whole
    int32_t mirror = 0;  // 1 mirrored
    // The spacing and the angle as the step header gives them: the 32-bit
    // fields above cut a spacing of 1.2 to 1 (in the file's units), so the
    // host places copies by these.
    double pitch_x = 0;  // [inch]
    double pitch_y = 0;  // [inch]
    double turn = 0;     // [degrees]
};
static_assert(offsetof(reader_repeat_record, child_name) == 8);
static_assert(offsetof(reader_repeat_record, x) == 16);
static_assert(offsetof(reader_repeat_record, y) == 24);
static_assert(offsetof(reader_repeat_record, dx) == 32);
static_assert(offsetof(reader_repeat_record, dy) == 36);
static_assert(offsetof(reader_repeat_record, nx) == 40);
static_assert(offsetof(reader_repeat_record, ny) == 44);
static_assert(offsetof(reader_repeat_record, angle) == 48);
static_assert(offsetof(reader_repeat_record, mirror) == 52);
static_assert(offsetof(reader_repeat_record, pitch_x) == 56);
static_assert(offsetof(reader_repeat_record, pitch_y) == 64);
static_assert(offsetof(reader_repeat_record, turn) == 72);
static_assert(sizeof(reader_repeat_record) == 80);

// ---- host callbacks ----------------------------------------------------------
// `sub` is a sub-layer handle from slot 1, 16 or host_next_layer; `work` the
// document handed to _AB; `ignored` an int the host does not read.

extern "C" {
using host_open_layer_fn = void* (*)(void* work, const char* name, int32_t kind);        // 1
using host_begin_aperture_fn = void* (*)(void* sub, int32_t dcode, const char* name);    // 2
using host_aperture_circle_fn = int32_t (*)(void* sub, int32_t polarity, double x, double y,
                                            double diameter);                            // 3
using host_aperture_rect_fn = int32_t (*)(void* sub, int32_t polarity, double x, double y,
                                          double width, double height);                  // 4
using host_aperture_polygon_fn = int32_t (*)(void* sub, int32_t polarity, geo_point* points,
                                             int32_t count);                             // 5
using host_aperture_track_fn = int32_t (*)(void* sub, int32_t polarity, double width, double x1,
                                           double y1, double x2, double y2);             // 6
using host_end_aperture_fn = int32_t (*)(void* sub);                                     // 7
using host_add_flash_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode, int32_t polarity,
                                      double x, double y, double angle);                 // 8
using host_add_trace_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode, int32_t polarity,
                                      geo_point* points, int32_t count);                 // 9
using host_add_region_fn = int32_t (*)(void* sub, int32_t ignored, int32_t polarity,
                                       geo_point* points, int32_t count);                // 10
using host_add_arc_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode, int32_t polarity,
                                    double centre_x, double centre_y, double diameter,
                                    double start_angle, double end_angle);               // 11
using host_add_text_fn = int32_t (*)(void* sub, int32_t ignored, reader_text_record* text);  // 12
using host_progress_fn = int32_t (*)(int32_t percent);                                   // 14
using host_add_package_fn = void* (*)(void* work, const char* name);                    // 15
using host_package_element_fn = void* (*)(void* package, int64_t kind, int32_t pin,
                                          const void* data, const double* hole);         // 16
using host_add_part_fn = int32_t (*)(void* work, const char* name, double x, double y,
                                     double angle, int32_t side, void* package);         // 17
using host_add_part_texts_fn = int32_t (*)(void* work, const char* name, double x, double y,
                                           double angle, int32_t side, void* package,
                                           const char* text1, const char* text2,
                                           double value);                                // 18
using host_set_unit_scale_fn = double (*)(double factor);                                // 19
using host_add_flash_ex_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode,
                                         int32_t polarity, double x, double y, double angle,
                                         int32_t contour);                               // 20
using host_add_part_ex_fn = int32_t (*)(void* work, const char* name, double x, double y,
                                        double angle, int32_t mirror, int32_t side,
                                        void* package, const char* text1, const char* text2,
                                        double value);                                   // 21
using host_add_test_points_fn = int32_t (*)(void* work, const void* records, int32_t count);  // 23
using host_close_step_fn = void (*)(void* work, const reader_step_record* step);          // 24
using host_repeat_step_fn = int32_t (*)(void* work, const void* record);                 // 25
using host_add_arc_region_fn = int32_t (*)(void* sub, int32_t ignored, int32_t polarity,
                                           arc_vertex* segments, int32_t count);         // 26
using host_add_arc_trace_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode,
                                          int32_t polarity, arc_vertex* segments,
                                          int32_t count);                                // 27
using host_choose_step_fn = int32_t (*)(const char* step_names);                         // 28
// Outside the table: the Gerber reader's 16th registration argument, and
// the DXF reader's 13th.
using host_next_layer_fn = void* (*)(void* work, const char* name, int32_t kind);
using host_add_polyline_fn = int32_t (*)(void* sub, int32_t ignored, int32_t dcode,
                                         int32_t polarity, geo_point* points, int32_t count,
                                         uint8_t closed);
}

// Slot numbers of reader_host_table.
enum reader_slot : int {
    slot_open_layer = 1,
    slot_begin_aperture = 2,
    slot_aperture_circle = 3,
    slot_aperture_rect = 4,
    slot_aperture_polygon = 5,
    slot_aperture_track = 6,
    slot_end_aperture = 7,
    slot_add_flash = 8,
    slot_add_trace = 9,
    slot_add_region = 10,
    slot_add_arc = 11,
    slot_add_text = 12,
    slot_progress = 14,
    slot_add_package = 15,
    slot_package_element = 16,
    slot_add_part = 17,
    slot_add_part_texts = 18,
    slot_set_unit_scale = 19,
    slot_add_flash_ex = 20,
    slot_add_part_ex = 21,
    slot_add_test_points = 23,
    slot_close_step = 24,
    slot_repeat_step = 25,
    slot_add_arc_region = 26,
    slot_add_arc_trace = 27,
    slot_choose_step = 28,
};
// The table is 285 pointers; slots 0, 13, 22 and 29 onwards are null.
inline constexpr int reader_host_table_size = 285;

// Counts for slots 10 and 26 that bracket the items of one region.
inline constexpr int32_t region_begin_marker = -100;
inline constexpr int32_t region_end_marker = -101;
// Name argument of slot 1 asking for a new sub-layer of the last layer.
inline const char* const new_sublayer_name = reinterpret_cast<const char*>(static_cast<intptr_t>(-101));

// The callbacks a plug-in keeps, typed, one member per slot.
struct reader_callbacks {
    host_open_layer_fn open_layer = nullptr;
    host_begin_aperture_fn begin_aperture = nullptr;
    host_aperture_circle_fn aperture_circle = nullptr;
    host_aperture_rect_fn aperture_rect = nullptr;
    host_aperture_polygon_fn aperture_polygon = nullptr;
    host_aperture_track_fn aperture_track = nullptr;
    host_end_aperture_fn end_aperture = nullptr;
    host_add_flash_fn add_flash = nullptr;
    host_add_trace_fn add_trace = nullptr;
    host_add_region_fn add_region = nullptr;
    host_add_arc_fn add_arc = nullptr;
    host_add_text_fn add_text = nullptr;
    host_add_polyline_fn add_polyline = nullptr;  // the DXF reader's 13th registration argument
    host_progress_fn progress = nullptr;
    host_add_package_fn add_package = nullptr;
    host_package_element_fn package_element = nullptr;
    host_add_part_fn add_part = nullptr;
    host_add_part_texts_fn add_part_texts = nullptr;
    host_add_arc_region_fn add_arc_region = nullptr;
    host_add_arc_trace_fn add_arc_trace = nullptr;
    host_next_layer_fn next_layer = nullptr;
    host_set_unit_scale_fn set_unit_scale = nullptr;
    host_add_flash_ex_fn add_flash_ex = nullptr;
    host_add_part_ex_fn add_part_ex = nullptr;
    host_add_test_points_fn add_test_points = nullptr;
    host_close_step_fn close_step = nullptr;
    host_repeat_step_fn repeat_step = nullptr;
    host_choose_step_fn choose_step = nullptr;
};

// The typed callbacks of a reader_host_table (slots 1 to 12, 14 to 21 and
// 23 to 28; host_next_layer is not in the table). The table is the host's,
// reader_host_table_size pointers long, and only valid during the call that
// hands it over: a plug-in copies what it needs and never keeps the array.
// A null table gives no callbacks.
inline reader_callbacks reader_callbacks_from_table(void* const* table) {
    reader_callbacks c;
    if (!table) return c;
    const auto take = [table](auto& member, reader_slot slot) {
        member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(table[slot]);
    };
    take(c.open_layer, slot_open_layer);
    take(c.begin_aperture, slot_begin_aperture);
    take(c.aperture_circle, slot_aperture_circle);
    take(c.aperture_rect, slot_aperture_rect);
    take(c.aperture_polygon, slot_aperture_polygon);
    take(c.aperture_track, slot_aperture_track);
    take(c.end_aperture, slot_end_aperture);
    take(c.add_flash, slot_add_flash);
    take(c.add_trace, slot_add_trace);
    take(c.add_region, slot_add_region);
    take(c.add_arc, slot_add_arc);
    take(c.add_text, slot_add_text);
    take(c.progress, slot_progress);
    take(c.add_package, slot_add_package);
    take(c.package_element, slot_package_element);
    take(c.add_part, slot_add_part);
    take(c.add_part_texts, slot_add_part_texts);
    take(c.set_unit_scale, slot_set_unit_scale);
    take(c.add_flash_ex, slot_add_flash_ex);
    take(c.add_part_ex, slot_add_part_ex);
    take(c.add_test_points, slot_add_test_points);
    take(c.close_step, slot_close_step);
    take(c.repeat_step, slot_repeat_step);
    take(c.add_arc_region, slot_add_arc_region);
    take(c.add_arc_trace, slot_add_arc_trace);
    take(c.choose_step, slot_choose_step);
    return c;
}
static_assert(slot_choose_step < reader_host_table_size);

// The other way: the callbacks' slots written into a table of
// reader_host_table_size pointers; every other entry is set null.
inline void reader_table_from_callbacks(const reader_callbacks& c, void** table) {
    for (int i = 0; i < reader_host_table_size; ++i) table[i] = nullptr;
    const auto put = [table](reader_slot slot, auto fn) { table[slot] = reinterpret_cast<void*>(fn); };
    put(slot_open_layer, c.open_layer);
    put(slot_begin_aperture, c.begin_aperture);
    put(slot_aperture_circle, c.aperture_circle);
    put(slot_aperture_rect, c.aperture_rect);
    put(slot_aperture_polygon, c.aperture_polygon);
    put(slot_aperture_track, c.aperture_track);
    put(slot_end_aperture, c.end_aperture);
    put(slot_add_flash, c.add_flash);
    put(slot_add_trace, c.add_trace);
    put(slot_add_region, c.add_region);
    put(slot_add_arc, c.add_arc);
    put(slot_add_text, c.add_text);
    put(slot_progress, c.progress);
    put(slot_add_package, c.add_package);
    put(slot_package_element, c.package_element);
    put(slot_add_part, c.add_part);
    put(slot_add_part_texts, c.add_part_texts);
    put(slot_set_unit_scale, c.set_unit_scale);
    put(slot_add_flash_ex, c.add_flash_ex);
    put(slot_add_part_ex, c.add_part_ex);
    put(slot_add_test_points, c.add_test_points);
    put(slot_close_step, c.close_step);
    put(slot_repeat_step, c.repeat_step);
    put(slot_add_arc_region, c.add_arc_region);
    put(slot_add_arc_trace, c.add_arc_trace);
    put(slot_choose_step, c.choose_step);
}

// The typed callbacks of the 18-argument _AC registration, in its argument
// order: slots 1 to 12, a null in place of slot 13, then 14 to 18.
inline reader_callbacks reader_callbacks_from_register(
    host_open_layer_fn open_layer, host_begin_aperture_fn begin_aperture, host_aperture_circle_fn aperture_circle,
    host_aperture_rect_fn aperture_rect, host_aperture_polygon_fn aperture_polygon,
    host_aperture_track_fn aperture_track, host_end_aperture_fn end_aperture, host_add_flash_fn add_flash,
    host_add_trace_fn add_trace, host_add_region_fn add_region, host_add_arc_fn add_arc, host_add_text_fn add_text,
    host_progress_fn progress, host_add_package_fn add_package, host_package_element_fn package_element,
    host_add_part_fn add_part, host_add_part_texts_fn add_part_texts) {
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = aperture_circle;
    c.aperture_rect = aperture_rect;
    c.aperture_polygon = aperture_polygon;
    c.aperture_track = aperture_track;
    c.end_aperture = end_aperture;
    c.add_flash = add_flash;
    c.add_trace = add_trace;
    c.add_region = add_region;
    c.add_arc = add_arc;
    c.add_text = add_text;
    c.progress = progress;
    c.add_package = add_package;
    c.package_element = package_element;
    c.add_part = add_part;
    c.add_part_texts = add_part_texts;
    return c;
}

// The typed callbacks of the DXF reader's 15-argument _AC, in its argument
// order: slots 1 to 12, host_add_polyline, slots 26 and 27.
inline reader_callbacks reader_callbacks_from_cad_register(
    host_open_layer_fn open_layer, host_begin_aperture_fn begin_aperture, host_aperture_circle_fn aperture_circle,
    host_aperture_rect_fn aperture_rect, host_aperture_polygon_fn aperture_polygon,
    host_aperture_track_fn aperture_track, host_end_aperture_fn end_aperture, host_add_flash_fn add_flash,
    host_add_trace_fn add_trace, host_add_region_fn add_region, host_add_arc_fn add_arc, host_add_text_fn add_text,
    host_add_polyline_fn add_polyline, host_add_arc_region_fn add_arc_region, host_add_arc_trace_fn add_arc_trace) {
    reader_callbacks c = reader_callbacks_from_register(
        open_layer, begin_aperture, aperture_circle, aperture_rect, aperture_polygon, aperture_track, end_aperture,
        add_flash, add_trace, add_region, add_arc, add_text, nullptr, nullptr, nullptr, nullptr, nullptr);
    c.add_polyline = add_polyline;
    c.add_arc_region = add_arc_region;
    c.add_arc_trace = add_arc_trace;
    return c;
}

// ---- plug-in entries -------------------------------------------------------------
// _AA writes an identification text of at most reader_id_text_max bytes,
// the terminating zero included; hosts pass a buffer at least that large.
inline constexpr int reader_id_text_max = 64;

// Plug-in type of each reader, as the host's read export takes it.
enum reader_type : int32_t {
    reader_type_gerber = 1,
    reader_type_odb = 5,
    reader_type_cad = 6,
    reader_type_ipc = 7,
    reader_type_drill = 10,
};

// File kinds that gerberread's _ZA reports.
enum gerber_file_kind : int32_t {
    file_kind_unknown = 0,
    file_kind_rs274x = 1,
    file_kind_rs274d = 2,
    file_kind_drill = 3,
};

// Paths cross as zero-terminated UTF-16 of at most this many units; a longer
// or unterminated text is refused rather than scanned without end.
inline constexpr std::size_t reader_path_max_units = 32768;

// The path text up to its zero; empty when there is none in reach.
inline std::u16string_view reader_path_text(const char16_t* path) {
    if (!path) return {};
    for (std::size_t n = 0; n < reader_path_max_units; ++n)
        if (path[n] == u'\0') return {path, n};
    return {};
}

extern "C" {
using reader_identify_fn = void (*)(char* buffer);
// Types 1 and 10 take the path as UTF-16; type 6 as code page 936.
using reader_read_wide_fn = int32_t (*)(const char16_t* path, void* work, void* options,
                                        const char* host_folder);
using reader_read_narrow_fn = int32_t (*)(const char* path, void* work, void* options,
                                          const char* host_folder);
using reader_take_table_fn = void (*)(void** table);
// _AC_ex2: slots 1 to 12, 14, 26, 27, then host_next_layer.
using reader_register_gerber_fn = void (*)(
    host_open_layer_fn, host_begin_aperture_fn, host_aperture_circle_fn, host_aperture_rect_fn,
    host_aperture_polygon_fn, host_aperture_track_fn, host_end_aperture_fn, host_add_flash_fn,
    host_add_trace_fn, host_add_region_fn, host_add_arc_fn, host_add_text_fn, host_progress_fn,
    host_add_arc_region_fn, host_add_arc_trace_fn, host_next_layer_fn);
// The 18-argument _AC: slots 1 to 12, a null, 14, 15, 16, 17, 18.
using reader_register_fn = void (*)(
    host_open_layer_fn, host_begin_aperture_fn, host_aperture_circle_fn, host_aperture_rect_fn,
    host_aperture_polygon_fn, host_aperture_track_fn, host_end_aperture_fn, host_add_flash_fn,
    host_add_trace_fn, host_add_region_fn, host_add_arc_fn, host_add_text_fn, void* unused,
    host_progress_fn, host_add_package_fn, host_package_element_fn, host_add_part_fn,
    host_add_part_texts_fn);
// gerberread's detector: path, then notation ('A'/'I'), units ('E'/'M'),
// zeros ('L'/'T'/'N'), integer and decimal digits; returns gerber_file_kind.
using gerber_detect_fn = int32_t (*)(const char16_t* path, char* notation, char* units, char* zeros,
                                     int32_t* integer_digits, int32_t* decimal_digits);
// drillread's detector.
using drill_detect_fn = int32_t (*)(const char16_t* path, DrillFormatInfo* info);
// The DXF reader's 15-argument _AC: slots 1 to 12, host_add_polyline, 26, 27.
using reader_register_cad_fn = void (*)(
    host_open_layer_fn, host_begin_aperture_fn, host_aperture_circle_fn, host_aperture_rect_fn,
    host_aperture_polygon_fn, host_aperture_track_fn, host_end_aperture_fn, host_add_flash_fn,
    host_add_trace_fn, host_add_region_fn, host_add_arc_fn, host_add_text_fn, host_add_polyline_fn,
    host_add_arc_region_fn, host_add_arc_trace_fn);
// The DXF reader keeps its drawing after _AB: _AB_add emits it again into
// the document at the magnitude of the scale, _AB_end frees it. Both return 1.
using reader_read_again_fn = int32_t (*)(void* work, double scale);
using reader_read_end_fn = int32_t (*)();
}
