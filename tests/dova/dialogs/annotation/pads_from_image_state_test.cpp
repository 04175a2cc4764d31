/*
 * Exercises the picture window's state object without any window, file or board, by handing its
 * constructor a loader that builds a tiny picture in memory. Each test makes its own state and
 * calls the handlers directly, first the colour picks, then mouse releases and then keys. The mode
 * field decides what a click or key means, so the tests set it before each group of calls and
 * check the returned result, which tells the caller what to do next. New pads come back through
 * the row argument.
 */
#include <gtest/gtest.h>

#include "dialogs/annotation/pads_from_image_state.h"

namespace {

// A 4 x 4 picture: left half (10, 10, 10), right half (200, 200, 200).
std::optional<image24> Picture(const std::string& path, std::string& error) {
    // Any other name takes the failure path, whose error text LoadPicture is expected to return
    // unchanged.
    if (path != "good.bmp") {
        error = "memory error";
        return std::nullopt;
    }
    auto image = image24::make(4, 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const std::uint8_t v = c < 2 ? 10 : 200;
            std::uint8_t* p = image->pixel(c, r);
            p[0] = p[1] = p[2] = v;
        }
    }
    return image;
}

// Looks at the first byte alone, which is enough while the pixels counted are grey, black or white
// with three equal bytes.
int CountValue(const image24& image, std::uint8_t v) {
    int n = 0;
    for (int r = 0; r < image.height; ++r) {
        for (int c = 0; c < image.width; ++c) n += image.pixel(c, r)[0] == v;
    }
    return n;
}

TEST(PadsFromImageState, PicksMarkReloadRestores) {
    pads_from_image_state state(Picture);
    EXPECT_EQ(state.LoadPicture("notes.bmp"), "memory error");
    EXPECT_FALSE(state.picture.image);
    // With no picture loaded, a pick is refused rather than failing.
    EXPECT_FALSE(state.PickAt({0.001, 0.001}, false));

    ASSERT_EQ(state.LoadPicture("good.bmp"), "");
    ASSERT_TRUE(state.picture.image);
    // A click in the right half with Shift: that colour turns white
    // everywhere; the class is black again after the pick.
    EXPECT_TRUE(state.PickAt({3.5 / 600, 1.5 / 600}, true));
    EXPECT_FALSE(state.picture.class_b_active);
    // Columns 2 and 3 over 4 rows make 8 pixels. The click at 3.5 / 600 falls in column 3 at 600
    // DPI, yet column 2 changes as well.
    EXPECT_EQ(CountValue(*state.picture.image, 255), 8);
    // A drag over the left half: black.
    const double box[] = {0, 0, 1.5 / 600, 3.5 / 600};
    // The box reaches column 1 and row 3, so it covers the left half and leaves the white pixels
    // out.
    EXPECT_TRUE(state.PickIn(box, false));
    EXPECT_EQ(CountValue(*state.picture.image, 0), 8);

    // The right-click reset: the file's pixels and empty classes.
    EXPECT_EQ(state.ReloadPicture(), "");
    // The classes are cleared by a call of their own after the pixels are reloaded.
    state.picture.ClearColorClasses();
    EXPECT_EQ(CountValue(*state.picture.image, 10), 8);
    EXPECT_EQ(CountValue(*state.picture.image, 200), 8);
    EXPECT_EQ(state.picture.class_a, colour_class{});
}

TEST(PadsFromImageState, ClicksByMode) {
    pads_from_image_state state(Picture);
    std::vector<image_pad> row;
    using r = pads_from_image_state::click_result;
    EXPECT_EQ(state.LeftButtonUp({1, 1}, row), r::nothing);

    state.mode = 1;
    const geo_point corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<r> results;
    for (geo_point p : corners) results.push_back(state.LeftButtonUp(p, row));
    // The first three corners only ask for a redraw; the fourth reports that the set is complete.
    EXPECT_EQ(results, (std::vector<r>{r::redraw, r::redraw, r::redraw, r::corners_done}));
    ASSERT_EQ(BuildPerimeter(state.points, state.grid_pitch, state.picture.dpi), grid_result::done);

    state.mode = 4;
    // Stepping forward makes point 0 current, and the click that follows moves this point to the
    // place clicked.
    CheckModeStep(state.points, state.current_point, true);
    EXPECT_EQ(state.LeftButtonUp({0.1, 9.9}, row), r::redraw);
    const auto markers = state.Markers();
    // The square has 4 sides of 10, so 40 points with each corner counted once means a spacing of
    // 1.
    ASSERT_EQ(markers.points.size(), 40u);
    EXPECT_EQ(markers.selected, 0);
    EXPECT_DOUBLE_EQ(markers.points[0].x, 0.1);

    state.mode = 12;
    state.pad = PadParamsForShape(12, 600, 60, 30);
    // One click yields as many pads as the count says.
    state.pad.count = 3;
    EXPECT_EQ(state.LeftButtonUp({1, 1}, row), r::pad_row);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].kind, 5);
}

TEST(PadsFromImageState, KeysByMode) {
    pads_from_image_state state(Picture);
    using k = pads_from_image_state::key_result;
    geo_point show{};
    std::vector<image_pad> row;
    EXPECT_EQ(state.KeyUp(0x22, false, {}, show, row), k::unused);  // mode 0

    // Ctrl+S five times: 1, 3, 8, 16, then 0.5 pixels.
    std::vector<double> moves;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(state.KeyUp('s', true, {}, show, row), k::used);
        // Read after the key, so the list starts with the step after the initial one; the fifth
        // press goes from 16 round to 0.5.
        moves.push_back(move_steps[std::size_t(state.move_step_index)]);
    }
    EXPECT_EQ(moves, (std::vector<double>{1, 3, 8, 16, 0.5}));

    state.mode = 4;
    state.points.perimeter = {{1, 1}, {2, 2}};
    std::vector<double> shown;
    for (std::uint32_t key : {0x22u, std::uint32_t('n'), std::uint32_t('N'), 0x21u, std::uint32_t('b')}) {
        EXPECT_EQ(state.KeyUp(key, false, {}, show, row), k::show_point);
        shown.push_back(show.x);
    }
    // One step beyond the last point shows 2 again, and the first step back shows 2 once more
    // before the next reaches 1.
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 2, 2, 1}));
    // This key adds pads in mode 13 below but has no use in mode 4.
    EXPECT_EQ(state.KeyUp(0x20, false, {}, show, row), k::unused);

    state.mode = 13;
    state.pad = PadParamsForShape(13, 600, 35, 35);
    EXPECT_EQ(state.KeyUp('x', false, {}, show, row), k::unused);
    // The pad is placed at the cursor position passed in, and its first two data values hold that
    // x and y.
    EXPECT_EQ(state.KeyUp(0x20, false, {0.5, 0.25}, show, row), k::pad_row);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].kind, 1);
    EXPECT_DOUBLE_EQ(row[0].data[0], 0.5);
    EXPECT_DOUBLE_EQ(row[0].data[1], 0.25);
}

}  // namespace
