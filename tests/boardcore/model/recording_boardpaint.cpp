/*
 * Replaces boardpaint's function table with lambdas that append the drawing calls to one log, so
 * that a test can check what was drawn and in what order. The table's entries carry no pointer to
 * a recorder, so the log and the draw mode are file-level variables, and two recorders alive at
 * once would share them. The constructor resets both before it installs its table and keeps the
 * one it displaced, which the destructor installs again. Recorders that overlap must therefore end
 * in the reverse order of their making.
 */
#include "recording_boardpaint.h"

namespace dova::test {

namespace {

std::vector<recorded_call> log;
int32_t draw_mode = 0;

void record(recorded_call c) { log.push_back(std::move(c)); }

// The entry must not be null, since its type is read first. A polyline or polygon without a
// payload, like a shape of another kind, leaves points empty.
recorded_call shape_call(const char* entry, const shape_entry* e, geo_point position, double angle) {
    recorded_call c{entry, e->type, e, position, angle, 0};
    if (e->type == SHAPE_POLYLINE && e->payload) {
        const auto* pl = static_cast<const shape_polyline*>(e->payload);
        c.points.assign(pl->points, pl->points + pl->count);
    } else if (e->type == SHAPE_POLYGON && e->payload) {
        const auto* pg = static_cast<const shape_polygon*>(e->payload);
        c.points.assign(pg->points, pg->points + pg->count);
    }
    return c;
}

}  // namespace

recording_boardpaint::recording_boardpaint() {
    log.clear();
    draw_mode = 0;
    dova::boardcore::boardpaint_table t;
    // Reading the mode leaves no entry in the log, while setting it through the table does.
    t.getDrawMode = [](boardpaint_api::draw_handle) noexcept { return draw_mode; };
    t.setDrawMode = [](boardpaint_api::draw_handle, int32_t m) noexcept {
        draw_mode = m;
        record({"setDrawMode", 0, nullptr, {}, 0.0, m});
    };
    t.setC = [](boardpaint_api::draw_handle, uint32_t c) noexcept { record({"setC", 0, nullptr, {}, 0.0, c}); };
    t.drawObjFlash = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p) noexcept {
        record(shape_call("drawObjFlash", e, *p, 0.0));
    };
    t.drawObjFlash_angleFirst = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p,
                                   double a) noexcept { record(shape_call("drawObjFlash_angleFirst", e, *p, a)); };
    t.drawObjLine = [](boardpaint_api::draw_handle, const shape_entry* e) noexcept {
        record(shape_call("drawObjLine", e, {}, 0.0));
    };
    t.text_01_angleFirst = [](boardpaint_api::draw_handle, const char* text, double height, const geo_point* p,
                              double size, double angle, const char*, int32_t) noexcept {
        recorded_call c{"text_01_angleFirst", 0, nullptr, *p, angle, 0};
        c.text_rec.height = height;
        c.text_rec.char_width = size;
        c.text = text ? text : "";
        record(std::move(c));
    };
    // A batch is one entry in the log with its items nested in records, so two items give one call
    // with count 2.
    t.drawObjINTS = [](boardpaint_api::draw_handle, const ints_item* items, uint32_t n, int32_t mode) noexcept {
        recorded_call c{"drawObjINTS", 0, nullptr, {}, 0.0, mode};
        c.count = n;
        for (uint32_t i = 0; i < n; ++i) {
            c.records.push_back(shape_call("record", items[i].shape, items[i].position, 0.0));
            c.records.back().value = items[i].positioned;
        }
        record(std::move(c));
    };
    t.drawObjText = [](boardpaint_api::draw_handle, const text_record* r) noexcept {
        recorded_call c{"drawObjText", 0, nullptr, {r->x, r->y}, r->angle, 0};
        // The copied record still holds the caller's text pointer; the characters in c.text are
        // the ones to read later.
        c.text_rec = *r;
        c.text = r->text ? r->text : "";
        record(std::move(c));
    };
    t.neg_mul_start = [](boardpaint_api::draw_handle) noexcept { record({"neg_mul_start"}); };
    t.neg_mul_end = [](boardpaint_api::draw_handle) noexcept { record({"neg_mul_end"}); };
    earlier_ = dova::boardcore::install_boardpaint_entries(t);
}

recording_boardpaint::~recording_boardpaint() { dova::boardcore::install_boardpaint_entries(earlier_); }

std::vector<recorded_call>& recording_boardpaint::calls() { return log; }
void recording_boardpaint::set_mode(int32_t mode) { draw_mode = mode; }
int32_t recording_boardpaint::mode() const { return draw_mode; }

// The prefix match takes in drawObjFlash_angleFirst too. Items of a drawObjINTS batch are nested
// in their call and do not appear here.
std::vector<recorded_call> recording_boardpaint::flashes() const {
    std::vector<recorded_call> out;
    for (const auto& c : log)
        if (c.entry.rfind("drawObjFlash", 0) == 0) out.push_back(c);
    return out;
}

boardpaint_api::draw_handle recording_boardpaint::handle() {
    static int token = 0;
    return reinterpret_cast<boardpaint_api::draw_handle>(&token);
}

}  // namespace dova::test
