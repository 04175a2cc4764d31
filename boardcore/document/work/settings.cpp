/*
 * Holds the start values of the settings shared by every document, and moves the trace group
 * counter by atomic operations so that concurrent callers never lower it.
 */
#include "document/work/settings.h"

#include "dynlib/dynlib.h"
#include "fs/fs.h"

namespace dova::boardcore {

std::atomic<int32_t> app_mode{app_mode_main};
std::string program_dir = dova::platform::gbk_from_path(dova::platform::program_folder());
std::atomic<int32_t> reader_state{reader_idle};
std::atomic<int32_t> dcode_keep_numbers{0};
std::atomic<int32_t> current_item_tag{0};
std::atomic<int32_t> current_draw_mode{DRAW_FILLED};
std::atomic<text_outline_fn> text_outline_callback{nullptr};
std::atomic<flash_label_fn> flash_label_callback{nullptr};
std::atomic<const dova::env_color_table*> host_settings{nullptr};
std::atomic<int32_t> trace_group_counter{1};
std::atomic<int32_t> ready_batch_counter{0};

// fetch_add returns the value before the addition, hence the second + 1: with the counter at 1,
// the first call stores and returns 2.
int32_t new_trace_group() { return trace_group_counter.fetch_add(1) + 1; }

void note_trace_group_read(int32_t group) {
    int32_t now = trace_group_counter.load();
    // A failed exchange reloads now, so the test repeats against the latest value: from 5, group 9
    // stores 9, while group 3 changes nothing.
    while (group > now && !trace_group_counter.compare_exchange_weak(now, group)) {
    }
}

}  // namespace dova::boardcore

// Work object.
namespace dova::boardcore {

std::string pads_layer_name = "PADS";
std::string ready_pads_layer_name = "ReadyPads";
std::atomic<int32_t> read_layer_kind{0};
std::atomic<int32_t> read_layer_colour{0};
std::atomic<int32_t> read_layer_visible{0};
std::atomic<host_status_fn> host_status_callback{nullptr};
std::atomic<int32_t> layer_para_cursor{0};
std::atomic<int32_t> layer_para_ex_cursor{0};

int32_t no_host_progress(int32_t) { return 1; }  // go on
void no_host_status(const char*) {}

}  // namespace dova::boardcore
