#include "odb_packages.h"

#include <algorithm>
#include <limits>

#include "odb_aperture.h"
#include "odb_feature_record.h"
#include "odb_host_region.h"

namespace dova::odb {
namespace {

// Marked on a pin that has a hole; the host then treats it as through-hole.
constexpr double pin_hole_size = 0.0001;  // [inch]
constexpr int64_t slot16_sublayer = 1;
constexpr int64_t slot16_hole = 3;

// A positive whole number written in digits only, or -1.
int32_t whole_number(const std::string& name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    int64_t value = 0;
    for (const char c : name) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) return -1;
    }
    return value >= 1 ? static_cast<int32_t>(value) : -1;
}

void flash(odb_module_state& state, void* sub, int32_t dcode, double x, double y) {
    state.host.add_flash(sub, -1, dcode, 1, x, y, 0);
}

// A placed part through slot 21; a host that registered only the older
// slots gets it through 18 or 17, which carry no mirror flag (the caller
// hands such a host a mirrored package in its place).
void send_part(odb_module_state& state, const odb_component& c, void* package, double angle, bool mirrored,
               int32_t side) {
    if (!odb_lengths_fit({c.x, c.y})) return;
    const reader_callbacks& h = state.host;
    if (h.add_part_ex)
        h.add_part_ex(state.host_context, c.name.c_str(), c.x, c.y, angle, mirrored ? 1 : 0, side, package,
                      c.part_name.c_str(), c.description.c_str(), c.rotation);
    else if (h.add_part_texts)
        h.add_part_texts(state.host_context, c.name.c_str(), c.x, c.y, angle, side, package, c.part_name.c_str(),
                         c.description.c_str(), c.rotation);
    else if (h.add_part)
        h.add_part(state.host_context, c.name.c_str(), c.x, c.y, angle, side, package);
}

// The outline mirrored in x: points and arc centres at -x, arcs turning
// the other way, a rectangle's corner moved to keep its width.
std::vector<odb_outline_shape> mirrored_in_x(const std::vector<odb_outline_shape>& outline) {
    std::vector<odb_outline_shape> out = outline;
    for (odb_outline_shape& shape : out) {
        std::vector<contour_vertex>& v = shape.vertices;
        if (shape.kind == odb_shape_kind::rectangle && v.size() >= 2) {
            v[0].x = -(v[0].x + v[1].x);
            continue;
        }
        for (contour_vertex& c : v) {
            c.x = -c.x;
            if (!c.is_arc) continue;
            c.start_angle = 180 - c.start_angle;
            c.sweep = -c.sweep;
        }
    }
    return out;
}

// The package's body and pins (mirrored in x when asked) into a new host
// package; null when the host gives none.
void* emit_package(odb_module_state& state, const odb_package& p, bool mirror) {
    static const std::string body_name = "body";
    void* package = state.host.add_package(state.host_context, p.name.c_str());
    if (!package) return nullptr;
    const auto shape = [&](const std::vector<odb_outline_shape>& o, int32_t number, const std::string& name) {
        if (mirror) emit_package_shape(state, package, mirrored_in_x(o), number, name);
        else emit_package_shape(state, package, o, number, name);
    };
    shape(p.outline, -1, body_name);
    const std::vector<int32_t> numbers = odb_pin_numbers(p.pins);
    for (std::size_t k = 0; k < p.pins.size(); ++k) {
        const odb_pin& pin = p.pins[k];
        shape(pin.outline, numbers[k], pin.name);
        if (pin.type == 0 || !state.host.package_element || !odb_lengths_fit({pin.x, pin.y})) continue;
        const double position[2] = {mirror ? -pin.x : pin.x, pin.y};
        const double hole = pin_hole_size;
        state.host.package_element(package, slot16_hole, numbers[k], position, &hole);
    }
    return package;
}

}  // namespace

std::vector<int32_t> odb_pin_numbers(const std::vector<odb_pin>& pins) {
    std::vector<int32_t> numbers;
    numbers.reserve(pins.size());
    int64_t next = 1;
    for (const odb_pin& pin : pins) {
        numbers.push_back(whole_number(pin.name));
        next = std::max<int64_t>(next, int64_t{numbers.back()} + 1);
    }
    for (int32_t& n : numbers) {
        if (n >= 1) continue;
        n = next <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(next++) : -1;
    }
    return numbers;
}

