// The outline vertex edit tools and the image-pad tool in the offscreen main
// window over the built boardcore.so: a square drawn with the polygon tool
// on an empty board gets a vertex moved, one added and deleted again, an
// edge moved and bent into an arc, each one undo step, and five undos give
// the square back. The image-pad tool previews a row of pads at the cursor.
#include <QImage>

#include <cmath>
#include <vector>

#include "fs/fs.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"
#include "tool_window.h"
#include "tools/outline_edit_tools.h"

namespace dova::test {
namespace {

// A drawn outline as boardcore hands it over: its kind and its points or arcs.
struct outline {
    int32_t kind = 0;
    std::vector<geo_point> points;
    std::vector<arc_vertex> arcs;
};

std::vector<outline> outlines_of(const BoardcoreExportTable& core, void* work) {
    host_primitive* records = nullptr;
    const int32_t n = core._d_select_netobj_s(work, 0, &records, 1002, nullptr, 0, 0, 0, 0);
    std::vector<outline> out;
    for (int32_t i = 0; i < n && records; ++i) {
        const host_primitive& r = records[i];
        outline o;
        o.kind = r.kind;
        if (r.points) o.points.assign(r.points, r.points + r.count);
        if (r.arcs) o.arcs.assign(r.arcs, r.arcs + r.count);
        out.push_back(std::move(o));
    }
    return out;
}

bool same(const std::vector<outline>& a, const std::vector<outline>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].points.size() != b[i].points.size() || a[i].arcs.size() != b[i].arcs.size())
            return false;
        for (std::size_t k = 0; k < a[i].points.size(); ++k)
            if (std::abs(a[i].points[k].x - b[i].points[k].x) > 1e-9 || std::abs(a[i].points[k].y - b[i].points[k].y) > 1e-9)
                return false;
        for (std::size_t k = 0; k < a[i].arcs.size(); ++k)
            if (std::abs(a[i].arcs[k].x - b[i].arcs[k].x) > 1e-9 || std::abs(a[i].arcs[k].y - b[i].arcs[k].y) > 1e-9 ||
                std::abs(a[i].arcs[k].diameter - b[i].arcs[k].diameter) > 1e-9)
                return false;
    }
    return true;
}

std::size_t vertex_count(const std::vector<outline>& o) {
    return o.empty() ? 0 : std::max(o.front().points.size(), o.front().arcs.size());
}

bool can_undo(const BoardcoreExportTable& core, void* work) {
    uint8_t undo = 0, redo = 0;
    core._EDIT_canUnDoReDo(work, &undo, &redo);
    return undo != 0;
}

class outline_edit_window : public ::testing::Test {
protected:
    void SetUp() override {
        bound_ = bindings_.BindBoardcoreLibrary({});
        ASSERT_EQ(bound_.code, boardcore_bound) << bound_.missing_required.size() << " required entries missing";
        const dova::env_color_table env = main_settings::default_env_colors();
        int32_t status = -1;
        work_ = core()._ssgetWorkO2(screen_side, screen_side, &status, &env, 1);
        ASSERT_NE(work_, nullptr);
    }
    void TearDown() override {
        if (work_) core()._destroyObj(work_);
    }
    const BoardcoreExportTable& core() const { return bindings_.boardcore(); }

    LibraryBindings bindings_{WideToGbk(dova::platform::program_folder().u16string()), [](std::string_view) {}};
    boardcore_bind_result bound_{};
    void* work_ = nullptr;
};

// Where the view shows a board point now: adding the first layers fits the
// view to the board, so the clicks follow the outline, not fixed pixels.
QPoint pixel_of(draw_window& w, geo_point b) {
    const tools::device_point d = w.tools().to_device(b);
    return {d.x, d.y};
}

geo_point along(geo_point from, geo_point to, double t) { return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)}; }

// The current outline's vertices and their centre.
struct square_view {
    std::vector<geo_point> points;
    geo_point centre;
};

square_view vertices(const std::vector<outline>& o) {
    square_view v;
    if (o.empty()) return v;
    v.points = o.front().points;
    for (const arc_vertex& a : o.front().arcs) v.points.push_back({a.x, a.y});
    for (const geo_point& p : v.points) v.centre = {v.centre.x + p.x / v.points.size(), v.centre.y + p.y / v.points.size()};
    return v;
}

// Whether the view inverted a pixel within one of p.
bool inverted_near(const QImage& now, const QImage& before, QPoint p) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint q = p + QPoint(dx, dy);
            if ((now.pixel(q) & 0xFFFFFF) == (~before.pixel(q) & 0xFFFFFF)) return true;
        }
    return false;
}

