#include "fake_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dova::test {

namespace {

fake_host* the_host = nullptr;

void* sub_of(int layer) { return reinterpret_cast<void*>(static_cast<intptr_t>(layer + 1)); }

std::string leaf_name(const char* name) {
    std::string s = name ? name : "";
    const std::size_t p = s.find_last_of("/\\");
    return p == std::string::npos ? s : s.substr(p + 1);
}

void* open_layer(void* work, const char* name, int32_t kind) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work() || h->refuse_layers) return nullptr;
    if (name == new_sublayer_name) return h->layers.empty() ? nullptr : sub_of(static_cast<int>(h->layers.size()) - 1);
    h->layers.push_back({leaf_name(name), kind, false});
    return sub_of(static_cast<int>(h->layers.size()) - 1);
}

void* next_layer(void* work, const char* name, int32_t kind) {
    fake_host* h = fake_host::current();
    if (!h || work != h->work()) return nullptr;
    h->layers.push_back({leaf_name(name), kind, true});
    return sub_of(static_cast<int>(h->layers.size()) - 1);
}

void* begin_aperture(void* sub, int32_t dcode, const char* name) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return nullptr;
    h->pending_storage.assign(1, host_aperture{dcode, 0, name ? name : "", {}});
    h->open = &h->pending_storage.front();
    return h->open;
}

int32_t add_primitive(void* sub, host_primitive p) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return 0;
    if (!h->open) {
        ++h->calls_out_of_order;
        return 0;
    }
    h->open->primitives.push_back(std::move(p));
    return 1;
}

int32_t aperture_circle(void* sub, int32_t pol, double x, double y, double d) {
    host_primitive p;
    p.dark = pol == 1;
    p.x = x, p.y = y, p.size = d;
    return add_primitive(sub, std::move(p));
}

int32_t aperture_rect(void* sub, int32_t pol, double x, double y, double w, double hgt) {
    host_primitive p;
    p.type = host_primitive::shape::rect;
    p.dark = pol == 1;
    p.x = x, p.y = y, p.size = w, p.height = hgt;
    return add_primitive(sub, std::move(p));
}

int32_t aperture_polygon(void* sub, int32_t pol, geo_point* pts, int32_t n) {
    if (!pts || n < 1) return 0;
    host_primitive p;
    p.type = host_primitive::shape::polygon;
    p.dark = pol == 1;
    p.points.assign(pts, pts + n);
    return add_primitive(sub, std::move(p));
}

int32_t aperture_track(void* sub, int32_t pol, double w, double x1, double y1, double x2, double y2) {
    host_primitive p;
    p.type = host_primitive::shape::track;
    p.dark = pol == 1;
    p.size = w, p.x = x1, p.y = y1, p.x2 = x2, p.y2 = y2;
    return add_primitive(sub, std::move(p));
}

bool number_taken(const fake_host& h, int32_t n) {
    return std::any_of(h.apertures.begin(), h.apertures.end(), [&](const host_aperture& a) { return a.number == n; });
}

int32_t end_aperture(void* sub) {
    fake_host* h = fake_host::current();
    if (!h || h->layer_of(sub) < 0) return 0;
    if (!h->open) {
        ++h->calls_out_of_order;
        return 0;
    }
    host_aperture a = std::move(*h->open);
    h->open = nullptr;
    // As the host's table: a free given number is kept, else the lowest free from 10.
    int32_t n = a.requested;
    if (h->renumber_from) {
        n = h->renumber_from + static_cast<int32_t>(h->apertures.size());
    } else if (n == -1 || number_taken(*h, n)) {
        n = 10;
        while (number_taken(*h, n)) ++n;
    }
    a.number = n;
    h->apertures.push_back(std::move(a));
    return n;
}

host_item* new_item(void* sub, host_item::kind k, int32_t dcode, int32_t pol) {
    fake_host* h = fake_host::current();
    if (!h) return nullptr;
    const int layer = h->layer_of(sub);
    if (layer < 0) return nullptr;
    host_item it;
    it.type = k;
    it.layer = layer;
    it.dcode = dcode;
    it.dark = pol == 1;
    h->items.push_back(std::move(it));
    return &h->items.back();
}

int32_t item_count() { return static_cast<int32_t>(fake_host::current()->items.size()); }

int32_t add_flash(void* sub, int32_t, int32_t dcode, int32_t pol, double x, double y, double angle) {
    host_item* it = new_item(sub, host_item::kind::flash, dcode, pol);
    if (!it) return 0;
    it->x = x, it->y = y, it->angle = angle;
    return item_count();
}

