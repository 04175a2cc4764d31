#include "document/files/project_records.h"

#include <string>

#include "model/gbr_sublayer.h"
#include "model/read_switches.h"

namespace dova::boardcore {

namespace {
// The fewest bytes one element of each array takes in the file, so that a
// count larger than the rest of the file fails before anything is made.
constexpr int64_t point_bytes = 16;
constexpr int64_t int_bytes = 4;
// number, tag, position, hole, empty name, then "LAYS", empty name, 0 items.
constexpr int64_t pin_min_bytes = 4 + 4 + 16 + 8 + 4 + 4 + 4 + 4;
// Empty name, int, double, body and pin counts.
constexpr int64_t package_min_bytes = 4 + 4 + 8 + 4 + 4;

void put_point(record_writer& out, geo_point p) {
    out.put(p.x);
    out.put(p.y);
}

bool get_point(record_reader& in, geo_point& p) { return in.get(p.x) && in.get(p.y); }

void write_package(record_writer& out, const pcb_package& p) {
    out.text(p.name);
    out.put(p.extra_int);
    out.put(p.extra_double);
    out.put(p.stored_mount_kind);
    out.put(static_cast<int32_t>(p.body.size()));
    for (geo_point q : p.body) put_point(out, q);
    out.put(static_cast<int32_t>(p.pins.size()));
    for (const std::unique_ptr<pcb_pin>& pin : p.pins) {
        out.put(pin->number);
        out.put(pin->tag);
        put_point(out, pin->pos);
        out.put(pin->hole);
        out.text(pin->name);
        pin->pads->write_record(out);
    }
}

bool read_pin(record_reader& in, pcb_package& p) {
    int32_t number = 0;
    int32_t tag = 0;
    geo_point pos{};
    double hole = 0.0;
    std::string name;
    if (!in.get(number) || !in.get(tag) || !get_point(in, pos) || !in.get(hole) || !in.text(name)) return false;
    auto pin = std::make_unique<pcb_pin>(number, name.c_str(), p.dcode_table);
    pin->tag = tag;
    pin->pos = pos;
    pin->hole = hole;
    const bool ok = pin->pads->read_record(in);
    // Kept with what was read even when its pads failed: the caller rolls
    // the whole read back.
    p.pins.push_back(std::move(pin));
    return ok || in.fail();  // fail() marks the read failed and gives false
}

bool read_package(record_reader& in, pcb_package& p) {
    if (!in.text(p.name) || !in.get(p.extra_int) || !in.get(p.extra_double)) return false;
    if (read_project_56.load() && !in.get(p.stored_mount_kind)) return false;
    int32_t n = 0;
    if (!in.count(n, point_bytes)) return false;
    p.body.resize(static_cast<size_t>(n));
    for (geo_point& q : p.body)
        if (!get_point(in, q)) return false;
    if (!in.count(n, pin_min_bytes)) return false;
    p.pins.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        if (!read_pin(in, p)) return false;
    return true;
}
}  // namespace

void write_package_table(record_writer& out, package_table& table) {
    int32_t number = 0;
    for (const std::unique_ptr<pcb_package>& p : table.packages) p->number = ++number;
    out.put(static_cast<int32_t>(table.packages.size()));
    for (const std::unique_ptr<pcb_package>& p : table.packages) write_package(out, *p);
}

bool read_package_table(record_reader& in, package_table& table) {
    int32_t n = 0;
    if (!in.count(n, package_min_bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // Made empty: add_package would name a nameless package.
        table.packages.push_back(std::make_unique<pcb_package>("", table.dcode_table));
        if (!read_package(in, *table.packages.back())) return false;
    }
    return true;
}

void write_part_record(record_writer& out, const pcb_part& part) {
    out.text(part.name);
    out.put(part.x);
    out.put(part.y);
    out.put(part.angle);
    out.put(part.side);
    out.put(part.mirror);
    out.put(part.mount_kind);
    out.put(part.extra_int);
    out.put(part.extra_int2);
    out.put(part.package ? part.package->number : 0);
    out.text(part.text1);
    out.text(part.text2);
    out.put(part.value);
    out.put(static_cast<int32_t>(part.pin_nets.size()));
    for (int32_t v : part.pin_nets) out.put(v);
}

bool read_part_record(record_reader& in, pcb_part& part) {
    if (!in.text(part.name) || !in.get(part.x) || !in.get(part.y) || !in.get(part.angle) || !in.get(part.side) ||
        !in.get(part.mirror) || !in.get(part.mount_kind) || !in.get(part.extra_int))
        return false;
    if (read_project_56.load() && !in.get(part.extra_int2)) return false;
    int32_t n = 0;
    if (!in.get(part.package_number) || !in.text(part.text1) || !in.text(part.text2) || !in.get(part.value) ||
        !in.count(n, int_bytes))
        return false;
    part.pin_nets.resize(static_cast<size_t>(n));
    for (int32_t& v : part.pin_nets)
        if (!in.get(v)) return false;
    return true;
}

}  // namespace dova::boardcore