TEST_F(outline_edit_window, FiveOutlineEditsOnADrawnSquareAreFiveUndoSteps) {
    draw_window w(core(), work_);
    // The square, closed by the right button.
    w.command(60020);
    for (QPoint p : {QPoint(400, 150), QPoint(600, 150), QPoint(600, 350), QPoint(400, 350)}) w.click(p);
    w.click({400, 350}, Qt::RightButton);
    // Home fits the view to the board; one step out leaves room around it.
    w.dlg().FitViewToBoard();
    const tools::view_size view = w.dlg().ViewSize();
    w.tools().ZoomOutAt({view.width / 2, view.height / 2});
    w.tools().Redraw();
    std::vector<std::vector<outline>> states{outlines_of(core(), work_)};
    ASSERT_EQ(states.front().size(), 1u);
    ASSERT_EQ(vertex_count(states.front()), 4u);
    const auto edited = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::vector<outline> now = outlines_of(core(), work_);
        EXPECT_FALSE(same(now, states.back())) << "the outline changed";
        EXPECT_TRUE(can_undo(core(), work_));
        states.push_back(now);
    };

    // Move corner 1 outwards, the rubber lines from its neighbours shown first.
    square_view sq = vertices(states.back());
    w.command(60001);
    w.click(pixel_of(w, sq.points[1]));
    auto& movevec = dynamic_cast<tools::outline_edit_tool&>(w.tools().current());
    ASSERT_TRUE(movevec.has_first());
    const QImage before_band = w.dlg().board_view()->screen_image().copy();
    const QPoint target = pixel_of(w, along(sq.centre, sq.points[1], 1.3));
    w.move(target);
    QApplication::processEvents();
    const QImage& band = w.dlg().board_view()->screen_image();
    for (const geo_point& n : {sq.points[0], sq.points[2]}) {
        const QPoint from = pixel_of(w, n);
        EXPECT_TRUE(inverted_near(band, before_band, (from + target) / 2)) << from.x() << "," << from.y();
    }
    save_screenshot(*w.dlg().board_view(), "tools/move_vertex.png");
    w.click(target);
    EXPECT_FALSE(movevec.has_first());
    edited("move vertex");
    EXPECT_EQ(vertex_count(states.back()), 4u);

    // Add a vertex into the edge from corner 2 to corner 3, then delete it again.
    sq = vertices(states.back());
    const geo_point middle = along(sq.points[2], sq.points[3], 0.5);
    const QPoint added = pixel_of(w, along(sq.centre, middle, 1.3));
    w.command(60003);
    w.click(pixel_of(w, middle));
    w.click(added);
    edited("add vertex");
    EXPECT_EQ(vertex_count(states.back()), 5u);
    w.command(60004);
    w.click(added);
    edited("delete vertex");
    EXPECT_EQ(vertex_count(states.back()), 4u);

    // Move the edge from corner 3 to corner 0 out, then bend the edge from
    // corner 2 to corner 3 into an arc.
    sq = vertices(states.back());
    const geo_point edge = along(sq.points[3], sq.points[0], 0.5);
    w.command(60002);
    w.click(pixel_of(w, edge));
    w.click(pixel_of(w, along(sq.centre, edge, 1.2)));
    edited("move edge");
    sq = vertices(states.back());
    const geo_point chord = along(sq.points[2], sq.points[3], 0.5);
    w.command(60005);
    w.click(pixel_of(w, chord));
    w.click(pixel_of(w, along(sq.centre, chord, 1.3)));
    edited("edge to arc");

    // A click beside the outline (inside it, far from its edges) finds
    // nothing and leaves the tool idle.
    w.command(60001);
    const QPoint beside = pixel_of(w, vertices(states.back()).centre);
    w.click(beside);
    EXPECT_FALSE(dynamic_cast<tools::outline_edit_tool&>(w.tools().current()).has_first());
    EXPECT_TRUE(same(outlines_of(core(), work_), states.back()));

    // Each undo gives back the outline before one edit, down to the square.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        core()._EDIT_UNDO(work_);
        EXPECT_TRUE(same(outlines_of(core(), work_), states[i - 1]));
    }
    w.click(beside, Qt::RightButton);
}

// The pads-from-picture window's part played by a test: mode 11 with a row
// of five pads, then the tool previews the row at the cursor.
TEST_F(outline_edit_window, TheImagePadToolPreviewsARowOfPadsAtTheCursor) {
    draw_window w(core(), work_);
    w.tools().RedrawBoard();
    const QImage clean = w.dlg().board_view()->screen_image().copy();
    tools::image_pad_state& pad = w.tools().image_pad;
    const double px = w.tools().pixel_length();
    pad.mode = tools::image_pad_place_first;
    pad.shape = tools::image_pad_rectangle;
    pad.width = 40 * px, pad.height = 80 * px, pad.gap = 5 * 20 * px, pad.count = 5;
    w.command(60050);
    const QPoint cursor(500, 400);
    w.move(cursor);
    QApplication::processEvents();
    const QImage& shown = w.dlg().board_view()->screen_image();
    // Pads 40 x 80 pixels, 60 apart: the top edge of each, inverted, and
    // the gaps between them and their insides left alone.
    for (int i = -2; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const int cx = cursor.x() + 60 * i;
        bool edge = false;
        for (int dy = -2; dy <= 2 && !edge; ++dy) {
            const QPoint p(cx, cursor.y() - 40 + dy);
            edge = (shown.pixel(p) & 0xFFFFFF) == (~clean.pixel(p) & 0xFFFFFF);
        }
        EXPECT_TRUE(edge);
        EXPECT_EQ(shown.pixel(cx, cursor.y()), clean.pixel(cx, cursor.y()));
        EXPECT_EQ(shown.pixel(cx + 30, cursor.y() - 40), clean.pixel(cx + 30, cursor.y() - 40));
    }
    save_screenshot(*w.dlg().board_view(), "tools/pad_row.png");
    w.click(cursor, Qt::RightButton);
    EXPECT_TRUE(w.tools().is_current(tools::tool_id::select));
}

}  // namespace
}  // namespace dova::test
