// Pictures of the board: the frame (margin, size, limits), the BMP read back
// by a reader of our own in Python, the parts picture's box and per-layer
// styles, and the document's drawing state after every way out of a
// writer. Through the built boardpaint and rasterpaint.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "fixture_board.h"
#include "fs/fs.h"
#include "model/gbr_sublayer.h"
#include "output/writers/bitmap_writer.h"
#include "picture_check.h"

extern "C" {
// Parameters are the document, an index, the path, both resolutions, a pointer these tests leave
// null, then margin, width and height for writing back. The second entry takes a list of pairs and
// its count in place of the index. C linkage does not compare parameter types when linking, so
// these declarations have to be kept equal to the definitions by hand.
int32_t _si_out_bp2(void*, int32_t, const char*, double, double, void*, double*, int32_t*, int32_t*) noexcept;
int32_t _si_out_bp2_homebom(void*, int32_t*, int32_t, const char*, double, double, void*, double*, int32_t*,
                            int32_t*) noexcept;
}

using namespace dova::boardcore;
using namespace dova::test;
namespace fs = std::filesystem;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// 1 / 2.54, one centimetre in inches.
constexpr double cm_margin = 0.3937007874015748;  // the program's default margin [in]

// A document that draws, with one visible layer of one dark rectangle
// flash of w x h centred at c; the pads layers stay empty.
struct picture_board {
    // The layer is remembered by its index and looked up again for each use. A const picture_board
    // still lets tests change the document, because a const unique_ptr does not make what it
    // points to const.
    picture_board(double w, double h, geo_point c = {0, 0})
        : work(std::make_unique<pcb_work>(canvas_px, canvas_px)) {
        layer = work->add_layer("top", 11);
        add_rect_pad(*work->layer(layer), c, w, h);
    }
    std::unique_ptr<pcb_work> work;
    int32_t layer = -1;
};

// The outputs of one writer call, set to values no writer gives.
struct outputs {
    // Margin goes in and comes back, so each test has to give it. Width and height only come back:
    // a -7 still there after a call shows that the writer did not touch them.
    double margin;
    int32_t width = -7;
    int32_t height = -7;
};

TEST(BitmapFrame, MarginAndSize) {
    struct row {
        const char* name;
        geo_rect board;
        // The margin asked for; margin_out is what remains after it is limited to between 0 and a
        // quarter of the board's smaller side.
        double margin, x_res, y_res;
        double margin_out;
        int64_t width, height;
        bool drawable;
    };
    // Pixels are (side + 2 * margin) * resolution, rounded. For 2 inches at 900: 2.7874 * 900 =
    // 2508.66, so 2509. For 1 inch the margin is cut to 0.25: 1.5 * 900 = 1350. The row at the
    // limits is still drawable with 32760 columns and 40960 rows, while 36709 columns or 41400
    // rows are too many. The 1e300 row expects a size capped at 1e15, which fits the 64-bit
    // fields.
    const row rows[] = {
        {"2 in at 900", {0, 0, 2, 2}, cm_margin, 900, 900, cm_margin, 2509, 2509, true},
        {"1 in: margin cut to a quarter", {0, 0, 1, 1}, cm_margin, 900, 900, 0.25, 1350, 1350, true},
        {"quarter of the smaller side", {0, 0, 4, 1}, 2, 100, 100, 0.25, 450, 150, true},
        {"negative margin", {0, 0, 1, 1}, -0.1, 900, 900, 0, 900, 900, true},
        {"NaN margin", {0, 0, 1, 1}, nan, 100, 100, 0, 100, 100, true},
        {"0.002 dpi: below 5 pixels", {0, 0, 3, 3}, cm_margin, 0.002, 0.002, cm_margin, 0, 0, false},
        {"unequal resolutions", {0, 0, 2, 1}, 0, 900, 450, 0, 1800, 450, true},
        {"40 in at 900: beyond the columns", {0, 0, 40, 40}, cm_margin, 900, 900, cm_margin, 36709, 36709, false},
        {"tall: beyond the rows", {0, 0, 1, 46}, 0, 900, 900, 0, 900, 41400, false},
        {"at the limits", {0, 0, 32.76, 40.96}, 0, 1000, 1000, 0, 32760, 40960, true},
        {"huge resolution", {0, 0, 1, 1}, 0, 1e300, 1e300, 0, 1000000000000000, 1000000000000000, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::optional<bitmap_frame> f = frame_bitmap(r.board, r.margin, r.x_res, r.y_res);
        // A frame is returned even where it is not drawable, so that a caller can still report the
        // size that was refused.
        ASSERT_TRUE(f.has_value());
        EXPECT_DOUBLE_EQ(f->margin, r.margin_out);
        EXPECT_EQ(f->width, r.width);
        EXPECT_EQ(f->height, r.height);
        EXPECT_EQ(f->drawable(), r.drawable);
        // The box is the board grown by the limited margin and not by the one asked for.
        EXPECT_DOUBLE_EQ(f->box.x1, r.board.x1 - r.margin_out);
        EXPECT_DOUBLE_EQ(f->box.y2, r.board.y2 + r.margin_out);
    }
    // No frame at all: the caller's outputs stay as they were.
    struct none_row {
        const char* name;
        geo_rect board;
        double x_res, y_res;
    };
    // Cases without a frame, in contrast to the undrawable ones above: 1e300 is finite and gets a
    // frame, infinity does not. The resolution cases spoil x or y alone, so both have to be
    // checked.
    const none_row none[] = {
        {"narrower than 0.01 in", {0, 0, 0.009, 1}, 900, 900},
        {"empty box", geo_rect_empty, 900, 900},
        {"zero resolution", {0, 0, 1, 1}, 0, 900},
        {"negative resolution", {0, 0, 1, 1}, 900, -900},
        {"NaN resolution", {0, 0, 1, 1}, nan, 900},
        {"infinite resolution", {0, 0, 1, 1}, 900, inf},
    };
    for (const none_row& r : none) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(frame_bitmap(r.board, 0.1, r.x_res, r.y_res).has_value());
    }
}

