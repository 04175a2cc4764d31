// QR codes read from the selection: the picture each layer's selection
// makes (scale, size, row length, inversion, bottom-up rows), the order in
// which layers are tried and what ends the search, and the trace lines.
// The decoder is a recording stand-in; boardpaint and rasterpaint are the
// built ones.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/work/settings.h"
#include "fixture_board.h"

using namespace dova::boardcore;
using namespace dova::test;

namespace {

// What the decoder was handed, and what it answers, call by call.
struct decoder_call {
    int32_t stride = 0;
    int32_t height = 0;
    std::vector<uint8_t> rows;  // the whole block, bottom row first, as stored
    uint8_t at(int32_t column, int32_t row_from_top) const {
        return rows[static_cast<size_t>(height - 1 - row_from_top) * stride + column];
    }
};
struct decoder_script {
    std::vector<decoder_call> calls;
    std::vector<const char*> answers;  // one per call; past the end null
    bool throws = false;
};
decoder_script script;

const char* recording_decoder(int32_t* count, const uint8_t* last_row, int32_t stride, int32_t height) {
    decoder_call c{stride, height, {}};
    const uint8_t* first = last_row - static_cast<std::ptrdiff_t>(height - 1) * stride;
    c.rows.assign(first, first + static_cast<size_t>(stride) * height);
    const size_t n = script.calls.size();
    script.calls.push_back(std::move(c));
    if (script.throws) throw std::runtime_error("decoder failed");
    const char* answer = n < script.answers.size() ? script.answers[n] : nullptr;
    *count = answer ? 1 : 0;
    return answer;
}

// A drawing document whose layers each hold one selected (or unselected)
// dark rectangle of w x h at the origin.
struct qr_board {
    qr_board() : work(std::make_unique<pcb_work>(canvas_px, canvas_px)) { script = {}; }
    int32_t add(double w, double h, bool selected = true) {
        const int32_t i = work->add_layer("qr", 11);
        add_rect_pad(*work->layer(i), {0, 0}, w, h);
        if (selected) work->layer(i)->select_all();
        return i;
    }
    // The read with its trace lines.
    const char* read(std::string& trace) {
        testing::internal::CaptureStdout();
        const char* text = work->read_qr_codes(count, recording_decoder, index);
        trace = testing::internal::GetCapturedStdout();
        return text;
    }
    std::unique_ptr<pcb_work> work;
    int32_t count = 55;
    int32_t index = 55;
};

TEST(QrReading, TheFinestScaleUnderTheBudgetInvertedRowsBottomUp) {
    struct row {
        const char* name;
        double w, h;  // the selection [in]
        int32_t stride, height;
    };
    // 0.5 in: widened 0.6; 2000, 1200 and 900 give 1200, 720 and 540 a
    // side, too many; 600 gives 360. The narrow box widens to 0.2525 x 2:
    // at 600, 151 x 1200 in rows of 152 bytes. 30 in widens to 36: 360 a
    // side at the last scale.
    const double narrow = 0.2525 / 1.2;
    const row rows[] = {
        {"0.5 x 0.5 in", 0.5, 0.5, 360, 360},
        {"0.2525 x 2 in widened", narrow, 2.0000001 - 0.2 * narrow, 152, 1200},
        {"30 x 30 in", 30, 30, 360, 360},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        qr_board b;
        b.add(r.w, r.h);
        script.answers = {"abc"};
        std::string trace;
        const char* text = b.read(trace);
        EXPECT_EQ(text, script.answers[0]);  // the decoder's own text, not a copy
        EXPECT_EQ(b.count, 1);
        EXPECT_EQ(b.index, 2);  // after the two pads layers
        EXPECT_EQ(trace, "QR:1::abc\r\n");
        ASSERT_EQ(script.calls.size(), 1u);
        const decoder_call& c = script.calls[0];
        EXPECT_EQ(c.stride, r.stride);
        EXPECT_EQ(c.height, r.height);
        // Ink is 0 in the middle, background 1 in the margin; the row
        // padding beyond the width is inverted like the rest.
        EXPECT_EQ(c.at(c.stride / 2 - 1, c.height / 2), 0);
        EXPECT_EQ(c.at(1, 1), 1);
        EXPECT_EQ(c.at(1, c.height - 2), 1);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.stride; ++x) ASSERT_LE(c.at(x, y), 1);
        if (r.stride == 152) {
            for (int32_t y = 0; y < c.height; ++y) ASSERT_EQ(c.at(151, y), 1) << "row " << y;
        }
    }
}

