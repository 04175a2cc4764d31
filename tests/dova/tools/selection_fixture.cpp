#include "selection_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/xy_text_record.h"

namespace dova::test {

namespace {

using X = boardcore_export;

int32_t object_nums(void* w, int32_t* counts) {
    fake_boardcore::instance().call<X::_EDIT_sellectObjectNums>(w, counts);
    const selection_script& s = selection();
    if (counts) {
        counts[0] = s.flashes;
        counts[1] = s.tracks;
        counts[2] = 0;
        counts[3] = 0;
    }
    return 0;
}

// The scripted selection empties as boardcore's would.
bool clear_selection(void* w) {
    fake_boardcore::instance().call<X::_EDIT_sellectClear>(w);
    selection_script& s = selection();
    s.flashes = s.tracks = 0;
    s.box.reset();
    s.records.clear();
    s.distance.reset();
    return true;
}

bool selection_box(void* w, double* box) {
    fake_boardcore::instance().call<X::_EDIT_sellecGetRect>(w, box);
    const selection_script& s = selection();
    const std::array<double, 4> empty = {1e200, 1e200, -1e200, -1e200};
    const std::array<double, 4>& b = s.box ? *s.box : empty;
    std::copy(b.begin(), b.end(), box);
    return s.box.has_value();
}

int32_t objects_info(void* w, geo_point** out) {
    fake_boardcore::instance().call<X::_getObjsInfo>(w, out);
    selection_script& s = selection();
    // boardcore's buffer: six points a record.
    static std::vector<geo_point> buffer;
    buffer.resize(6 * s.records.size());
    if (!s.records.empty()) std::memcpy(static_cast<void*>(buffer.data()), s.records.data(), buffer.size() * sizeof(geo_point));
    *out = buffer.empty() ? nullptr : buffer.data();
    return s.records_count.value_or(static_cast<int32_t>(s.records.size()));
}

bool object_distance(void* w, geo_point** out, const geo_point* point, int32_t mode) {
    fake_boardcore::instance().call<X::_getObjObjDistance>(w, out, point, mode);
    selection_script& s = selection();
    if (!s.distance) return false;
    *out = s.distance->data();
    return true;
}

double objects_area(void* w, double* areas) {
    fake_boardcore::instance().call<X::_getObjsArea>(w, areas);
    const selection_script& s = selection();
    std::copy(s.layer_areas.begin(), s.layer_areas.end(), areas);
    return s.total_area;
}

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

int32_t pick_rect(int32_t flag, void* w, int32_t zero, const double* box, int32_t mode, int32_t* counts,
                  int32_t* second) {
    fake_boardcore::instance().call<X::_EDIT_sellectObjectRect>(flag, w, zero, box, mode, counts, second);
    selection().calls.push_back("rect(" + std::to_string(mode) + ";" + num(box[0]) + "," + num(box[1]) + "," +
                                num(box[2]) + "," + num(box[3]) + ")");
    counts[5] = selection().part_hit;
    return 0;
}

int32_t pick_point(int32_t mode, void* w, int32_t zero, const geo_point* p, int32_t* counts, int32_t* second) {
    fake_boardcore::instance().call<X::_EDIT_sellectObjectPoint>(mode, w, zero, p, counts, second);
    selection().calls.push_back("point(" + std::to_string(mode) + ";" + num(p->x) + "," + num(p->y) + ")");
    counts[5] = selection().part_hit;
    return 0;
}

void selection_do(void* w, int32_t op, const double* xy, double value) {
    fake_boardcore::instance().call<X::_EDIT_sellecDO>(w, op, xy, value);
    selection().calls.push_back("do(" + std::to_string(op) + ";" + num(xy[0]) + "," + num(xy[1]) + ";" +
                                num(value) + ")");
}

bool stream_selected(void* w, double* box, double* point, int32_t mode) {
    fake_boardcore::instance().call<X::_savetostreamselected>(w, box, point, mode);
    selection().calls.push_back("stream(" + std::to_string(mode) + ";" + num(point[0]) + "," + num(point[1]) + ")");
    return true;
}

bool name_parts(void* w, const xy_text_record* texts, int32_t count, const geo_point* p) {
    fake_boardcore::instance().call<X::_getxyselected2>(w, texts, count, p);
    selection().calls.push_back("xy(" + std::to_string(count) + ";" + num(p->x) + "," + num(p->y) + ")");
    return selection().xy_paste_fits;
}

int32_t line_bound(void* w, const geo_point* a, const geo_point* b) {
    fake_boardcore::instance().call<X::_EDIT_sellectLineBound>(w, a, b);
    selection().calls.push_back("line(" + num(a->x) + "," + num(a->y) + ";" + num(b->x) + "," + num(b->y) + ")");
    return 0;
}

}  // namespace

selection_script& selection() {
    static selection_script script;
    return script;
}

void install_selection_model(BoardcoreExportTable& table) {
    selection() = {};
    table._EDIT_sellectObjectNums = object_nums;
    table._EDIT_sellecGetRect = selection_box;
    table._EDIT_sellectClear = clear_selection;
    table._getObjsInfo = objects_info;
    table._getObjObjDistance = object_distance;
    table._getObjsArea = objects_area;
    table._EDIT_sellectObjectRect = pick_rect;
    table._EDIT_sellectObjectPoint = pick_point;
    table._EDIT_sellecDO = selection_do;
    table._savetostreamselected = stream_selected;
    table._getxyselected2 = name_parts;
    table._EDIT_sellectLineBound = line_bound;
}

tools::item_measure_record measured(int32_t kind, double x, double y, double width, double height, double area,
                                    int32_t dcode, int32_t layer) {
    tools::item_measure_record r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.area = area;
    r.kind = kind;
    r.dcode = dcode;
    r.layer = layer;
    return r;
}

}  // namespace dova::test
