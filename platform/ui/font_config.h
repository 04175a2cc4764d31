#pragma once

#include <future>
#include <thread>

namespace ui {

// The system's font configuration (some fifty files of rules and the font
// caches), read on a thread of its own from the start of the program, so
// that the first text the window measures does not wait for it on the
// user-interface thread (about 8 ms). Qt reads the same configuration
// through the same library, which keeps one per process: a Qt that asks
// before this thread is done reads it itself, and the later of the two
// copies is dropped. Joined when the object goes.
class font_config_preload {
public:
    font_config_preload();
    ~font_config_preload();
    font_config_preload(const font_config_preload&) = delete;
    font_config_preload& operator=(const font_config_preload&) = delete;

    // Ready once the configuration is read (at once without a thread).
    std::shared_future<void> ready() const { return ready_; }

private:
    std::shared_future<void> ready_;
    std::thread thread_;
};

}  // namespace ui