int32_t add_trace(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n) {
    if (!pts || n < 1) return 0;
    host_item* it = new_item(sub, host_item::kind::trace, dcode, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    return item_count();
}

int32_t add_region(void* sub, int32_t, int32_t pol, geo_point* pts, int32_t n) {
    if (!pts || n < 2) return 0;
    host_item* it = new_item(sub, host_item::kind::region, 0, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    return item_count();
}

int32_t add_arc(void* sub, int32_t, int32_t dcode, int32_t pol, double cx, double cy, double d, double a0, double a1) {
    host_item* it = new_item(sub, host_item::kind::arc, dcode, pol);
    if (!it) return 0;
    if (a0 > a1) std::swap(a0, a1);  // as the host does
    it->x = cx, it->y = cy, it->diameter = d, it->start = a0, it->end = a1;
    return item_count();
}

int32_t add_text(void* sub, int32_t, reader_text_record* rec) {
    if (!rec) return 0;
    host_item* it = new_item(sub, host_item::kind::text, 0, 1);
    if (!it) return 0;
    it->x = rec->x, it->y = rec->y, it->angle = rec->angle;
    it->text = rec->text ? rec->text : "";
    return item_count();
}

int32_t report_progress(int32_t percent) {
    if (fake_host* h = fake_host::current()) h->progress.push_back(percent);
    return 0;
}

int32_t add_arc_region(void* sub, int32_t, int32_t pol, arc_vertex* seg, int32_t n) {
    if (!seg || n < 1) return 0;
    host_item* it = new_item(sub, host_item::kind::arc_region, 0, pol);
    if (!it) return 0;
    it->segments.assign(seg, seg + n);
    return item_count();
}

int32_t add_arc_trace(void* sub, int32_t, int32_t dcode, int32_t pol, arc_vertex* seg, int32_t n) {
    if (!seg || n < 1) return 0;
    host_item* it = new_item(sub, host_item::kind::arc_trace, dcode, pol);
    if (!it) return 0;
    it->segments.assign(seg, seg + n);
    return item_count();
}

void merge(geo_rect& r, double x, double y, double margin) {
    r.x1 = std::min(r.x1, x - margin);
    r.y1 = std::min(r.y1, y - margin);
    r.x2 = std::max(r.x2, x + margin);
    r.y2 = std::max(r.y2, y + margin);
}

// Largest distance of the aperture's ink from its origin.
double aperture_reach(const host_aperture* a) {
    if (!a) return 0;
    double r = 0;
    for (const host_primitive& p : a->primitives) {
        switch (p.type) {
        case host_primitive::shape::circle: r = std::max(r, std::hypot(p.x, p.y) + p.size / 2); break;
        case host_primitive::shape::rect: r = std::max(r, std::hypot(std::abs(p.x) + p.size / 2, std::abs(p.y) + p.height / 2)); break;
        case host_primitive::shape::track:
            r = std::max(r, std::max(std::hypot(p.x, p.y), std::hypot(p.x2, p.y2)) + p.size / 2);
            break;
        case host_primitive::shape::polygon:
            for (const geo_point& q : p.points) r = std::max(r, std::hypot(q.x, q.y));
            break;
        }
    }
    return r;
}

}  // namespace

fake_host::fake_host() { the_host = this; }
fake_host::~fake_host() {
    if (the_host == this) the_host = nullptr;
}

fake_host* fake_host::current() { return the_host; }

int fake_host::layer_of(void* sub) const {
    const intptr_t v = reinterpret_cast<intptr_t>(sub) - 1;
    return v >= 0 && v < static_cast<intptr_t>(layers.size()) ? static_cast<int>(v) : -1;
}

reader_callbacks fake_host::callbacks() const {
    reader_callbacks c;
    c.open_layer = open_layer;
    c.begin_aperture = begin_aperture;
    c.aperture_circle = aperture_circle;
    c.aperture_rect = aperture_rect;
    c.aperture_polygon = aperture_polygon;
    c.aperture_track = aperture_track;
    c.end_aperture = end_aperture;
    c.add_flash = add_flash;
    c.add_trace = add_trace;
    c.add_region = add_region;
    c.add_arc = add_arc;
    c.add_text = add_text;
    c.add_polyline = record_polyline;
    c.progress = report_progress;
    c.add_arc_region = add_arc_region;
    c.add_arc_trace = add_arc_trace;
    c.next_layer = next_layer;
    return c;
}

const host_aperture* fake_host::aperture(int32_t number) const {
    for (const host_aperture& a : apertures)
        if (a.number == number) return &a;
    return nullptr;
}

int fake_host::count(host_item::kind k) const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const host_item& i) { return i.type == k; }));
}

geo_rect fake_host::bounds() const {
    geo_rect r = geo_rect_empty;
    for (const host_item& it : items) {
        const double reach = aperture_reach(aperture(it.dcode));
        switch (it.type) {
        case host_item::kind::flash:
        case host_item::kind::text: merge(r, it.x, it.y, reach); break;
        case host_item::kind::trace:
        case host_item::kind::polyline:
        case host_item::kind::region:
            for (const geo_point& p : it.points) merge(r, p.x, p.y, reach);
            break;
        case host_item::kind::arc: merge(r, it.x, it.y, it.diameter / 2 + reach); break;
        case host_item::kind::arc_region:
        case host_item::kind::arc_trace:
            for (const arc_vertex& v : it.segments) merge(r, v.x, v.y, v.diameter / 2 + reach);
            break;
        }
    }
    return r;
}

int32_t record_polyline(void* sub, int32_t, int32_t dcode, int32_t pol, geo_point* pts, int32_t n, uint8_t closed) {
    if (!pts || n < 1) return 0;
    host_item* it = new_item(sub, host_item::kind::polyline, dcode, pol);
    if (!it) return 0;
    it->points.assign(pts, pts + n);
    it->closed = closed != 0;
    return item_count();
}

}  // namespace dova::test
