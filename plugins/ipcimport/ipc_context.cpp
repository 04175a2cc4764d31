/*
 * Holds what one read has gathered so far and turns it into calls on the host's callbacks. Lengths
 * arrive in file units and are multiplied by k() on the way out, which stays 1 when the host took
 * the unit factor itself. Apertures are built between begin_aperture and end_aperture, and their
 * numbers go into records that are later looked up by id or by width. Packages are kept by name
 * for the parts placed on them, together with their pins when the host cannot mirror a part. Where
 * the host left a callback out, the call is dropped or an older callback stands in.
 */
#include "ipc_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text/text.h"

namespace dova::ipc {
namespace {

constexpr double inches_per_mm = 1.0 / 25.4;
constexpr double inches_per_micron = 1.0 / 25400.0;
// Diameters beyond this are not indexed for reuse: their band number
// would not fit [inch].
constexpr double largest_indexed_in = 1e6;

// Diameters closer than same_width_in fall in the same or a neighbouring band: 2.9e-8 is in band 2
// and 3.1e-8 in band 3, which is why round_aperture_for_width looks at three bands. At the limit
// of 1e6 inches the number is about 1e14, which int64_t holds.
int64_t band_of(double inches) { return static_cast<int64_t>(std::floor(inches / same_width_in)); }

}  // namespace

double ipc_units_factor(const std::string* units) {
    if (!units) return 1.0;
    if (*units == "MILLIMETER") return inches_per_mm;
    if (*units == "MICRON") return inches_per_micron;
    return 1.0;
}

ipc_reader_context::ipc_reader_context(const reader_callbacks& host, void* work) : host_(host), work_(work) {}

void ipc_reader_context::apply_units(const xml_element& e) {
    const std::string* units = attr_text(e, "units");
    // An element without units leaves the factor in force as it was, whereas ipc_units_factor
    // reads a missing text as inches.
    if (!units) return;
    factor_ = ipc_units_factor(units);
    if (host_.set_unit_scale) {
        // Only one side may scale. Once the host has the factor, multiplying here as well would
        // apply it twice.
        host_.set_unit_scale(factor_);
        self_scale_ = 1.0;
    } else {
        self_scale_ = factor_;
    }
}

std::string ipc_reader_context::host_text(std::string_view utf8) const {
    if (utf8.size() > ipc_host_text_max) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so no
        // character is split. A three-byte character starting at byte 1022 moves the cut from 1023
        // to 1022 and is left out whole.
        std::size_t cut = ipc_host_text_max;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
        std::printf("name of %zu bytes cut to %zu\r\n", utf8.size(), cut);
        utf8 = utf8.substr(0, cut);
    }
    return platform::utf8_to_gbk(utf8);
}

void ipc_reader_context::scale(std::vector<geo_point>& points) const {
    if (k() == 1.0) return;
    for (geo_point& p : points) p.x *= k(), p.y *= k();
}

// ---- layers

void* ipc_reader_context::open_layer(std::string_view utf8_name) {
    if (!host_.open_layer) return nullptr;
    const std::string name = host_text(utf8_name);
    return host_.open_layer(work_, name.c_str(), 0);
}

void ipc_reader_context::add_layer(std::string_view utf8_name, bool bottom) {
    // emplace keeps the first entry of a name, so a repeated layer is stored but lookups still
    // find the earlier one. The size before push_back is the index the new entry will have.
    layer_by_name_.emplace(std::string(utf8_name), layers_.size());
    layers_.push_back({std::string(utf8_name), open_layer(utf8_name), bottom});
}

void* ipc_reader_context::layer_sub(const std::string& name) const {
    const auto it = layer_by_name_.find(name);
    // Null stands both for an unknown name and for a layer the host did not open.
    return it == layer_by_name_.end() ? nullptr : layers_[it->second].sub;
}

bool ipc_reader_context::layer_bottom(const std::string& name) const {
    const auto it = layer_by_name_.find(name);
    return it != layer_by_name_.end() && layers_[it->second].bottom;
}

// ---- apertures

bool ipc_reader_context::begin_aperture(int32_t requested, std::string_view utf8_name) {
    // Cleared first, so that after a failed start the shape calls do nothing and end_aperture
    // returns 0. aperture_sub has to be set before the first aperture.
    building_ = false;
    if (!aperture_sub || !host_.begin_aperture || !host_.end_aperture) return false;
    const std::string name = host_text(utf8_name);
    building_ = host_.begin_aperture(aperture_sub, requested, name.c_str()) != nullptr;
    return building_;
}

void ipc_reader_context::aperture_circle(bool dark, double x, double y, double diameter) {
    if (building_ && host_.aperture_circle) host_.aperture_circle(aperture_sub, dark ? 1 : 0, x * k(), y * k(), diameter * k());
}

