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
std::atomic<int32_t> group_counter{0};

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

int32_t no_host_progress(int32_t) { return 0; }
void no_host_status(const char*) {}

}  // namespace dova::boardcore
