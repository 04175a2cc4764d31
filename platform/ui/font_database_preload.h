#pragma once

#include <future>
#include <thread>

namespace ui {

// Qt's list of the system's fonts and the fallbacks of the application's
// font, made on a thread of its own once the application object exists,
// while the program reads its settings and builds its window: the window's
// first text finds them made rather than making them on the user-interface
// thread. Qt's font database serves every thread under its own lock; the
// faces the thread loads for its own measuring stay with it. The thread
// starts on them once the font configuration it is given is ready, so that
// the configuration is not read twice. Joined when the object goes: made
// after the application object, it goes before it.
class font_database_preload {
public:
    explicit font_database_preload(std::shared_future<void> configuration);
    ~font_database_preload();
    font_database_preload(const font_database_preload&) = delete;
    font_database_preload& operator=(const font_database_preload&) = delete;

private:
    std::thread thread_;
};

}  // namespace ui
