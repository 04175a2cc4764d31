#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/geo_types.h"
#include "common/host_settings.h"
#include "document/reading/host_progress.h"
#include "document/bindings/polycalc_binding.h"

namespace dova::boardcore {

// boardcore's process-wide settings: one set per loaded library, shared by
// every document. Each value is defined once; the other names it goes by
// are references to it, so two names can never drift apart. Two settings
// live beside the code that owns them and are gathered here:
//   worker_thread_count, worker_threads_for_polycalc()  (polycalc_binding.h)
//   host_progress_callback                               (host_progress.h)
// Numbers and callbacks are atomics because pool workers read them while
// the user-interface thread may set them; program_dir is set on the
// user-interface thread before documents are made.

// The application mode. The main program runs in app_mode_main; the other
// modes change single behaviours of the Parts that test them.
inline constexpr int32_t app_mode_aperture_view = 11;
inline constexpr int32_t app_mode_inspection = 21;
inline constexpr int32_t app_mode_main = 22;
inline constexpr int32_t app_mode_placement_export = 31;
extern std::atomic<int32_t> app_mode;

// The folder of the program files, code page 936 text. A copy: the host's
// buffer need not outlive the call that set it. The program folder until a
// host sets another.
extern std::string program_dir;

// What read runs now.
inline constexpr int32_t reader_idle = 0;
inline constexpr int32_t reader_plugin = 1;  // ODB++, DXF/DWG or IPC-2581 read ran or runs
inline constexpr int32_t reader_gerber = 2;  // a Gerber or drill read runs
extern std::atomic<int32_t> reader_state;

// 1 while an ODB++ read runs: apertures keep the numbers the reader gives
// them, repeats included.
extern std::atomic<int32_t> dcode_keep_numbers;

// The tag the item adders give every new item (0 at start).
extern std::atomic<int32_t> current_item_tag;

// The draw mode the document stores before it paints its layers.
inline constexpr int32_t DRAW_FILLED = 0;
inline constexpr int32_t DRAW_OUTLINE = 1;
inline constexpr int32_t DRAW_CENTRELINE = 2;
extern std::atomic<int32_t> current_draw_mode;

// The host's text outliner: given a text height [in], line texts (code page
// 936) and their count, a point stream of outline polylines, each ended by a
// point whose x is -100 or less, two such ends in a row ending the stream.
// The stream stays the host's until its next call. Null until the host sets it.
using text_outline_fn = const geo_point* (*)(double height, const char* const* lines, int32_t count);
extern std::atomic<text_outline_fn> text_outline_callback;

// The host's receiver of flash label boxes: corners (x1, y1), (x2, y2) [in],
// the label text and its angle [deg]. Null until the host sets it.
using flash_label_fn = void (*)(double x1, double y1, double x2, double y2, const char* text, double angle);
extern std::atomic<flash_label_fn> flash_label_callback;

// The host's settings record (placement colour, initial layer colours);
// the host keeps it alive. Null until the host gives one.
extern std::atomic<const dova::env_color_table*> host_settings;
// The colour of placement outlines in the host's record.
inline constexpr int env_placement_colour_index = 3;

// The one counter of trace groups, shared by every document: the highest
// group number given out or read (1 at load). New groups take the next
// number; a project read raises it past every group it reads, so a group
// made later never shares a number with one read.
extern std::atomic<int32_t> trace_group_counter;
// The next group number, taken from the counter.
int32_t new_trace_group();
// Raises the counter to at least group.
void note_trace_group_read(int32_t group);
// The last batch number given to pads made ready (0 at load, never reset);
// each batch takes the next.
extern std::atomic<int32_t> ready_batch_counter;

// Other names of the same settings.
inline std::atomic<int32_t>& worker_count = worker_thread_count;
inline std::atomic<int32_t>& calc_thread_count = worker_thread_count;
inline std::atomic<host_progress_fn>& progress_callback = host_progress_callback;
inline std::atomic<int32_t>& keep_dcode_numbers = dcode_keep_numbers;
inline std::atomic<flash_label_fn>& host_text_callback = flash_label_callback;

}  // namespace dova::boardcore

// Work object.
namespace dova::boardcore {

// Names of the two pad layers a first layer brings along in the main mode
// (code page 936). A name longer than pad_layer_name_max bytes is refused.
inline constexpr size_t pad_layer_name_max = 127;
extern std::string pads_layer_name;        // "PADS"
extern std::string ready_pads_layer_name;  // "ReadyPads"

// The layer parameters of a Gerber or drill read, from the caller's option
// record: kind (applied only from 11 to 60), both colours, visible flag.
extern std::atomic<int32_t> read_layer_kind;
extern std::atomic<int32_t> read_layer_colour;
extern std::atomic<int32_t> read_layer_visible;

// The host's stage reporter: the name of the stage that starts.
using host_status_fn = void (*)(const char* stage);
extern std::atomic<host_status_fn> host_status_callback;
// What the progress and status callbacks are set back to: reports nothing.
int32_t no_host_progress(int32_t percent);
void no_host_status(const char* stage);

// The host enumerates layers with two cursors shared by every document:
// one for the plain parameters, one for the parameter record.
extern std::atomic<int32_t> layer_para_cursor;
extern std::atomic<int32_t> layer_para_ex_cursor;

}  // namespace dova::boardcore
