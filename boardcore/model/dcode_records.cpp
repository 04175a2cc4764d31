#include <cstdio>
#include <memory>
#include <utility>

#include "geometry/shape.h"
#include "model/gbr_dcode.h"
#include "model/gbr_dcode_list.h"

namespace dova::boardcore {

// Aperture records of the project file: "dtbl", the aperture count and the
// "ddad" records. An aperture's outline record is stored with it (contour
// kind 1), so a pad made from outlines reads back with the same class, size
// and frame without polycalc.

namespace {

constexpr int32_t contour_kind_record = 1;
// Bytes an aperture record holds at least: tag, number, flag, name length,
// primitive count, contour kind.
constexpr int64_t aperture_min_bytes = 4 + 4 + 1 + 4 + 4 + 4;
// An exposure byte and the smallest shape record (its type alone).
constexpr int64_t primitive_min_bytes = 1 + 4;
constexpr int64_t point_bytes = 16;

void put_point(record_writer& w, geo_point p) {
    w.put(p.x);
    w.put(p.y);
}

bool get_point(record_reader& r, geo_point& p) { return r.get(p.x) && r.get(p.y); }

}  // namespace

bool gbr_dcode::write_record(record_writer& out) const {
    if (primitives_.size() > static_cast<size_t>(record_count_cap)) return out.fail();
    out.tag("ddad");
    out.put(number_);
    out.put(saved_flag);
    out.text(name_);
    out.put(static_cast<int32_t>(primitives_.size()));
    for (const D_CODE_itm& p : primitives_) {
        out.put(p.exposure);
        out.shape(p);
    }
    const outline_pad_record* c = pad_record_.get();
    const int32_t kind = c ? contour_kind_record : contour_kind;
    out.put(kind);
    if (kind != contour_kind_record) return out.ok();
    out.put(int32_t{c ? 1 : 0});
    if (!c) return out.ok();
    if (c->points.size() > static_cast<size_t>(record_count_cap)) return out.fail();
    out.put(c->width);
    out.put(c->height);
    out.put(c->angle);
    put_point(out, c->centre);
    out.put(c->area);
    put_point(out, c->reference);
    out.put(c->kind);
    out.put(static_cast<int32_t>(c->points.size()));
    for (const geo_point& p : c->points) put_point(out, p);
    return out.ok();
}

bool gbr_dcode::read_record(record_reader& in) {
    int32_t n = 0;
    if (!in.tag("ddad") || !in.get(number_) || !in.get(saved_flag) || !in.text(name_) ||
        !in.count(n, primitive_min_bytes))
        return false;
    dcode_primitive_list primitives;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t exposure = 0;
        shape_value s;
        if (!in.get(exposure) || !in.shape(s)) return false;
        primitives.emplace_back(std::move(s), exposure);
    }
    set_primitives(std::move(primitives));
    contour_kind = 0;
    pad_record_.reset();
    if (!in.get(contour_kind)) return false;
    if (contour_kind != contour_kind_record) return true;
    std::printf("mcg_type %d\r\n", contour_kind);
    int32_t present = 0;
    if (!in.get(present)) return false;
    if (present == 0) return true;
    auto c = std::make_unique<outline_pad_record>();
    int32_t k = 0;
    if (!in.get(c->width) || !in.get(c->height) || !in.get(c->angle) || !get_point(in, c->centre) ||
        !in.get(c->area) || !get_point(in, c->reference) || !in.get(c->kind) || !in.count(k, point_bytes))
        return false;
    c->points.resize(static_cast<size_t>(k));
    for (geo_point& p : c->points)
        if (!get_point(in, p)) return false;
    pad_record_ = std::move(c);
    return true;
}

bool gbr_dcode_list::write_records(record_writer& out) const {
    if (items_.size() > static_cast<size_t>(record_count_cap)) return out.fail();
    out.tag("dtbl");
    out.put(size());
    for (const auto& d : items_)
        if (!d->write_record(out)) return false;
    return out.ok();
}

bool gbr_dcode_list::read_records(record_reader& in) {
    int32_t n = 0;
    if (!in.tag("dtbl") || !in.count(n, aperture_min_bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto d = std::make_unique<gbr_dcode>(0, nullptr);
        if (!d->read_record(in)) return false;
        append(std::move(d));
    }
    return true;
}

}  // namespace dova::boardcore
