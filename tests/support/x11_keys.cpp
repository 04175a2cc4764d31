/*
 * Sends synthetic key events to one X window over a connection of its own. A test checks ok(),
 * gets a key code from keycode() and a window from window_under_pointer(), and passes both to
 * hold(). The two lookups give 0 on failure and hold() refuses 0, so their results can be handed
 * on unchecked.
 */
#include "x11_keys.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace dova::test {

namespace {

// xcb hands out replies from malloc, so they must go back through free, not delete.
template <typename T>
struct freed {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using reply = std::unique_ptr<T, freed<T>>;

}  // namespace

x11_keys::x11_keys() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that too has to be disconnected.
    // connection_ stays null, which is what ok() reports.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        error_ = "no X server at $DISPLAY";
        return;
    }
    connection_ = c;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

x11_keys::~x11_keys() {
    if (connection_) xcb_disconnect(connection_);
}

uint8_t x11_keys::keycode(uint32_t keysym) const {
    if (!connection_) return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const uint8_t first = setup->min_keycode, last = setup->max_keycode;
    const reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<uint8_t>(last - first + 1)), nullptr));
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    // The map is a flat table with `per` keysyms for each key code. If first is 8 and per is 7,
    // code 10 starts at index 14. Any column matches, so a shifted keysym gives its key's code
    // without saying that Shift is needed.
    for (int code = first; code <= last; ++code)
        for (int i = 0; i < per; ++i)
            if (syms[(code - first) * per + i] == keysym) return static_cast<uint8_t>(code);
    return 0;
}

uint32_t x11_keys::window_under_pointer() const {
    if (!connection_) return 0;
    xcb_window_t window = root_;
    for (;;) {
        const reply<xcb_query_pointer_reply_t> p(
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window), nullptr));
        // The walk ends at the window without a child under the pointer. A failed query ends it
        // too, with the last window reached; the root itself counts as none.
        if (!p || p->child == XCB_NONE) return window == root_ ? 0 : window;
        window = p->child;
    }
}

bool x11_keys::hold(uint32_t window, uint8_t keycode, int repeats) {
    if (!connection_ || window == 0 || keycode == 0) return false;
    // Unchecked sends and one flush: the server passes the whole run on at
    // once, so each repeat's release reaches the program with its press, as
    // the server's own auto-repeat delivers them.
    const auto send = [&](uint8_t type, uint32_t time) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = keycode;
        e.time = time;
        e.root = root_;
        e.event = window;
        e.child = XCB_NONE;
        e.same_screen = 1;
        // xcb_send_event reads 32 bytes from this pointer.
        char wire[32] = {};  // the event's wire form
        std::memcpy(wire, &e, sizeof e);
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, wire);
    };
    // With two repeats from 1000000: press at 1000000, release and press at 1000033 and again at
    // 1000066, release at 1000099. The next hold starts at 1001099, well clear of a repeat
    // interval.
    send(XCB_KEY_PRESS, next_time_);
    for (int i = 0; i < repeats; ++i) {
        next_time_ += 33;  // a usual repeat interval
        send(XCB_KEY_RELEASE, next_time_);
        send(XCB_KEY_PRESS, next_time_);
    }
    next_time_ += 33;
    send(XCB_KEY_RELEASE, next_time_);
    next_time_ += 1000;
    // A round trip, then any error the sends caused (a window gone).
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    bool sent = true;
    // Errors of unchecked requests arrive in the event queue with response_type 0. The server
    // handles requests in order, so the reply above means they are already here.
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if (e->response_type == 0) sent = false;
        std::free(e);
    }
    return sent && !xcb_connection_has_error(connection_);
}

}  // namespace dova::test