TEST(QrReading, LayersInOrderUntilACodeIsRead) {
    {
        SCOPED_TRACE("no selection is skipped silently; a second layer's code names it");
        qr_board b;
        b.add(0.5, 0.5, false);
        b.add(0.5, 0.5);
        const int32_t second = b.add(0.4, 0.4);
        b.add(0.3, 0.3);
        script.answers = {nullptr, "second"};
        std::string trace;
        EXPECT_STREQ(b.read(trace), "second");
        EXPECT_EQ(b.index, second);
        EXPECT_EQ(trace, "unfind QR\r\nQR:1::second\r\n");
        EXPECT_EQ(script.calls.size(), 2u);  // the last layer is not tried
    }
    {
        SCOPED_TRACE("a selection too large at scale 10 ends the search");
        qr_board b;
        b.add(60, 60);  // widened 72 x 72: 720 x 720 at scale 10
        b.add(0.5, 0.5);
        script.answers = {"never"};
        std::string trace;
        EXPECT_EQ(b.read(trace), nullptr);
        EXPECT_TRUE(script.calls.empty());
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.index, -1);
    }
    {
        SCOPED_TRACE("nothing read anywhere");
        qr_board b;
        b.add(0.5, 0.5);
        b.add(0.5, 0.5);
        std::string trace;
        EXPECT_EQ(b.read(trace), nullptr);
        EXPECT_EQ(trace, "unfind QR\r\nunfind QR\r\n");
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.index, -1);
    }
}

TEST(QrReading, UnusableSelectionsAndDecoders) {
    {
        SCOPED_TRACE("a selection without height is skipped");
        qr_board b;
        const int32_t flat = b.add(0.5, 0.0);
        std::vector<gbr_item*> items;
        b.work->layer(flat)->collect_selected_items(items);
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0]->bounds.y1, items[0]->bounds.y2);
        const int32_t good = b.add(0.5, 0.5);
        script.answers = {"good"};
        std::string trace;
        EXPECT_STREQ(b.read(trace), "good");
        EXPECT_EQ(b.index, good);
        EXPECT_EQ(script.calls.size(), 1u);
    }
    {
        SCOPED_TRACE("a decoder that throws: that layer is not found, the next is tried");
        qr_board b;
        b.add(0.5, 0.5);
        b.add(0.5, 0.5);
        script.throws = true;
        std::string trace;
        EXPECT_EQ(b.read(trace), nullptr);
        EXPECT_EQ(trace, "QR:ERROR\r\nQR:ERROR\r\n");
        EXPECT_EQ(script.calls.size(), 2u);
        EXPECT_EQ(b.index, -1);
    }
    {
        SCOPED_TRACE("no decoder");
        qr_board b;
        b.add(0.5, 0.5);
        EXPECT_EQ(b.work->read_qr_codes(b.count, nullptr, b.index), nullptr);
        EXPECT_EQ(b.count, 0);
        EXPECT_EQ(b.index, -1);
    }
    {
        SCOPED_TRACE("the drawing mode setting comes back");
        qr_board b;
        b.add(0.5, 0.5);
        const int32_t earlier = current_draw_mode.exchange(DRAW_OUTLINE);
        std::string trace;
        b.read(trace);
        EXPECT_EQ(current_draw_mode.load(), DRAW_OUTLINE);
        // Drawn filled all the same: the middle is ink.
        ASSERT_EQ(script.calls.size(), 1u);
        EXPECT_EQ(script.calls[0].at(180, 180), 0);
        current_draw_mode = earlier;
    }
}

}  // namespace
