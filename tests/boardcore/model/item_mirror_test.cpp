// Mirroring items: flashes onto their apertures' mirror twins (made once,
// linked both ways, shared by symmetric apertures), mirrored flash angles,
// trace shapes, and texts left where they are.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"

using namespace dova::boardcore;

namespace {

constexpr int32_t across_horizontal = 0;  // y negated
constexpr int32_t across_vertical = 1;    // x negated

// A rectangle right of the origin: mirrored across a vertical line it is
// another aperture, across a horizontal line it is itself.
gbr_dcode* right_rect(gbr_dcode_table& table, int32_t number = 40) {
    table.start(number, "R");
    EXPECT_TRUE(table.add_rect(1, 0.1, 0.0, 0.1, 0.02));
    return table.apertures().find(table.commit());
}

gbr_dcode* centred_rect(gbr_dcode_table& table) {
    table.start(50, "C");
    EXPECT_TRUE(table.add_rect(1, 0.0, 0.0, 0.1, 0.02));
    return table.apertures().find(table.commit());
}

std::shared_ptr<gbr_item_flash> flash_of(gbr_dcode* d, geo_point at, double angle = 0) {
    auto f = std::make_shared<gbr_item_flash>(polarity_dark, d, d ? d->number() : 0, at, angle);
    f->update_bounds();
    return f;
}

void mirror(gbr_dcode_table& table, const item_ptr& item, geo_point centre, int32_t direction) {
    const item_list items{item};
    table.mirror_items(centre, direction, items);
}

}  // namespace

TEST(item_mirror, mirrored_angles) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct row {
        double angle;
        double mirrored;
    };
    const row rows[] = {
        {0.5, 0.5}, {1.0, 1.0}, {-1.0, -1.0}, {30, 330}, {-30, 30}, {200, 160},
        {1.5, 358.5}, {361.5, 358.5}, {-720, 360}, {7201, -1},
    };
    gbr_dcode_table table;
    gbr_dcode* d = centred_rect(table);
    for (const row& r : rows) {
        SCOPED_TRACE(r.angle);
        EXPECT_DOUBLE_EQ(mirrored_angle(r.angle), r.mirrored);
        // The same through a mirrored flash, which also keeps its symmetric aperture.
        auto f = flash_of(d, {0, 0}, r.angle);
        mirror(table, f, {0, 0}, across_vertical);
        EXPECT_DOUBLE_EQ(f->angle, r.mirrored);
        EXPECT_EQ(f->dcode, d);
    }
    // Angles no stepping brings into range end at once and stay out of range
    // only when they are not numbers at all.
    EXPECT_EQ(mirrored_angle(inf), inf);
    EXPECT_TRUE(std::isnan(mirrored_angle(std::numeric_limits<double>::quiet_NaN())));
    const double huge = mirrored_angle(1e300);
    EXPECT_GE(huge, -1.0);
    EXPECT_LE(huge, 361.0);
}

TEST(item_mirror, twin_is_made_once_and_linked_both_ways) {
    gbr_dcode_table table;
    gbr_dcode* a = right_rect(table);
    auto f = flash_of(a, {3, 5});
    mirror(table, f, {1, 2}, across_vertical);
    ASSERT_EQ(table.apertures().size(), 2);
    gbr_dcode* b = f->dcode;
    ASSERT_NE(b, a);
    EXPECT_EQ(f->dcode_number, b->number());
    EXPECT_EQ(a->mirror_twins[mirror_twin_x_negated], b);
    EXPECT_EQ(b->mirror_twins[mirror_twin_x_negated], a);
    EXPECT_EQ(f->pos.x, -1.0);
    EXPECT_EQ(f->pos.y, 5.0);
    // The twin is the aperture mirrored: the flash covers the mirrored area.
    EXPECT_TRUE(f->contains_point({-1.1, 5.0}));
    EXPECT_FALSE(f->contains_point({-0.9, 5.0}));

    // Back again: the first aperture, nothing added.
    mirror(table, f, {1, 2}, across_vertical);
    EXPECT_EQ(f->dcode, a);
    EXPECT_EQ(f->dcode_number, a->number());
    EXPECT_EQ(table.apertures().size(), 2);
    EXPECT_EQ(f->pos.x, 3.0);

    // A second flash on the same aperture reuses the link.
    auto g = flash_of(a, {0, 0});
    mirror(table, g, {0, 0}, across_vertical);
    EXPECT_EQ(g->dcode, b);
    EXPECT_EQ(table.apertures().size(), 2);
}

