#include "font_config.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace ui {

font_config_preload::font_config_preload() {
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: Qt reads the configuration when it first needs it.
    }
}

font_config_preload::~font_config_preload() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ui
