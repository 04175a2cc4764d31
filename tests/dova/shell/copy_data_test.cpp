// Copied data: one table of messages through the parser and the receiver
// (received list, add-text tool), the socket's frames, and one message sent
// over the local socket.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "fake_boardcore.h"
#include "recording_tool_host.h"
#include "services/main_settings.h"
#include "shell/files/copy_data.h"
#include "shell/files/copy_data_server.h"
#include "shell/files/received_shapes.h"
#include "test_support.h"
#include "tools/tool_manager.h"

namespace {

using dova::tools::tool_id;

// Lays the doubles one after another as a message body, 16 bytes to a pair. The tail adds filler
// bytes to make an incomplete pair: two values and a tail of 15 give 31 bytes, one short of a
// second pair.
std::vector<std::byte> pairs(std::initializer_list<double> values, std::size_t tail = 0) {
    std::vector<std::byte> bytes(values.size() * sizeof(double) + tail, std::byte{0x5a});
    std::size_t at = 0;
    for (const double v : values) {
        std::memcpy(bytes.data() + at, &v, sizeof v);
        at += sizeof v;
    }
    return bytes;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct added_shape {
    int32_t code;
    std::vector<geo_point> points;
};
// Kept outside the fixture because record_add is a plain function put into a table of function
// pointers and cannot carry a test object. The fixture empties it for each test.
std::vector<added_shape> added;

// Copies the points, since the array belongs to the caller and need not last beyond the call.
void record_add(void*, int32_t, const geo_point* shape, int32_t count, int32_t code, int32_t) {
    added.push_back({code, std::vector<geo_point>(shape, shape + count)});
}

class CopyData : public ::testing::Test {
protected:
    CopyData() {
        fake.reset();
        dova::test::fill_boardcore_table(table);
        // Set after the table is filled, so that this entry is the one that stands.
        table._EDIT_bmp_gbr_add = &record_add;
        added.clear();
        host.work = &work_token;
        tools.attach(host, overlay);
    }
    dova::tools::dova_doing_addtext& text_tool() {
        return static_cast<dova::tools::dova_doing_addtext&>(tools.tool(tool_id::addtext));
    }
    // Null when the tool holds no set or one of another type, which the placing test checks before
    // it looks at the entries.
    const received_shape_set* tool_set() { return dynamic_cast<const received_shape_set*>(text_tool().text_set()); }

    dova::test::fake_boardcore& fake = dova::test::fake_boardcore::instance();
    BoardcoreExportTable table;
    main_settings settings;
    int work_token = 0;
    dova::test::call_journal journal;
    dova::test::recording_tool_host host{&journal};
    dova::test::recording_overlay overlay{&journal};
    dova::tools::tool_manager tools{table, settings};
    std::vector<int32_t> ran;
    // The callback notes the command and then activates its tool, so a test can check both that a
    // command was asked for and that the tool changed. The members it uses are declared above the
    // receiver.
    copy_data_receiver receiver{tools, [this](int32_t id) {
                                    ran.push_back(id);
                                    tools.activate_tool_for(id);
                                }};
};

// Parses each body and compares every entry exactly. A refused message is still ours but gives no
// entries at all, even when its fault lies in a later part.
TEST_F(CopyData, MessagesBecomeReceivedShapesOrAreRefusedWhole) {
    struct row {
        const char* name;
        int64_t kind;
        std::vector<std::byte> bytes;
        bool ours, refused;
        std::vector<received_entry> entries;
    };
    // The square of the first full row, traced: (0.25, 0) gives the width, (-4, -5) announces four
    // points, the next four pairs are the points, and (0, 3) is no header and ends the message. In
    // other rows -2.9 announces two points and -1.5 one, while -1 is no header. Kind 2 starts a
    // group with a code pair and a count pair instead, so 3.7 and 3 mean code 3 with three points.
    const received_entry square{11, 0.25, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const row rows[] = {
        {"kind 1, width alone", 1, pairs({0.25, 0}), true, false, {}},
        {"kind 1, width and a short tail", 1, pairs({0.25, 0}, 15), true, false, {}},
        {"kind 1, one group, a non-header ends it", 1, pairs({0.25, 0, -4, -5, 0, 0, 1, 0, 1, 1, 0, 1, 0, 3}), true,
         false, {square}},
        {"kind 1, two groups", 1, pairs({0.1, 0, -2.9, -2, 5, 6, 7, 8, -1.5, -7, 9, 9}), true, false,
         {{11, 0.1, {{5, 6}, {7, 8}}}, {11, 0.1, {{9, 9}}}}},
        {"kind 1, header (-1, -5) is no header", 1, pairs({0.25, 0, -1, -5, 1, 1}), true, false, {}},
        {"kind 2, kind code 3, three points", 2, pairs({3.7, 0, 3, 0, 1, 2, 3, 4, 5, 6}), true, false,
         {{3, 0, {{1, 2}, {3, 4}, {5, 6}}}}},
        {"kind 2, no pair after the headers", 2, pairs({3, 0, 0, 0}), true, false, {}},
        {"kind 2, two groups", 2, pairs({4, 0, 1, 0, 1, 1, 11, 0, 2, 0, 2, 2, 3, 3}), true, false,
         {{4, 0, {{1, 1}}}, {11, 0, {{2, 2}, {3, 3}}}}},
        {"kind 1, count past the data", 1, pairs({0.25, 0, -9, -9, 0, 0}), true, true, {}},
        {"kind 2, count past the data", 2, pairs({3, 0, 5, 0, 1, 1}), true, true, {}},
        {"kind 2, negative count", 2, pairs({3, 0, -1, 0, 1, 1}), true, true, {}},
        {"kind 1, NaN point", 1, pairs({0.25, 0, -2, -2, nan, 0, 1, 1}), true, true, {}},
        {"kind 1, NaN width", 1, pairs({nan, 0}), true, true, {}},
        {"kind 1, count -1e300", 1, pairs({0.25, 0, -1e300, -5, 1, 1}), true, true, {}},
        {"kind 2, count 1e300", 2, pairs({3, 0, 1e300, 0, 1, 1}), true, true, {}},
        {"kind 2, kind code -1e300", 2, pairs({-1e300, 0, 1, 0, 1, 1}), true, true, {}},
        {"kind 2, kind code with no magnitude", 2, pairs({-2147483648.0, 0, 1, 0, 1, 1}), true, true, {}},
        {"kind 3 is not ours", 3, pairs({0.25, 0, -2, -2, 1, 1, 2, 2}), false, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const copy_data_parse p = ParseCopyData(r.kind, r.bytes);
        EXPECT_EQ(p.ours, r.ours);
        EXPECT_EQ(p.refused, r.refused);
        // Stops the test when the counts differ, because the loop below indexes both lists.
        ASSERT_EQ(p.entries.size(), r.entries.size());
        for (std::size_t i = 0; i < r.entries.size(); ++i) {
            EXPECT_EQ(p.entries[i].kind, r.entries[i].kind);
            EXPECT_EQ(p.entries[i].size, r.entries[i].size);
            ASSERT_EQ(p.entries[i].points.size(), r.entries[i].points.size());
            for (std::size_t k = 0; k < r.entries[i].points.size(); ++k) {
                EXPECT_EQ(p.entries[i].points[k].x, r.entries[i].points[k].x);
                EXPECT_EQ(p.entries[i].points[k].y, r.entries[i].points[k].y);
            }
        }
    }
}

TEST_F(CopyData, ReceivedShapesArePlacedWithTheAddTextTool) {
    ASSERT_TRUE(receiver.OnCopyData(1, pairs({0.25, 0, -4, -5, 0, 0, 1, 0, 1, 1, 0, 1})));
    EXPECT_EQ(ran, std::vector<int32_t>{place_received_command});
    EXPECT_TRUE(tools.is_current(tool_id::addtext));
    ASSERT_NE(tool_set(), nullptr);
    ASSERT_EQ(tool_set()->entries().size(), 1u);
    EXPECT_EQ(tool_set()->entries()[0].points.size(), 4u);

    // The drop adds the point list, moved to the click, as one shape.
    tools.add_sequence_state = 0;
    // Drops the set at (10, 20), as a click there would.
    text_tool().text_set()->AddToTmpLayer({10, 20}, 0);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].code, 11);  // a point list: the width pair, then the points moved
    // The width pair leads and is not moved. The points are each shifted by the click, so the
    // corner (1, 1) becomes (11, 21).
    const std::vector<geo_point> expected{{0.25, 0.25}, {10, 20}, {11, 20}, {11, 21}, {10, 21}};
    ASSERT_EQ(added[0].points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(added[0].points[i].x, expected[i].x);
        EXPECT_EQ(added[0].points[i].y, expected[i].y);
    }

    // A refused message and an empty one empty the list and change no tool.
    ran.clear();
    for (const auto& bytes : {pairs({0.25, 0, -9, -9, 0, 0}), pairs({0.25, 0})}) {
        // Back to the default tool for each message, otherwise the add-text tool left from before
        // would hide whether this message had chosen it.
        tools.SelectDefaultTool();
        EXPECT_TRUE(receiver.OnCopyData(1, bytes));
        EXPECT_TRUE(receiver.received().empty());
        EXPECT_TRUE(ran.empty());
        EXPECT_FALSE(tools.is_current(tool_id::addtext));
    }
    // False is kept for kinds that are not ours; the refused and the empty message above were
    // still answered with true.
    EXPECT_FALSE(receiver.OnCopyData(7, pairs({1, 1})));
}

TEST(CopyDataFrames, FramesArriveInPiecesAndAnOversizedOneBreaksTheStream) {
    // Builds a frame: four bytes of kind and four of body length, lowest byte first, then the
    // body.
    const auto frame = [](int32_t kind, const std::vector<std::byte>& body) {
        std::vector<std::byte> out(8);
        const auto n = static_cast<uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) {
            out[static_cast<std::size_t>(i)] = std::byte(static_cast<uint32_t>(kind) >> (8 * i));
            out[static_cast<std::size_t>(4 + i)] = std::byte(n >> (8 * i));
        }
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    std::vector<std::byte> stream = frame(1, pairs({0.5, 0}));
    const std::vector<std::byte> second = frame(2, pairs({3, 0, 1, 0, 1, 1}));
    stream.insert(stream.end(), second.begin(), second.end());
    copy_data_frames frames;
    // One byte at a time is the hardest split: headers and bodies are all cut, and both frames
    // must still come out whole and in order.
    for (const std::byte b : stream) frames.feed(std::span(&b, 1));
    const auto a = frames.take();
    const auto b = frames.take();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->kind, 1);
    EXPECT_EQ(a->bytes.size(), 16u);
    EXPECT_EQ(b->kind, 2);
    EXPECT_EQ(b->bytes.size(), 48u);
    EXPECT_FALSE(frames.take());
    EXPECT_FALSE(frames.broken());

    // Announced above 16 MiB: refused before a byte of it is kept.
    std::vector<std::byte> big = frame(1, {});
    // The length bytes 1, 0, 0, 1 read as 1 + 16777216, one byte over the limit. The body itself
    // is not sent, so the header alone must be enough to refuse it.
    big[4] = std::byte{1};
    big[7] = std::byte{1};  // 16 MiB + 1
    frames.feed(big);
    EXPECT_TRUE(frames.broken());
    frames.feed(frame(1, pairs({0.5, 0})));
    // A well-formed frame after the oversized one is not delivered either: once broken, the stream
    // stays broken.
    EXPECT_FALSE(frames.take());
}

TEST(CopyDataSocket, AMessageOfTheSameUserReachesTheHandler) {
    const auto runtime = dova::test::make_test_folder();
    std::vector<std::pair<int64_t, std::size_t>> got;
    copy_data_server server([&](int64_t kind, std::span<const std::byte> bytes) { got.emplace_back(kind, bytes.size()); });
    ASSERT_TRUE(server.Listen(runtime.path()));
    // The folder made for the socket must be open to its owner and to nobody else.
    EXPECT_EQ(std::filesystem::status(runtime.path() / "dova").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Without a runtime folder there is no place for the socket, and listening fails.
    EXPECT_FALSE(copy_data_server(nullptr).Listen({}));

    // A second program beside the first takes a name of its own.
    copy_data_server second(nullptr);
    ASSERT_TRUE(second.Listen(runtime.path()));
    EXPECT_NE(second.SocketPath(), server.SocketPath());

    QLocalSocket client;
    client.connectToServer(server.SocketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    const std::vector<std::byte> body = pairs({0.25, 0, -2, -2, 1, 1, 2, 2});
    QByteArray frame(8, '\0');
    frame[0] = 1;
    // The body is 64 bytes, so the length fits into the lowest byte and the other three stay zero.
    frame[4] = static_cast<char>(body.size());
    frame.append(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
    // An oversized frame after it closes the connection unread.
    QByteArray big(8, '\0');
    big[0] = 1;
    // Announces 2 times 16777216 bytes, above the limit, with no body behind it.
    big[7] = 2;
    client.write(frame + big);
    client.flush();
    // The server lives in this same thread and reads only while events are processed, hence the
    // loop. It ends once the message has arrived and the connection is closed, or after 200
    // rounds, so a failure cannot hang the test.
    for (int i = 0; i < 200 && (got.empty() || client.state() == QLocalSocket::ConnectedState); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (client.state() == QLocalSocket::ConnectedState) client.waitForDisconnected(10);
    }
    // Exactly one message: the good frame was delivered although the oversized one came in the
    // same write, and the latter added nothing.
    EXPECT_EQ(got, (std::vector<std::pair<int64_t, std::size_t>>{{1, body.size()}}));
    EXPECT_NE(client.state(), QLocalSocket::ConnectedState);
}

}  // namespace
