/*
 * Wraps two entries of the boardcore table so that the points of added shapes and the zoom boxes
 * are copied while the caller's memory still lives, then passes the calls on to the fake, which
 * goes on logging them. The wrappers are plain functions, so they reach the running fixture's
 * lists through two file-level pointers, set by the constructor and cleared by the destructor. A
 * test starts with one layer and row 0 selected; same_shape then compares a kept shape with the
 * wanted one and prints both when they differ.
 */
#include "drawing_tool_fixture.h"

#include <sstream>

namespace dova::test {

namespace {

// The lists of the running fixture, which the wrapped entries fill; one
// test runs at a time.
std::vector<added_shape>* added_list = nullptr;
std::vector<std::array<double, 4>>* zoom_list = nullptr;

void capture_add(void* w, int32_t target, const geo_point* points, int32_t n, int32_t kind, int32_t polarity) {
    if (added_list && points && n > 0)
        added_list->push_back({target, std::vector<geo_point>(points, points + n), kind, polarity});
    fake_boardcore::instance().call<boardcore_export::_EDIT_bmp_gbr_add>(w, target, points, n, kind, polarity);
}

void capture_zoom(void* w, const double* box) {
    if (zoom_list && box) zoom_list->push_back({box[0], box[1], box[2], box[3]});
    fake_boardcore::instance().call<boardcore_export::_zoom_areas>(w, box);
}

std::string text_of(const added_shape& s) {
    std::ostringstream out;
    out << "target " << s.target << " kind " << s.kind << " polarity " << s.polarity << " n " << s.points.size()
        << ":";
    for (const geo_point& p : s.points) out << " (" << p.x << ", " << p.y << ")";
    return out.str();
}

}  // namespace

drawing_tool_fixture::drawing_tool_fixture() {
    added_list = &added;
    zoom_list = &zoomed;
    table._EDIT_bmp_gbr_add = capture_add;
    table._zoom_areas = capture_zoom;
    // A board with one layer, its row selected.
    fake.work(&work_token).layers = {fake_layer("top", 1)};
    host.selected_row = 0;
}

drawing_tool_fixture::~drawing_tool_fixture() {
    added_list = nullptr;
    zoom_list = nullptr;
}

::testing::AssertionResult same_shape(const added_shape& got, const added_shape& want, double tolerance) {
    bool same = got.target == want.target && got.kind == want.kind && got.polarity == want.polarity &&
                got.points.size() == want.points.size();
    // The point counts are already part of `same`, so lists of different length end the loop
    // before want.points is read past its end.
    for (std::size_t i = 0; same && i < got.points.size(); ++i)
        same = std::abs(got.points[i].x - want.points[i].x) <= tolerance &&
               std::abs(got.points[i].y - want.points[i].y) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "added " << text_of(got) << "\n   want " << text_of(want);
}

}  // namespace dova::test