void ipc_reader_context::aperture_rect(bool dark, double x, double y, double width, double height) {
    if (building_ && host_.aperture_rect)
        host_.aperture_rect(aperture_sub, dark ? 1 : 0, x * k(), y * k(), width * k(), height * k());
}

void ipc_reader_context::aperture_polygon(bool dark, std::vector<geo_point> points) {
    if (!building_ || !host_.aperture_polygon || points.empty()) return;
    // The points came by value, so scaling them in place leaves the caller's outline alone; trace
    // and region work the same way.
    scale(points);
    host_.aperture_polygon(aperture_sub, dark ? 1 : 0, points.data(), static_cast<int32_t>(points.size()));
}

void ipc_reader_context::aperture_track(bool dark, double width, double x1, double y1, double x2, double y2) {
    if (building_ && host_.aperture_track)
        host_.aperture_track(aperture_sub, dark ? 1 : 0, width * k(), x1 * k(), y1 * k(), x2 * k(), y2 * k());
}

int32_t ipc_reader_context::end_aperture() {
    // 0 is the mark for "no aperture" that the records carry in dcode.
    if (!building_) return 0;
    building_ = false;
    return host_.end_aperture(aperture_sub);
}

// ---- records

int32_t ipc_reader_context::next_requested_dcode() const {
    constexpr std::size_t last = static_cast<std::size_t>(std::numeric_limits<int32_t>::max() - 10);
    // With three records the next number asked for is 13. The count is capped before 10 is added,
    // so the sum stops at the largest int32_t instead of overflowing.
    return static_cast<int32_t>(10 + std::min(records_.size(), last));
}

void ipc_reader_context::add_record(ipc_aperture_record r) {
    const std::size_t index = records_.size();
    if (r.id) record_by_id_.emplace(*r.id, index);
    // A record without an aperture is left out of the width index, so a width whose aperture
    // failed is not answered with 0 from here. The test on the diameter also keeps out NaN, which
    // compares false.
    if (r.circle && r.dcode && std::abs(r.diameter_in) < largest_indexed_in)
        round_by_band_.emplace(band_of(r.diameter_in), index);
    records_.push_back(std::move(r));
}

const ipc_aperture_record* ipc_reader_context::record(const std::string& id) const {
    const auto it = record_by_id_.find(id);
    // Points into records_, so a later add_record may move the record away; use the result before
    // adding another.
    return it == record_by_id_.end() ? nullptr : &records_[it->second];
}

int32_t ipc_reader_context::round_aperture_for_width(double width) {
    // Compared in inches through factor_, not k(), which is 1 when the host scales. That way 0.254
    // under MILLIMETER and 254 under MICRON both look for 0.01 inch.
    const double width_in = width * factor_;
    if (std::abs(width_in) < largest_indexed_in) {
        const int64_t band = band_of(width_in);
        const ipc_aperture_record* best = nullptr;
        for (int64_t b = band - 1; b <= band + 1; ++b) {
            const auto it = round_by_band_.find(b);
            if (it == round_by_band_.end()) continue;
            const ipc_aperture_record& r = records_[it->second];
            // Neighbouring bands can both hold a match. The records lie in one vector, so the
            // lower address is the one created first, and that one wins.
            if (std::abs(r.diameter_in - width_in) < same_width_in && (!best || &r < best)) best = &r;
        }
        if (best) return best->dcode;
    }
    ipc_aperture_record r;
    r.circle = true;
    r.diameter_in = width_in;
    if (begin_aperture(next_requested_dcode(), "Round")) {
        // Takes the width in file units, because aperture_circle applies k() itself.
        aperture_circle(true, 0, 0, width);
        r.dcode = end_aperture();
        std::printf("round:%.5f\r\n", width);
    }
    // Read before the record is moved away. A failed aperture is recorded too, with dcode 0: it
    // pushes the next requested number on, but a later call for the same width tries again.
    const int32_t dcode = r.dcode;
    add_record(std::move(r));
    return dcode;
}

// ---- line and fill descriptions

void ipc_reader_context::add_line_width(const std::string& id, double inches) { line_widths_in_.emplace(id, inches); }

std::optional<double> ipc_reader_context::line_width(const std::string& id) const {
    const auto it = line_widths_in_.find(id);
    if (it == line_widths_in_.end()) return std::nullopt;
    // Stored in inches and handed back in the units now in force, which may differ from those of
    // the dictionary: 0.01 inch comes back as 0.254 under MILLIMETER.
    return it->second / factor_;
}

void ipc_reader_context::add_fill(const std::string& id, bool filled) { fills_.emplace(id, filled); }

