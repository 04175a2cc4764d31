/*
 * Turns one Package into a host package with a numbered sub-layer for each pin it can place. The
 * pins are walked twice: first to find the largest number in use, then in file order to number
 * each pin, open its sub-layer and flash its pad. The numbering object is shared by all pins of
 * the package, while pad shapes come from the aperture records already in the context.
 */
#include "ipc_package.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace dova::ipc {
namespace {

std::optional<int32_t> whole_number_of(const xml_element& pin) {
    const std::string* text = attr_text(pin, "number");
    return text ? ipc_pin_number(*text) : std::nullopt;
}

// Pins keep a positive whole "number"; the others ("A1", "PAD0", none)
// are numbered on from the largest such number of the whole package, so
// that no two pins share a sub-layer because one of them has a name.
class pin_numbering {
public:
    // Must see the whole package before the first pin is numbered. With pins "2", "A1", "7" and
    // "B1" the largest is 7, so A1 becomes 8 and B1 becomes 9.
    explicit pin_numbering(const xml_element& package) {
        for_each_child(package, [&](const xml_element& c) {
            if (!is(c, "Pin")) return;
            if (const auto n = whole_number_of(c)) next_ = std::max<int64_t>(next_, *n);
        });
    }
    // The pin's number; none when the numbers run out of int32.
    std::optional<int32_t> number(const xml_element& pin) {
        if (const auto n = whole_number_of(pin)) return n;
        // Tested before the increment, so the cast below always fits: once 2147483647 is in use, a
        // pin without a whole number gets none.
        if (next_ >= std::numeric_limits<int32_t>::max()) return std::nullopt;
        return static_cast<int32_t>(++next_);
    }

private:
    int64_t next_ = 0;
};

const std::string* non_empty(const std::string* text) { return text && !text->empty() ? text : nullptr; }

void read_pin(ipc_reader_context& ctx, void* package, const std::string& package_name, const xml_element& pin,
              pin_numbering& numbering, std::size_t line) {
    const std::string* name = non_empty(attr_text(pin, "name"));
    const std::string* number_text = non_empty(attr_text(pin, "number"));
    if (!name && !number_text) {
        std::printf("pin without number or name in package %.*s skipped\r\n", ipc_logged_name_max, package_name.c_str());
        return;
    }
    // This may use up a number, so a pin skipped below as unplaceable still leaves the later pins
    // numbered as if it were there.
    const std::optional<int32_t> number = numbering.number(pin);
    if (!number) {
        std::printf("pin %.*s of package %.*s: no pin number left\r\n", ipc_logged_name_max,
                    (name ? name : number_text)->c_str(), ipc_logged_name_max, package_name.c_str());
        return;
    }
    if (ctx.unplaceable(pin, line, ctx.step_path + "/Package[@name='" + package_name + "']")) return;
    void* sub = ctx.pin_layer(package, *number, name ? *name : *number_text);
    // The pin is kept before its pad is looked up, so a pin without a pad is still recorded.
    if (sub) ctx.keep_pin(package, *number, name ? *name : *number_text);

    // A pin without a Location has its pad at 0, 0, with no rotation unless an Xform gives one.
    double rotation = 0, x = 0, y = 0;
    bool mirrored = false;
    const std::string* pad_id = nullptr;
    for_each_child(pin, [&](const xml_element& c) {
        if (is(c, "Xform")) {
            rotation = attr_double(c, "rotation");
            mirrored = attr_flag(c, "mirror");
        } else if (is(c, "Location")) {
            x = attr_double(c, "x");
            y = attr_double(c, "y");
        } else if (is(c, "StandardPrimitiveRef")) {
            pad_id = attr_text(c, "id");
        }
    });
    if (!pad_id) return;
    const ipc_aperture_record* r = ctx.record(*pad_id);
    if (!r || !r->dcode) {
        std::printf("pin %d of package %.*s: no pad %.*s\r\n", *number, ipc_logged_name_max, package_name.c_str(),
                    ipc_logged_name_max, pad_id->c_str());
        return;
    }
    // Comes after the pad lookup, so a missing pad is logged even when the host gave no sub-layer.
    if (!sub) return;
    if (!ctx.flash_pad(sub, r->dcode, x, y, rotation, mirrored, r->mirror_symmetric))
        std::printf("ipcimport: pin %d of package %.*s: mirrored pad shape placed unmirrored\r\n", *number,
                    ipc_logged_name_max, package_name.c_str());
    // Takes the same placement values as the flash above; the two must stay in step.
    ctx.keep_pin_pad(package, *r, x, y, rotation, mirrored);
    std::printf("pin %d \r\n", ++ctx.pins_placed);
}

}  // namespace

std::optional<int32_t> ipc_pin_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        v = v * 10 + (ch - '0');
        // Checked after each digit, so v never exceeds the int32 range before the next
        // multiplication and long texts cannot overflow int64. Leading zeros are accepted: "007"
        // gives 7.
        if (v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    if (v < 1) return std::nullopt;
    return static_cast<int32_t>(v);
}

void ipc_read_package(ipc_reader_context& ctx, const xml_element& package, std::size_t line) {
    const std::string* name = non_empty(attr_text(package, "name"));
    if (!name) {
        std::printf("package without a name skipped\r\n");
        return;
    }
    void* handle = ctx.add_package(*name);
    if (!handle) return;
    // One object for the whole package; built anew per pin, it would hand the same number to every
    // named pin.
    pin_numbering numbering(package);
    for_each_child(package, [&](const xml_element& c) {
        if (is(c, "Pin")) read_pin(ctx, handle, *name, c, numbering, line);
    });
}

}  // namespace dova::ipc
