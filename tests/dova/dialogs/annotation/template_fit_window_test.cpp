// The template copy, its fits and search similar through the picture
// window over the built boardcore.so: the generated picture of 3 x 3 pads
// marked black by one Ctrl-click, a rectangle pad drawn over one of them
// with the pad tool and selected.
#include "pads_from_image_road.h"

#include <QTest>

#include "dialogs/pads/edit_objects.h"

namespace dova::test {
namespace {

constexpr double pixel = 1.0 / 300;
// The picture's pads are 60 x 30 pixels.
constexpr double pad_w = 0.2, pad_h = 0.1;

class TemplateFitWindow : public PadsFromImageRoad {
protected:
    using W = CDialog_GetPadsFromImage;
    // The boxes of the first layer's objects.
    std::vector<geo_rect> board_boxes() {
        host_primitive* records = nullptr;
        double point[2] = {0.0, 0.0};
        const int32_t n = core()._d_select_netobj_s(work, 0, &records, 1002, point, 0.0, 0.0, 0.0, 0.0);
        std::vector<geo_rect> out;
        for (int32_t i = 0; records && i < n; ++i) out.push_back(GetBounds(records[i]));
        return out;
    }
    static geo_point centre(const geo_rect& r) { return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2}; }
    // How many of the boxes are a picture pad's size about p (within a pixel).
    int pads_at(const std::vector<geo_rect>& boxes, geo_point p, double w = pad_w, double h = pad_h) {
        int n = 0;
        for (const geo_rect& r : boxes) {
            const geo_point c = centre(r);
            n += std::abs(c.x - p.x) <= pixel && std::abs(c.y - p.y) <= pixel &&
                 std::abs(r.x2 - r.x1 - w) < 1e-6 && std::abs(r.y2 - r.y1 - h) < 1e-6;
        }
        return n;
    }
    void select_in(geo_point a, geo_point b) {
        std::array<int32_t, 7> counts{};
        int32_t code = 0;
        const double around[] = {a.x, a.y, b.x, b.y};
        core()._EDIT_sellectObjectRect(0, work, 0, around, int32_t((1u << 16) | (1u << 17) | (1u << 18)),
                                       counts.data(), &code);
    }
    void select_around(geo_point p) { select_in({p.x - 0.15, p.y - 0.1}, {p.x + 0.15, p.y + 0.1}); }
    // Pads drawn with the rectangle tool at the points.
    void draw_pads(std::initializer_list<geo_point> at) {
        click(*window(), W::id_rect);
        for (geo_point p : at) window()->LeftButtonUp({}, p, false, false);
        tools.SelectDefaultTool();
    }
    // The picture marked, and the template pad drawn over pad (1, 1) and selected.
    void marked_with_template() {
        open_picture();
        click_board(pad_centre(0, 2), Qt::ControlModifier);
        draw_pads({pad_centre(1, 1)});
        select_around(pad_centre(1, 1));
    }
};

TEST_F(TemplateFitWindow, TheCopiedPadSnapsOntoAnotherPadWithZAndAClickAddsIt) {
    marked_with_template();
    click(*window(), W::id_copy);
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    EXPECT_EQ(tools.image_pad.mode, dova::tools::image_pad_template);
    EXPECT_EQ(window()->template_set().sourceCount(), 1);
    EXPECT_NEAR(window()->template_pixels().size(), 60 * 30, 100);
    EXPECT_NEAR(window()->template_origin().x, pad_centre(1, 1).x, pixel);

    // Off the next pad by a few pixels: Z puts the cursor on it.
    const geo_point target = pad_centre(2, 1);
    move_to_board({target.x + 4 * pixel, target.y - 3 * pixel});
    key_release(Qt::Key_Z);
    EXPECT_NEAR(tools.image_pad.cursor.x, target.x, pixel);
    EXPECT_NEAR(tools.image_pad.cursor.y, target.y, pixel);
    EXPECT_EQ(board_boxes().size(), 1u) << "plain Z adds nothing";
    click_board(tools.image_pad.cursor, Qt::NoModifier);
    const std::vector<geo_rect> boxes = board_boxes();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(pads_at(boxes, target), 1);
    shot("template_fit");
}

TEST_F(TemplateFitWindow, CtrlZAddsAtTheFitWhereTheCursorStaysAndCRunsTheFitsInTurn) {
    marked_with_template();
    click(*window(), W::id_copy);
    const geo_point target = pad_centre(0, 1);
    move_to_board({target.x - 5 * pixel, target.y + 2 * pixel});
    const geo_point before = tools.image_pad.cursor;
    key_release(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tools.image_pad.cursor.x, before.x);
    EXPECT_EQ(tools.image_pad.cursor.y, before.y);
    EXPECT_EQ(pads_at(board_boxes(), target), 1);

    // C: X, Z, X, Z, X; the straight pad keeps its angle, the cursor lands on the pad.
    move_to_board({pad_centre(1, 0).x + 6 * pixel, pad_centre(1, 0).y + 6 * pixel});
    testing::internal::CaptureStdout();
    key_release(Qt::Key_C);
    const std::string traced = testing::internal::GetCapturedStdout();
    std::size_t turns = 0;
    for (std::size_t at = traced.find("oldrr"); at != std::string::npos; at = traced.find("oldrr", at + 1)) ++turns;
    EXPECT_EQ(turns, 3u) << traced;
    EXPECT_EQ(tools.image_pad.template_angle, 0.0);
    EXPECT_NEAR(tools.image_pad.cursor.x, pad_centre(1, 0).x, pixel);
    EXPECT_NEAR(tools.image_pad.cursor.y, pad_centre(1, 0).y, pixel);
    EXPECT_EQ(board_boxes().size(), 2u);
}

TEST_F(TemplateFitWindow, OverAnUnmarkedPictureZAndXLeaveCursorAndAngleAndSpaceAdds) {
    open_picture();
    draw_pads({pad_centre(1, 1)});
    select_around(pad_centre(1, 1));
    click(*window(), W::id_copy);
    const geo_point at{pad_centre(2, 1).x + 4 * pixel, pad_centre(2, 1).y - 3 * pixel};
    move_to_board(at);
    const geo_point before = tools.image_pad.cursor;
    key_release(Qt::Key_Z);
    key_release(Qt::Key_X);
    EXPECT_EQ(tools.image_pad.cursor.x, before.x);
    EXPECT_EQ(tools.image_pad.cursor.y, before.y);
    EXPECT_EQ(tools.image_pad.template_angle, 0.0);
    key_release(Qt::Key_Space);
    EXPECT_EQ(pads_at(board_boxes(), before), 1);
}

TEST_F(TemplateFitWindow, ATemplateOffThePictureLeavesTheFitKeysUnused) {
    open_picture();
    click_board(pad_centre(0, 2), Qt::ControlModifier);
    draw_pads({{-0.4, 0.5}});
    select_around({-0.4, 0.5});
    click(*window(), W::id_copy);
    EXPECT_EQ(tools.image_pad.mode, dova::tools::image_pad_template);
    EXPECT_LE(window()->template_pixels().size(), template_fit_min_points);
    move_to_board(pad_centre(1, 1));
    const geo_point before = tools.image_pad.cursor;
    for (uint32_t key : {'Z', 'X', 'C'}) {
        EXPECT_FALSE(window()->KeyUp(key, false, false)) << char(key);
        EXPECT_FALSE(window()->KeyUp(key, true, false)) << char(key);
    }
    EXPECT_EQ(tools.image_pad.cursor.x, before.x);
    EXPECT_EQ(board_boxes().size(), 1u);
    // Without a selection the copy only prepares the mask.
    tools.SelectDefaultTool();
    core()._EDIT_sellectClear(work);
    tools.image_pad.mode = dova::tools::image_pad_idle;
    click(*window(), W::id_copy);
    EXPECT_EQ(tools.image_pad.mode, dova::tools::image_pad_idle);
}

TEST_F(TemplateFitWindow, SearchSimilarCopiesThePadOntoEveryOtherPadOnce) {
    marked_with_template();
    click(*window(), W::id_search);
    std::vector<geo_rect> boxes = board_boxes();
    EXPECT_EQ(boxes.size(), 9u);
    for (int i = 0; i < cells; ++i)
        for (int k = 0; k < cells; ++k) EXPECT_EQ(pads_at(boxes, pad_centre(i, k)), 1) << i << ", " << k;
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::select));
    EXPECT_EQ(tools.image_pad.mode, dova::tools::image_pad_template);

    // Again: every place is covered now.
    select_around(pad_centre(1, 1));
    click(*window(), W::id_search);
    EXPECT_EQ(window()->last_search().found(), 0);
    EXPECT_EQ(board_boxes().size(), 9u);

    // The template outlived the exports: the tool's click adds its own pad.
    commands.DoCommand(W::image_pads_command);
    ASSERT_TRUE(tools.is_current(dova::tools::tool_id::IMG_PAD));
    window()->LeftButtonUp({}, {1.9, 0.3}, false, false);
    EXPECT_EQ(pads_at(board_boxes(), {1.9, 0.3}), 1);
}

TEST_F(TemplateFitWindow, OnePlaceFoundIsCopiedAndThreeTemplatePadsCopyNothing) {
    marked_with_template();
    // Pads over every picture pad but (2, 2).
    draw_pads({pad_centre(0, 0), pad_centre(1, 0), pad_centre(2, 0), pad_centre(0, 1), pad_centre(2, 1),
               pad_centre(0, 2), pad_centre(1, 2)});
    select_around(pad_centre(1, 1));
    click(*window(), W::id_search);
    EXPECT_EQ(window()->last_search().found(), 1);
    EXPECT_EQ(pads_at(board_boxes(), pad_centre(2, 2)), 1);
    EXPECT_EQ(board_boxes().size(), 9u);

    select_in({0.0, 0.0}, {1.45, pad_centre(0, 0).y + 0.1});
    commands.DoCommand(W::image_pads_command);
    click(*window(), W::id_search);
    EXPECT_EQ(window()->last_search().template_regions, 3);
    EXPECT_EQ(board_boxes().size(), 9u);
    EXPECT_TRUE(tools.is_current(dova::tools::tool_id::select));
}

}  // namespace
}  // namespace dova::test