TEST(item_mirror, symmetric_aperture_is_its_own_twin) {
    gbr_dcode_table table;
    gbr_dcode* c = centred_rect(table);
    gbr_dcode* r = right_rect(table);
    auto centred = flash_of(c, {3, 5});
    auto right = flash_of(r, {3, 5});
    // Direction 0x100 has a low byte of 0: across the horizontal line.
    for (int32_t direction : {across_vertical, across_horizontal, 0x100}) {
        SCOPED_TRACE(direction);
        mirror(table, centred, {1, 2}, direction);
        EXPECT_EQ(centred->dcode, c);
    }
    mirror(table, right, {1, 2}, 0x100);
    EXPECT_EQ(right->dcode, r);
    EXPECT_EQ(right->pos.x, 3.0);
    EXPECT_EQ(right->pos.y, -1.0);
    EXPECT_EQ(c->mirror_twins[mirror_twin_x_negated], c);
    EXPECT_EQ(c->mirror_twins[mirror_twin_y_negated], c);
    EXPECT_EQ(r->mirror_twins[mirror_twin_y_negated], r);
    EXPECT_EQ(table.apertures().size(), 2);
}

TEST(item_mirror, twin_already_in_the_table_is_found) {
    gbr_dcode_table table;
    gbr_dcode* right = right_rect(table, 40);
    table.start(41, "L");
    ASSERT_TRUE(table.add_rect(1, -0.1, 0.0, 0.1, 0.02));
    gbr_dcode* left = table.apertures().find(table.commit());
    auto f = flash_of(right, {0, 0});
    mirror(table, f, {0, 0}, across_vertical);
    EXPECT_EQ(f->dcode, left);
    EXPECT_EQ(f->dcode_number, 41);
    EXPECT_EQ(left->mirror_twins[mirror_twin_x_negated], right);
    EXPECT_EQ(table.apertures().size(), 2);
}

TEST(item_mirror, traces_mirror_and_texts_stay) {
    gbr_dcode_table table;
    auto trace = std::make_shared<gbr_item_trace>(polarity_dark, nullptr, 0);
    trace->shape.set_track(0.01, 0.01, {2, 3}, {4, 3}, 0);
    trace->update_bounds();
    text_record rec;
    rec.height = 0.15;
    rec.char_width = 0.1;
    rec.x = 3;
    rec.y = 4;
    rec.angle = 30;
    rec.text = "AB";
    auto text = std::make_shared<gbr_item_text>(rec);
    text->update_bounds();
    const geo_rect text_box = text->bounds;
    auto bare = flash_of(nullptr, {3, 5}, 30);

    const item_list items{trace, text, bare};
    table.mirror_items({1, 2}, across_horizontal, items);

    const auto* track = trace->shape.payload_as<shape_track>();
    ASSERT_NE(track, nullptr);
    EXPECT_DOUBLE_EQ(track->y1, 1.0);
    EXPECT_DOUBLE_EQ(track->y2, 1.0);
    EXPECT_DOUBLE_EQ(trace->bounds.y1, 1.0 - 0.005);
    EXPECT_EQ(text->pos.x, 3.0);
    EXPECT_EQ(text->pos.y, 4.0);
    EXPECT_EQ(text->angle, 30.0);
    EXPECT_EQ(text->bounds.y1, text_box.y1);
    // A flash without aperture keeps none and is still mirrored.
    EXPECT_EQ(bare->dcode, nullptr);
    EXPECT_EQ(bare->pos.y, -1.0);
    EXPECT_EQ(bare->angle, 330.0);
    EXPECT_EQ(table.apertures().size(), 0);
}