bool ipc_reader_context::filled(const std::string& id) const {
    const auto it = fills_.find(id);
    // An unknown id counts as not filled.
    return it != fills_.end() && it->second;
}

// ---- items

bool ipc_reader_context::flash_pad(void* sub, int32_t dcode, double x, double y, double angle, bool mirrored,
                                   bool mirror_symmetric) {
    // Nothing drawn counts as true, because false is kept for a pad that went out without the
    // mirror it needed.
    if (!sub) return true;
    // The last argument of slot 20 is the mirror code: the host mirrors the
    // aperture in x after turning it.
    if (host_.add_flash_ex) {
        host_.add_flash_ex(sub, -1, dcode, 1, x * k(), y * k(), angle, mirrored ? 1 : 0);
        return true;
    }
    if (!host_.add_flash) return true;
    // Mirrored after the turn, a shape that is the same mirrored is the
    // shape turned the other way.
    const bool turned_back = mirrored && mirror_symmetric;
    // A symmetric pad turned by 30 and mirrored goes out at 330. An angle of 0 is passed as it is,
    // so that it does not become 360.
    host_.add_flash(sub, -1, dcode, 1, x * k(), y * k(), turned_back && angle != 0 ? 360 - angle : angle);
    return !mirrored || mirror_symmetric;
}

void ipc_reader_context::flash(void* sub, int32_t dcode, double x, double y) {
    if (sub && host_.add_flash) host_.add_flash(sub, -1, dcode, 1, x * k(), y * k(), 0);
}

void ipc_reader_context::trace(void* sub, int32_t dcode, std::vector<geo_point> points) {
    if (!sub || !host_.add_trace || points.size() < 2) return;
    scale(points);
    host_.add_trace(sub, -1, dcode, 1, points.data(), static_cast<int32_t>(points.size()));
}

void ipc_reader_context::region(void* sub, bool dark, std::vector<geo_point> points) {
    if (!sub || !host_.add_region || points.size() < 2) return;
    scale(points);
    host_.add_region(sub, -1, dark ? 1 : 0, points.data(), static_cast<int32_t>(points.size()));
}

void ipc_reader_context::region_mark(void* sub, int32_t marker) {
    // The marker travels in the place of the point count, with no points behind it.
    if (sub && host_.add_region) host_.add_region(sub, -1, 0, nullptr, marker);
}

// ---- values that cannot be placed

bool ipc_reader_context::unplaceable(const xml_element& e, std::size_t line, std::string_view where) {
    // The limit is in inches while the element's values are in file units, so it is converted
    // first: under MILLIMETER it becomes 25.4 million.
    const ipc_unplaceable found = ipc_find_unplaceable(e, ipc_max_length_in / factor_);
    if (!found.element) return false;
    // Every hit is counted, but only the first ipc_reported_unplaceable_max add a line, which
    // keeps the report bounded on a file full of such values.
    if (++unplaceable_ <= ipc_reported_unplaceable_max) {
        const std::string path = std::string(where) + "/" + ipc_path_below(e, *found.element);
        constexpr std::size_t shown = 40;  // bytes of the value's text
        const std::string_view text = found.text.substr(0, shown);
        const auto print = [&](char* out, std::size_t size) {
            return std::snprintf(out, size, "ipcimport: %s:%zu: %s: %s=\"%.*s\" cannot be placed, %s skipped\r\n",
                                 file_name.c_str(),
                                 line + static_cast<std::size_t>(std::max(found.element->Row(), 1)) - 1,
                                 path.c_str(), found.attribute, static_cast<int>(text.size()), text.data(),
                                 e.Value());
        };
        // The first call, with size 0, only measures the line. The second writes it and is given
        // one byte more for snprintf's closing zero, which lands on the string's own terminator.
        const int n = print(nullptr, 0);
        if (n > 0) {
            const std::size_t at = report_.size();
            report_.resize(at + static_cast<std::size_t>(n));
            print(report_.data() + at, static_cast<std::size_t>(n) + 1);
        }
    }
    return true;
}

void ipc_reader_context::end_unplaceable_report() const {
    // Printed after the read's pad lines, where the window, which keeps the
    // last of what a read says, finds them.
    std::fputs(report_.c_str(), stdout);
    if (unplaceable_ > ipc_reported_unplaceable_max)
        std::printf("ipcimport: %s: %zu more elements with values that cannot be placed skipped\r\n", file_name.c_str(),
                    unplaceable_ - ipc_reported_unplaceable_max);
}

// ---- packages and parts

