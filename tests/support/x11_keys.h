#pragma once

// A key held on the X server, driven explicitly: the events X11 sends for
// a held key (a press, then a release and a press sharing a timestamp for
// each repeat, then the release) sent straight to a window, so that a test
// depends neither on the server's auto-repeat delay and rate nor on when
// the repeats come.

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace dova::test {

class x11_keys {
public:
    x11_keys();  // connects to $DISPLAY
    ~x11_keys();
    x11_keys(const x11_keys&) = delete;
    x11_keys& operator=(const x11_keys&) = delete;
    bool ok() const { return connection_ != nullptr; }
    const std::string& error() const { return error_; }

    // The keycode of a keysym in the server's current map; 0 when none.
    uint8_t keycode(uint32_t keysym) const;
    // The window under the pointer, deepest child first: where a server
    // without a window manager sends keys. 0 when none.
    uint32_t window_under_pointer() const;
    // Press, `repeats` release-and-press pairs, release, sent to the window
    // at one go; the window's program sees them as X11 delivers a key held
    // for `repeats` auto-repeat intervals.
    bool hold(uint32_t window, uint8_t keycode, int repeats);

private:
    ::xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t next_time_ = 1000000;  // server times of the sent events [ms]
    std::string error_;
};

}  // namespace dova::test
