#include "font_config.h"

#include <fontconfig/fontconfig.h>

#include <system_error>
#include <utility>

namespace ui {

font_config_preload::font_config_preload() {
    std::promise<void> read;
    ready_ = read.get_future().share();
    try {
        thread_ = std::thread([read = std::move(read)]() mutable {
            FcInit();
            read.set_value();
        });
    } catch (const std::system_error&) {
        // No thread: Qt reads the configuration when it first needs it. The
        // promise went with the thread that was not made: ready() is ready.
    }
}

font_config_preload::~font_config_preload() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ui
