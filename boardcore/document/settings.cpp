/*
 * Holds the process-wide settings and their starting values: atomics, each read and replaced on
 * its own, and the program folder, a plain string turned into code page 936 during static
 * initialisation.
 */
#include "document/settings.h"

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
