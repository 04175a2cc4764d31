// Printing on the road: the print command shows the dialog and its page
// frames over the board, a middle-button drag moves them, and the print on a
// recording printer starts its page at the moved corner.
#include "print_road.h"

#include <gtest/gtest.h>

namespace {

using dova::test::PrintRoad;
using kind = dova::test::kind;

TEST_F(PrintRoad, ThePrintCommandShowsTheFramesOverTheBoardAndTheCloseBoxEmptiesThem) {
    // One page fitted to the board: its frame lies around the board in the
    // view.
    env.WriteInt("CDialog_print_setting", "pagetype", 0);
    commands.DoCommand(print_command);
    CDialog_print_setting* d = dialog();
    ASSERT_NE(d, nullptr);
    d->move(dlg.frameGeometry().topLeft() + QPoint(400, 420));
    EXPECT_TRUE(d->isVisible());
    // In the program's default unit, mm.
    EXPECT_EQ(d->text(CDialog_print_setting::id_paper), "203.2 X 266.7 ");
    const std::vector<dova::tools::print_frame_point> frames = dlg.PrintFrames();
    ASSERT_GE(frames.size(), 8u);
    EXPECT_EQ(frames[0].pen, 1);

    // The frames are drawn over the board in the view; the picture shows the
    // dialog where it stands over the window.
    QImage picture = dlg.grab().toImage();
    {
        QPainter p(&picture);
        p.drawImage(d->frameGeometry().topLeft() - dlg.frameGeometry().topLeft(), d->grab().toImage());
    }
    dova::test::save_picture(picture, "print_layout");

    // The frames are drawn on the view's screen image: closing takes them
    // away.
    const QImage with_frames = dlg.board_view()->screen_image().copy();
    d->close();
    EXPECT_TRUE(dlg.PrintFrames().empty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_NE(dlg.board_view()->screen_image(), with_frames);
}

TEST_F(PrintRoad, AMiddleDragMovesTheFramesAndThePrintFollows) {
    env.WriteInt("CDialog_print_setting", "rotate", 0);
    commands.DoCommand(print_command);
    ASSERT_NE(dialog(), nullptr);
    dova::test::click(*dialog(), CDialog_print_setting::id_print);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->of_kind(kind::start_page).size(), 1u);
    const ui::print_point before = first_figure();
    EXPECT_TRUE(dlg.PrintFrames().empty()) << "printing closes the dialog";

    commands.DoCommand(print_command);
    const std::vector<dova::tools::print_frame_point> laid = dlg.PrintFrames();
    ASSERT_GE(laid.size(), 8u);
    const QPoint from = dlg.board_view()->rect().center();
    drag_middle(from, from + QPoint(40, 30));
    const std::vector<dova::tools::print_frame_point> moved = dlg.PrintFrames();
    ASSERT_EQ(moved.size(), laid.size());
    const double dx = moved[0].x - laid[0].x;
    const double dy = moved[0].y - laid[0].y;
    EXPECT_GT(dx, 0.0);
    EXPECT_LT(dy, 0.0);
    EXPECT_DOUBLE_EQ(moved[7].x - laid[7].x, dx);

    dova::test::click(*dialog(), CDialog_print_setting::id_print);
    const ui::print_point after = first_figure();
    // 1:1 at 600 dots per inch: the board moves the other way on the page.
    EXPECT_NEAR(after.x - before.x, -dx * 600, 1.0);
    EXPECT_NEAR(after.y - before.y, dy * 600, 1.0);
}

TEST_F(PrintRoad, AFixtureBoardPrintedOneToOneMatchesGerbvsPicture) {
    // Upright, 1:1, no margin of our own, black.
    env.WriteDouble("CDialog_print_setting", "pagesidewhite", 0.0);
    env.WriteInt("CDialog_print_setting", "rotate", 0);
    env.WriteInt("CDialog_print_setting", "pagetype", 1);
    env.WriteInt("CDialog_print_setting", "color", 0);
    pdf = folder.path() / "board.pdf";
    commands.DoCommand(print_command);
    ASSERT_NE(dialog(), nullptr);
    dova::test::click(*dialog(), CDialog_print_setting::id_print);
    ASSERT_EQ(dialog()->last_result(), print_job_result::printed);
    double box[4] = {0, 0, 0, 0};
    library.table._getPCBDrawLayRect(work, box);
    // The page is centred on the board, so its lower left printable corner
    // is the board's middle less half the printable area.
    constexpr double dpi = 300, border = 0.05;
    const dova::test::render_window window{dpi, box[0] - border, box[1] - border,
                                           static_cast<int>(std::ceil((box[2] - box[0] + 2 * border) * dpi)),
                                           static_cast<int>(std::ceil((box[3] - box[1] + 2 * border) * dpi))};
    const QImage ours =
        dova::test::printed_window(pdf, window, (box[0] + box[2]) / 2 - 4.0, (box[1] + box[3]) / 2 - 5.25);
    dova::test::save_picture(ours, "print_fixture_board");
    dova::test::expect_like_gerbv(ours, copper_file(), window, folder.path(), 5000);
}

}  // namespace
