#include "recording_boardpaint.h"

namespace dova::test {

namespace {

std::vector<recorded_call> log;
int32_t draw_mode = 0;

void record(recorded_call c) { log.push_back(std::move(c)); }

}  // namespace

recording_boardpaint::recording_boardpaint() {
    log.clear();
    draw_mode = 0;
    dova::boardcore::boardpaint_table t;
    t.getDrawMode = [](boardpaint_api::draw_handle) noexcept { return draw_mode; };
    t.setDrawMode = [](boardpaint_api::draw_handle, int32_t m) noexcept {
        draw_mode = m;
        record({"setDrawMode", 0, nullptr, {}, 0.0, m});
    };
    t.setC = [](boardpaint_api::draw_handle, uint32_t c) noexcept { record({"setC", 0, nullptr, {}, 0.0, c}); };
    t.drawObjFlash = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p) noexcept {
        record({"drawObjFlash", e->type, e, *p, 0.0, 0});
    };
    t.drawObjFlash_angleFirst = [](boardpaint_api::draw_handle, const shape_entry* e, const geo_point* p,
                                   double a) noexcept { record({"drawObjFlash_angleFirst", e->type, e, *p, a, 0}); };
    earlier_ = dova::boardcore::install_boardpaint_entries(t);
}

recording_boardpaint::~recording_boardpaint() { dova::boardcore::install_boardpaint_entries(earlier_); }

std::vector<recorded_call>& recording_boardpaint::calls() { return log; }
void recording_boardpaint::set_mode(int32_t mode) { draw_mode = mode; }
int32_t recording_boardpaint::mode() const { return draw_mode; }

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