TEST(BitmapOutput, TheViewReadBackByAnIndependentReader) {
    // Centred at (1, 1), the square covers 0 to 2 inches both ways, so the view has to follow the
    // board's box and not the origin.
    const picture_board b(2, 2, {1, 1});
    b.work->layer(b.layer)->colour = 0x00FF00;
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "board.bmp";
    outputs o{cm_margin};
    ASSERT_EQ(b.work->write_bitmap(bmp.c_str(), 900, 900, o.margin, o.width, o.height), 1);
    EXPECT_EQ(o.width, 2509);
    EXPECT_EQ(o.height, 2509);
    EXPECT_DOUBLE_EQ(o.margin, cm_margin);
    const picture_facts f = read_picture("bmp", bmp);
    ASSERT_TRUE(f.ok) << f.output;
    EXPECT_EQ(f.width, 2509);
    EXPECT_EQ(f.height, 2509);
    // Whatever differs from this black background counts as ink in the checks below.
    EXPECT_EQ(f.background, "000000");
    // The 2 in square sits inside the margin of 354 pixels on every side.
    const long edge = std::lround(cm_margin * 900);
    for (long v : {f.ink_box[0], f.ink_box[1]}) EXPECT_NEAR(v, edge, 2);
    // Pixel indexes start at 0, so the last one is 2508 and the square should end near 2508 - 354
    // = 2154.
    for (long v : {f.ink_box[2], f.ink_box[3]}) EXPECT_NEAR(v, 2509 - 1 - edge, 2);
    // The allowance of 8 rows of 1800 pixels equals two pixels along each of the four sides, in
    // line with the two pixels allowed for the edges.
    EXPECT_NEAR(static_cast<double>(f.ink), 1800.0 * 1800.0, 1800.0 * 8);
}