void emit_package_shape(odb_module_state& state, void* package, const std::vector<odb_outline_shape>& outline,
                        int32_t pin_number, const std::string& pin_name) {
    if (!state.host.package_element) return;
    void* sub = state.host.package_element(package, slot16_sublayer, pin_number, pin_name.c_str(), nullptr);
    if (!sub) return;
    static const std::string round_name = "Round";
    static const std::string rect_name = "Rect";
    odb_aperture_writer out(state);
    std::vector<arc_vertex> segments;
    bool in_region = false;  // a begin marker went out and its end not yet
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const odb_outline_shape& shape = outline[i];
        const std::vector<contour_vertex>& v = shape.vertices;
        if (shape.kind == odb_shape_kind::contour) {
            // An island and the holes after it are one region: a ring
            // stays a ring, not a disc drawn twice.
            const bool hole_follows = i + 1 < outline.size() && outline[i + 1].kind == odb_shape_kind::contour &&
                                      outline[i + 1].hole;
            if (!shape.hole && hole_follows && !in_region) {
                odb_region_mark(state, sub, region_begin_marker);
                in_region = true;
            }
            if (v.size() >= 2) odb_send_contour(state, sub, !shape.hole, v, 1.0, segments);
            if (in_region && !hole_follows) {
                odb_region_mark(state, sub, region_end_marker);
                in_region = false;
            }
            continue;
        }
        if (!std::all_of(v.begin(), v.end(), [](const contour_vertex& c) { return odb_lengths_fit({c.x, c.y, 2 * c.radius}); }))
            continue;
        if (shape.kind == odb_shape_kind::circle && !v.empty() && state.host.add_flash) {
            const int32_t begun = out.begin(round_name);
            out.circle(true, 0, 0, 2 * v[0].radius);
            flash(state, sub, out.end(begun), v[0].x, v[0].y);
        } else if (shape.kind == odb_shape_kind::rectangle && v.size() >= 2 && state.host.add_flash) {
            // A corner, then the width and height.
            const int32_t begun = out.begin(rect_name);
            out.rect(true, 0, 0, v[1].x, v[1].y);
            flash(state, sub, out.end(begun), v[0].x + v[1].x / 2, v[0].y + v[1].y / 2);
        }
    }
}

void emit_packages_and_parts(odb_module_state& state, const odb_reader& reader) {
    if (!state.odb_current_sublayer) {
        if (!reader.eda_data.empty()) odb_trace_skipped("packages and parts passed over: no layer was opened");
        return;
    }
    if (!state.host.add_package) return;
    // The components of each package, found once for all packages.
    const std::size_t count = reader.eda_data.size();
    std::vector<std::vector<const odb_component*>> top(count), bottom(count);
    for (const auto& [list, placed] : {std::pair{&reader.components.top, &top}, std::pair{&reader.components.bottom, &bottom}})
        for (const odb_component& c : *list)
            if (c.package_reference >= 0 && static_cast<std::size_t>(c.package_reference) < count)
                (*placed)[static_cast<std::size_t>(c.package_reference)].push_back(&c);

    for (std::size_t i = 0; i < count; ++i) {
        const odb_package& p = reader.eda_data[i];
        void* package = emit_package(state, p, false);
        if (!package) continue;
        // A host without slot 21 takes no mirror flag: a mirrored part goes
        // unmirrored onto the package's copy mirrored in x, made once.
        void* mirrored_copy = nullptr;
        const auto send = [&](const odb_component& c, double angle, bool mirrored, int32_t side) {
            if (mirrored && !state.host.add_part_ex) {
                if (!mirrored_copy) mirrored_copy = emit_package(state, p, true);
                if (mirrored_copy) return send_part(state, c, mirrored_copy, angle, false, side);
            }
            send_part(state, c, package, angle, mirrored, side);
        };
        for (const odb_component* c : top[i]) {
            const bool mirrored = c->mirror_text.find('M') != std::string::npos;
            double angle = 360 - c->rotation;
            if (angle < 0) angle += 360;
            send(*c, angle, mirrored, 0);
        }
        for (const odb_component* c : bottom[i]) {
            const bool mirrored = c->mirror_text.find('M') == std::string::npos;
            send(*c, c->rotation, mirrored, 1);
        }
    }
}

}  // namespace dova::odb
