// Shapes back into trace items: polarity from the ids (missing ids dark),
// copies that leave the list as it was, take-overs that leave entries empty
// and never take a lent payload.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "model/shape_traces.h"

using namespace dova::boardcore;

namespace {

const geo_point square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// A track (id 1), a circle (id -2), a point and a polygon, read back from a
// list record that carries only the first two ids.
Tbase_shapeEx four_shapes_two_ids() {
    Tbase_shapeEx full;
    full.set_current_tag(1);
    full.add_track(0.02, {0, 0}, {2, 0}, 0);
    full.set_current_tag(-2);
    full.add_circle({5, 5}, 1);
    full.set_current_tag(3);
    shape_value point;
    point.set_point({7, 7});
    full.add_shape(std::move(point));
    full.add_polygon(square, 4);
    std::ostringstream out;
    EXPECT_TRUE(full.write(out));
    std::string bytes = out.str();
    // current tag, tag count, four tags, then the shapes: keep two tags.
    const int32_t two = 2;
    char two_bytes[sizeof two];
    std::memcpy(two_bytes, &two, sizeof two);
    std::string cut = bytes.substr(0, 4);
    cut.append(two_bytes, sizeof two);
    cut += bytes.substr(8, 8) + bytes.substr(24);
    Tbase_shapeEx list;
    std::istringstream in(cut);
    EXPECT_TRUE(list.read(in));
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list.tags().size(), 2u);
    return list;
}

const gbr_item_trace& trace_at(const item_list& items, size_t i) {
    return dynamic_cast<const gbr_item_trace&>(*items.at(i));
}

}  // namespace

TEST(shape_traces, copies_follow_the_trace_rule_and_leave_the_list) {
    const Tbase_shapeEx list = four_shapes_two_ids();
    item_list out{std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0)};
    shapes_to_traces(list, out);
    ASSERT_EQ(out.size(), 5u);

    struct row {
        const char* name;
        int32_t type;
        uint8_t polarity;
    };
    const row rows[] = {{"id 1", SHAPE_TRACK, polarity_dark},
                        {"id -2", SHAPE_CIRCLE, polarity_clear},
                        {"point without id", SHAPE_NONE, polarity_dark},
                        {"polygon without id", SHAPE_POLYGON, polarity_dark}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const gbr_item_trace& t = trace_at(out, i + 1);
        EXPECT_EQ(t.shape.type(), rows[i].type);
        EXPECT_EQ(t.polarity, rows[i].polarity);
        EXPECT_EQ(t.dcode, nullptr);
        EXPECT_EQ(t.dcode_number, 0);
        EXPECT_EQ(t.tag, 0);
        EXPECT_EQ(t.group, 0);
        EXPECT_EQ(t.contour_index, -1);
        if (rows[i].type != SHAPE_NONE) {
            EXPECT_TRUE(t.shape.equals(list.at(static_cast<int32_t>(i))));
            // Its own payload, and its bounds computed at once.
            EXPECT_NE(t.shape.payload(), list.at(static_cast<int32_t>(i)).payload());
            const geo_rect b = list.at(static_cast<int32_t>(i)).get_bounds();
            EXPECT_DOUBLE_EQ(t.bounds.x1, b.x1);
            EXPECT_DOUBLE_EQ(t.bounds.y2, b.y2);
        }
    }
    EXPECT_EQ(list.at(2).type(), SHAPE_POINT);
    EXPECT_DOUBLE_EQ(trace_at(out, 2).bounds.x1, 4.5);
}

TEST(shape_traces, take_over_empties_owned_entries_and_copies_lent_ones) {
    shape_value lender;
    lender.set_circle({1, 1}, 0.5);
    Tbase_shapeEx list;
    list.set_current_tag(0);  // an id of 0 is not positive: clear
    list.add_polygon(square, 4);
    list.set_current_tag(4);
    list.add_lent(lender);
    const void* owned_payload = list.at(0).payload();

    item_list out;
    take_shapes_as_traces(list, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(trace_at(out, 0).polarity, polarity_clear);
    EXPECT_EQ(trace_at(out, 0).shape.payload(), owned_payload);
    EXPECT_EQ(list.at(0).type(), SHAPE_NONE);
    EXPECT_FALSE(list.at(0).has_payload());
    EXPECT_EQ(trace_at(out, 1).polarity, polarity_dark);
    EXPECT_NE(trace_at(out, 1).shape.payload(), lender.payload());
    EXPECT_TRUE(trace_at(out, 1).shape.equals(lender));
    EXPECT_EQ(list.at(1).payload(), lender.payload());

    // Clearing the list frees nothing the traces hold.
    list.clear();
    EXPECT_DOUBLE_EQ(trace_at(out, 0).area(), 1.0);
    EXPECT_TRUE(trace_at(out, 1).shape.equals(lender));
}