TEST(BitmapOutput, RefusalsWriteNothing) {
    const dova::platform::temp_folder folder;
    struct row {
        const char* name;
        double side, x_res, y_res, margin;
        bool written_back;
        int32_t width, height;
    };
    // Two kinds of refusal. The first two rows have a frame that cannot be drawn: the answer is 0
    // but margin and size are written back. The last two have no frame, so the outputs keep their
    // values, and the zeros in these rows are not read.
    const row rows[] = {
        {"0.002 dpi", 3, 0.002, 0.002, cm_margin, true, 0, 0},
        {"40 x 40 in at 900 dpi", 40, 900, 900, cm_margin, true, 36709, 36709},
        {"NaN resolution", 1, nan, 900, 0.1, false, 0, 0},
        {"board of 0.005 in", 0.005, 900, 900, 0.1, false, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const picture_board b(r.side, r.side);
        const fs::path bmp = folder.path() / "refused.bmp";
        outputs o{r.margin};
        EXPECT_EQ(b.work->write_bitmap(bmp.c_str(), r.x_res, r.y_res, o.margin, o.width, o.height), 0);
        // The rows share one path. As no row may create the file, the next one again starts
        // without it.
        EXPECT_FALSE(fs::exists(bmp));
        if (r.written_back) {
            EXPECT_EQ(o.width, r.width);
            EXPECT_EQ(o.height, r.height);
            EXPECT_DOUBLE_EQ(o.margin, r.margin);
        } else {
            EXPECT_EQ(o.width, -7);
            EXPECT_EQ(o.height, -7);
        }
    }
}

TEST(BitmapOutput, UnequalResolutionsKeepTheBoxProportions) {
    // A 1 in square at 900 x 450 dpi: 900 x 450 pixels; the coarser scale
    // fits the box, so the square stays square, centred across.
    const picture_board b(1, 1);
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "unequal.bmp";
    outputs o{0};
    ASSERT_EQ(b.work->write_bitmap(bmp.c_str(), 900, 450, o.margin, o.width, o.height), 1);
    // The size follows each resolution separately, 1 * 900 by 1 * 450, although the drawing uses
    // one scale for both directions.
    EXPECT_EQ(o.width, 900);
    EXPECT_EQ(o.height, 450);
    const picture_facts f = read_picture("bmp", bmp);
    ASSERT_TRUE(f.ok) << f.output;
    // Both ends of the ink box are inked pixels, hence the + 1.
    const long across = f.ink_box[2] - f.ink_box[0] + 1, up = f.ink_box[3] - f.ink_box[1] + 1;
    EXPECT_NEAR(across, 450, 2);
    EXPECT_NEAR(up, 450, 2);
    // At 450 pixels per inch the square leaves 450 of the 900 columns free, 225 on each side, so
    // its middle falls near column 450.
    EXPECT_NEAR((f.ink_box[0] + f.ink_box[2]) / 2.0, 450, 2);
}

// A package of one round pin at the origin, on the document's table.
pcb_package& one_pin_package(pcb_work& w, double diameter) {
    // The aperture is built in three steps: start opens it, add_circle gives it a shape, and
    // commit returns the number that the flash has to use.
    w.shared_dcode_table.start(10, "C");
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which this
    // function's return type does not allow.
    EXPECT_TRUE(w.shared_dcode_table.add_circle(1, 0, 0, diameter));
    const int32_t pad = w.shared_dcode_table.commit();
    pcb_package& p = w.packages.add_package("p");
    p.pin_sublayer(1, nullptr).add_flash(pad, polarity_dark, 0, 0, 0);
    return p;
}

// Moves the package's own box to a part's position without turning it. The pin count is an output
// that get_bounds demands and is of no use here.
geo_rect package_box_at(const pcb_package& p, geo_point at) {
    int32_t pins = 0;
    const geo_rect b = p.get_bounds(pins);
    return {b.x1 + at.x, b.y1 + at.y, b.x2 + at.x, b.y2 + at.y};
}

TEST(PartsBitmap, TheBoxTakesInEveryPart) {
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "parts.bmp";
    constexpr double dpi = 100;
    // Rounds as the frame does, by adding a half and cutting off. It knows no margin, so the cases
    // below ask for a margin of 0.
    const auto size_of = [&](const geo_rect& b) {
        return std::pair<int32_t, int32_t>{static_cast<int32_t>((b.x2 - b.x1) * dpi + 0.5),
                                           static_cast<int32_t>((b.y2 - b.y1) * dpi + 0.5)};
    };
    {
        SCOPED_TRACE("a far part enlarges the picture");
        picture_board b(1, 1);
        pcb_package& p = one_pin_package(*b.work, 0.1);
        // The square ends at 0.5 and the pin, 0.1 across, reaches about (5.05, 4.05). The picture
        // therefore grows from 100 x 100 to about 555 x 455 pixels.
        b.work->parts.emplace_back("U1", 5.0, 4.0, 0.0, &p, 0);
        const geo_rect pin = package_box_at(p, {5, 4});
        // One pair: the part's index, then its colour. The colour has red in its low byte while
        // QImage returns red in the high one, so 0x0000FF is read back as 0xFF0000.
        const int32_t pairs[] = {0, 0x0000FF};
        outputs o{0};
        ASSERT_EQ(b.work->write_parts_bitmap(pairs, bmp.c_str(), dpi, dpi, o.margin, o.width, o.height), 1);
        const auto [w, h] = size_of({-0.5, -0.5, pin.x2, pin.y2});
        EXPECT_EQ(o.width, w);
        EXPECT_EQ(o.height, h);
        // The listed part is drawn in its colour at the far corner.
        const QImage image(QString::fromStdString(bmp.string()));
        ASSERT_FALSE(image.isNull());
        // QImage counts rows from the top, so this is near the upper right corner. The pin is 10
        // pixels wide there, and the pixel lies about 3.5 from its centre, inside the radius of 5.
        // The mask drops the alpha byte.
        EXPECT_EQ(image.pixel(o.width - 3, 2) & 0xFFFFFF, 0xFF0000u);
    }
    {
        SCOPED_TRACE("without visible layers the parts alone make the box");
        picture_board b(1, 1);
        // Hidden, the square at the origin must not count. The box runs from the lower corner of
        // the first pin to the upper corner of the last, about 210 x 110 pixels.
        b.work->layer(b.layer)->visible = 0;
        pcb_package& p = one_pin_package(*b.work, 0.1);
        b.work->parts.emplace_back("U1", 1.0, 1.0, 0.0, &p, 0);
        b.work->parts.emplace_back("U2", 3.0, 2.0, 0.0, &p, 0);
        const geo_rect first = package_box_at(p, {1, 1}), last = package_box_at(p, {3, 2});
        outputs o{0};
        // No pairs are given, so no part is picked out by colour, yet the parts still decide the
        // size of the picture.
        ASSERT_EQ(b.work->write_parts_bitmap({}, bmp.c_str(), dpi, dpi, o.margin, o.width, o.height), 1);
        const auto [w, h] = size_of({first.x1, first.y1, last.x2, last.y2});
        EXPECT_EQ(o.width, w);
        EXPECT_EQ(o.height, h);
    }
    {
        SCOPED_TRACE("a part without a package adds its own position");
        picture_board b(1, 1);
        b.work->parts.emplace_back("U1", 3.0, 2.0, 0.0, nullptr, 0);
        outputs o{0};
        ASSERT_EQ(b.work->write_parts_bitmap({}, bmp.c_str(), dpi, dpi, o.margin, o.width, o.height), 1);
        // Without a package there is no box to add, and the bare point (3, 2) becomes the upper
        // corner: 350 x 250 pixels.
        const auto [w, h] = size_of({-0.5, -0.5, 3.0, 2.0});
        EXPECT_EQ(o.width, w);
        EXPECT_EQ(o.height, h);
    }
}

TEST(PartsBitmap, ALayerOfFilledStyleIsFilledInAnOutlineView) {
    const dova::platform::temp_folder folder;
    const fs::path bmp = folder.path() / "styles.bmp";
    // The view's draw mode is shared by the whole process. The old value is kept so that it can be
    // put back after both styles.
    const int32_t earlier_mode = current_draw_mode.exchange(DRAW_OUTLINE);
    for (const int32_t style : {0, 3}) {
        SCOPED_TRACE(style);
        picture_board b(1, 1);
        // Style 0 leaves the layer to the outline mode of the view, so just the border is inked.
        // Style 3 fills this layer in spite of that mode.
        b.work->layer(b.layer)->extra_param = style;
        outputs o{0.1};
        ASSERT_EQ(b.work->write_parts_bitmap({}, bmp.c_str(), 100, 100, o.margin, o.width, o.height), 1);
        const QImage image(QString::fromStdString(bmp.string()));
        ASSERT_EQ(image.width(), 120);
        const bool centre_inked = (image.pixel(60, 60) & 0xFFFFFF) != 0;
        bool edge_inked = false;  // the square's left side, within a pixel
        // 1 inch plus two margins of 0.1 at 100 dpi makes 120 pixels, with the left side near
        // column 10. One pixel either way is allowed for rounding.
        for (int x = 9; x <= 11; ++x) edge_inked = edge_inked || (image.pixel(x, 60) & 0xFFFFFF) != 0;
        EXPECT_TRUE(edge_inked);
        EXPECT_EQ(centre_inked, style == 3);
        // Filling one layer must not leak into the shared mode, whichever style was drawn.
        EXPECT_EQ(current_draw_mode.load(), DRAW_OUTLINE);
    }
    current_draw_mode = earlier_mode;
}

// boardpaint as built, its draw objects and raster library switches
// counted; it can refuse the picture's draw object.
struct counting_boardpaint {
    // Static, because the table holds plain function pointers: the lambdas put into it cannot
    // capture an object. Statics also outlive each instance, so the constructor has to reset them.
    static inline boardpaint_table real;
    static inline std::vector<int32_t> switches;  // the negative widths asked for
    static inline int made = 0, destroyed = 0;
    static inline bool refuse = false;

    counting_boardpaint() {
        // Binding comes first, so that the copy taken next holds the library's real entries, to
        // which the wrappers pass their calls on.
        bind_boardpaint();
        real = boardpaint_entries();
        switches.clear();
        made = destroyed = 0;
        refuse = false;
        boardpaint_table t = real;
        // A negative width is a switch of the library and is noted but not refused; a positive one
        // asks for a real draw object. Only a non-null answer counts as made, so refused requests
        // do not upset the comparison with destroyed.
        t.getDrawObj = [](int32_t w, int32_t h) noexcept -> boardpaint_api::draw_handle {
            if (w < 0) switches.push_back(w);
            if (w > 0 && refuse) return nullptr;
            boardpaint_api::draw_handle o = real.getDrawObj(w, h);
            if (o) ++made;
            return o;
        };
        t.DestroyDrawObj = [](boardpaint_api::draw_handle o) noexcept {
            if (o) ++destroyed;
            real.DestroyDrawObj(o);
        };
        // Installing returns the table that was in place, which the destructor puts back. Without
        // that, later tests would keep drawing through the counters.
        earlier = install_boardpaint_entries(t);
    }
    ~counting_boardpaint() { install_boardpaint_entries(earlier); }
    boardpaint_table earlier;
};

// Has the signature of the text callback, so it can stand in for one and raise an exception from
// the middle of drawing.
[[noreturn]] const geo_point* throwing_outliner(double, const char* const*, int32_t) {
    throw std::runtime_error("outliner failed");
}

TEST(BitmapOutput, EveryWayOutRestoresTheDrawingState) {
    const dova::platform::temp_folder folder;
    struct row {
        const char* name;
        bool refuse_object;
        bool throwing_text;
        const char* path;
        int32_t result;
        std::vector<int32_t> switches;
    };
    const std::string written = (folder.path() / "written.bmp").string();
    const std::string missing_folder = (folder.path() / "missing" / "x.bmp").string();
    // The rows leave the writer by success, a failed file, a failed draw object and an exception.
    // Each expects the same two switches in the same order, failures included.
    const row rows[] = {
        {"written", false, false, written.c_str(), 1, {-1024, -8}},
        {"no folder to write into", false, false, missing_folder.c_str(), 0, {-1024, -8}},
        {"the draw object cannot be made", true, false, written.c_str(), 0, {-1024, -8}},
        {"a drawing callback throws", false, true, written.c_str(), 0, {-1024, -8}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        picture_board b(1, 1);
        pcb_package& p = one_pin_package(*b.work, 0.1);
        b.work->parts.emplace_back("U1", 0.2, 0.2, 0.0, &p, 0);
        // Shows the part, so that drawing gets as far as the text callback the last row relies on.
        b.work->show_parts_side0 = 1;
        // The document made its own draw object before the counters are installed, so it is not
        // counted. As paint is declared after b it is also destroyed first, and the later release
        // of this object goes uncounted too.
        const boardpaint_api::draw_handle screen = b.work->draw_obj;
        ASSERT_NE(screen, nullptr);
        const int32_t mode = current_draw_mode.exchange(DRAW_CENTRELINE);
        counting_boardpaint paint;
        // Set after paint is built, because its constructor resets the flag to false.
        counting_boardpaint::refuse = r.refuse_object;
        const text_outline_fn outliner = text_outline_callback.exchange(r.throwing_text ? throwing_outliner : nullptr);
        outputs o{0.1};
        // No way out answers -1, so an exception that escaped the writer could not be mistaken for
        // a result.
        int32_t result = -1;
        EXPECT_NO_THROW(result = b.work->write_bitmap(r.path, 100, 100, o.margin, o.width, o.height));
        text_outline_callback = outliner;
        EXPECT_EQ(result, r.result);
        // (1 + 2 * 0.1) * 100. The size is known before anything is drawn, so it comes back even
        // when the draw object is refused.
        EXPECT_EQ(o.width, 120);  // written back on every way out
        EXPECT_EQ(b.work->draw_obj, screen);
        EXPECT_TRUE(batched_draw_enabled.load());
        EXPECT_EQ(current_draw_mode.load(), DRAW_CENTRELINE);
        EXPECT_EQ(counting_boardpaint::switches, r.switches);
        // Equal counts show that the picture's draw object is released also when the file cannot
        // be written or a callback throws.
        EXPECT_EQ(counting_boardpaint::made, counting_boardpaint::destroyed);
        EXPECT_EQ(counting_boardpaint::made, r.refuse_object ? 0 : 1);
        current_draw_mode = mode;
    }
}

TEST(BitmapOutput, TheShellsCheckTheirArguments) {
    const picture_board b(1, 1);
    void* work = b.work.get();
    const dova::platform::temp_folder folder;
    const std::string path = (folder.path() / "shell.bmp").string();
    double margin = 0.1;
    int32_t width = 0, height = 0;
    // The four calls leave out one argument each: margin, width, document and path. Each answers
    // 0, and the check after them shows that no picture was written.
    EXPECT_EQ(_si_out_bp2(work, 0, path.c_str(), 100, 100, nullptr, nullptr, &width, &height), 0);
    EXPECT_EQ(_si_out_bp2(work, 0, path.c_str(), 100, 100, nullptr, &margin, nullptr, &height), 0);
    EXPECT_EQ(_si_out_bp2(nullptr, 0, path.c_str(), 100, 100, nullptr, &margin, &width, &height), 0);
    EXPECT_EQ(_si_out_bp2(work, 0, nullptr, 100, 100, nullptr, &margin, &width, &height), 0);
    EXPECT_FALSE(fs::exists(path));
    // Any index but the pad-lines one asks for the picture.
    EXPECT_EQ(_si_out_bp2(work, 7, path.c_str(), 100, 100, nullptr, &margin, &width, &height), 1);
    // The margin of 0.1 is below a quarter of the 1 inch side, so it is not cut and the shared
    // variable can serve the later calls unchanged.
    EXPECT_EQ(width, 120);
    EXPECT_TRUE(fs::exists(path));
    // A null or negative pair list draws no part.
    EXPECT_EQ(_si_out_bp2_homebom(work, nullptr, 5, path.c_str(), 100, 100, nullptr, &margin, &width, &height), 1);
    int32_t pairs[] = {0, 0};
    EXPECT_EQ(_si_out_bp2_homebom(work, pairs, -1, path.c_str(), 100, 100, nullptr, &margin, &width, &height), 1);
    // A usable pair list does not make up for a missing margin: this entry also insists on its
    // outputs.
    EXPECT_EQ(_si_out_bp2_homebom(work, pairs, 1, path.c_str(), 100, 100, nullptr, nullptr, &width, &height), 0);
}

}  // namespace
