/*
 * Gives the monotonic time of std::chrono in milliseconds, cut to whole ones.
 */
#include "ui/clock.h"

#include <chrono>

namespace ui {

std::int64_t steady_clock::now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace ui