void* ipc_reader_context::add_package(const std::string& utf8_name) {
    if (!host_.add_package) return nullptr;
    const std::string name = host_text(utf8_name);
    void* package = host_.add_package(work_, name.c_str());
    if (package) packages_.emplace(utf8_name, package);
    // Pins are kept only for a host without add_part_ex. For other hosts there is no entry here,
    // and keep_pin and keep_pin_pad do nothing.
    if (package && !host_.add_part_ex) kept_packages_[package].name = utf8_name;
    return package;
}

void ipc_reader_context::keep_pin(void* package, int32_t number, std::string_view utf8_label) {
    const auto it = kept_packages_.find(package);
    if (it != kept_packages_.end()) it->second.pins.push_back({number, std::string(utf8_label)});
}

void ipc_reader_context::keep_pin_pad(void* package, const ipc_aperture_record& record, double x, double y,
                                      double rotation, bool mirrored) {
    const auto it = kept_packages_.find(package);
    if (it == kept_packages_.end() || it->second.pins.empty()) return;
    // Fills in the pin kept last, so this has to follow keep_pin for the same pin. One pad is held
    // per pin, and another call replaces it.
    kept_pin& pin = it->second.pins.back();
    pin.dcode = record.dcode;
    pin.mirror_symmetric = record.mirror_symmetric;
    pin.mirrored = mirrored;
    pin.x = x, pin.y = y, pin.rotation = rotation;
}

void* ipc_reader_context::mirrored_package(void* package) {
    const auto it = kept_packages_.find(package);
    if (it == kept_packages_.end()) return package;
    kept_package& kept = it->second;
    if (kept.mirrored) return kept.mirrored;
    const std::string name = host_text(kept.name);
    // An entry in kept_packages_ exists only after add_package succeeded, so the callback is known
    // to be there. The copy is not entered in packages_, and lookups by name still find the
    // original.
    kept.mirrored = host_.add_package(work_, name.c_str());
    // Without a copy the part goes on the unmirrored package, and the next mirrored part tries
    // again.
    if (!kept.mirrored) return package;
    for (const kept_pin& pin : kept.pins) {
        void* sub = pin_layer(kept.mirrored, pin.number, pin.label);
        if (!sub || !pin.dcode) continue;
        // The rotation is passed unchanged because flash_pad turns first and mirrors afterwards. A
        // pad at (2, 1) moves to (-2, 1), and one that was already mirrored comes out unmirrored,
        // as two mirrorings cancel.
        if (!flash_pad(sub, pin.dcode, -pin.x, pin.y, pin.rotation, !pin.mirrored, pin.mirror_symmetric))
            std::printf("ipcimport: pin %d of package %.*s: pad shape placed unmirrored on a mirrored part\r\n",
                        pin.number, ipc_logged_name_max, kept.name.c_str());
    }
    return kept.mirrored;
}

void* ipc_reader_context::package(const std::string& utf8_name) const {
    const auto it = packages_.find(utf8_name);
    return it == packages_.end() ? nullptr : it->second;
}

void* ipc_reader_context::pin_layer(void* package, int32_t number, std::string_view utf8_label) {
    if (!package || !host_.package_element) return nullptr;
    const std::string label = host_text(utf8_label);
    return host_.package_element(package, 1, number, label.c_str(), nullptr);
}

void ipc_reader_context::add_part(const ipc_part& part) {
    if (!part.package) return;
    // The first text is the part number (the reference designator when the
    // file names none), the second the reference designator; the value is 0.
    const std::string name = host_text(part.name);
    const std::string number = part.part_number.empty() ? name : host_text(part.part_number);
    // n and t point into name and number, which must therefore outlive the host calls below.
    const char* n = name.c_str();
    const char* t = number.c_str();
    const double x = part.x * k(), y = part.y * k();
    const int32_t side = part.bottom ? 1 : 0;
    // The older callbacks have no place for the mirror flag, so the mirroring is put into the
    // package and the part itself keeps its angle and side.
    if (!host_.add_part_ex && part.mirror) {
        void* mirrored = mirrored_package(part.package);
        if (host_.add_part_texts) host_.add_part_texts(work_, n, x, y, part.angle, side, mirrored, t, n, 0);
        else if (host_.add_part) host_.add_part(work_, n, x, y, part.angle, side, mirrored);
        return;
    }
    // Tries the callback that carries the most first; with none of the three the part is dropped
    // silently.
    if (host_.add_part_ex) host_.add_part_ex(work_, n, x, y, part.angle, part.mirror ? 1 : 0, side, part.package, t, n, 0);
    else if (host_.add_part_texts) host_.add_part_texts(work_, n, x, y, part.angle, side, part.package, t, n, 0);
    else if (host_.add_part) host_.add_part(work_, n, x, y, part.angle, side, part.package);
}

}  // namespace dova::ipc
