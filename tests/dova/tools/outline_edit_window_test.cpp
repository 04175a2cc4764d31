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
    const int32_t n = core._d_select_netobj_s(work, 1002, &records, 0, nullptr, 0, 0, 0, 0);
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

TEST_F(outline_edit_window, FiveOutlineEditsOnADrawnSquareAreFiveUndoSteps) {
    draw_window w(core(), work_);
    // The square, closed by the right button.
    w.command(60020);
    for (QPoint p : {QPoint(400, 150), QPoint(600, 150), QPoint(600, 350), QPoint(400, 350)}) w.click(p);
    w.click({400, 350}, Qt::RightButton);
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

    // Move the corner at (600, 150) up and right, the rubber lines shown first.
    w.command(60001);
    w.click({600, 150});
    auto& movevec = dynamic_cast<tools::outline_edit_tool&>(w.tools().current());
    ASSERT_TRUE(movevec.has_first());
    const QImage before_band = w.dlg().board_view()->screen_image().copy();
    w.move({660, 110});
    QApplication::processEvents();
    const QImage& band = w.dlg().board_view()->screen_image();
    // Halfway along the line from each neighbour, (400, 150) and (600, 350), to the cursor.
    for (QPoint p : {QPoint(530, 130), QPoint(630, 230)})
        EXPECT_EQ(band.pixel(p) & 0xFFFFFF, ~before_band.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
    save_screenshot(*w.dlg().board_view(), "tools/move_vertex.png");
    w.click({660, 110});
    EXPECT_FALSE(movevec.has_first());
    edited("move vertex");
    EXPECT_EQ(vertex_count(states.back()), 4u);

    // Add a vertex into the bottom edge, then delete it again.
    w.command(60003);
    w.click({500, 350});
    w.click({500, 400});
    edited("add vertex");
    EXPECT_EQ(vertex_count(states.back()), 5u);
    w.command(60004);
    w.click({500, 400});
    edited("delete vertex");
    EXPECT_EQ(vertex_count(states.back()), 4u);

    // Move the left edge out, then bend the bottom edge into an arc.
    w.command(60002);
    w.click({400, 250});
    w.click({370, 250});
    edited("move edge");
    w.command(60005);
    w.click({500, 350});
    w.click({500, 390});
    edited("edge to arc");

    // A click beside the outline finds nothing and leaves the tool idle.
    w.command(60001);
    w.click({850, 600});
    EXPECT_FALSE(dynamic_cast<tools::outline_edit_tool&>(w.tools().current()).has_first());
    EXPECT_TRUE(same(outlines_of(core(), work_), states.back()));

    // Each undo gives back the outline before one edit, down to the square.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        core()._EDIT_UNDO(work_);
        EXPECT_TRUE(same(outlines_of(core(), work_), states[i - 1]));
    }
    w.click({850, 600}, Qt::RightButton);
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
