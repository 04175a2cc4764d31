// Flash labels of a layer: flagged flashes listed and found again, labels
// handed to the host's text drawing, and the text layer's sub-layer name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/work/settings.h"
#include "fake_outliner.h"
#include "model/flash_labels.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"
#include "model/gbr_sublayer.h"
#include "round_pad_table.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::fake_outliner;
using dova::test::scoped_setting;

namespace {

// The tests share this table and rely on its aperture 10, a pad 0.1 wide.
gbr_dcode_table& table() { return dova::test::round_pad_table(); }

// The flash stays owned by the sub-layer; the pointer returned is the item just appended, so it
// must not be used after the sub-layer is gone.
gbr_item_flash* add_labelled(gbr_sublayer& s, geo_point p, const char* label, double angle = 0) {
    s.add_flash(10, polarity_dark, p.x, p.y, angle);
    auto* f = static_cast<gbr_item_flash*>(s.items.back().get());
    f->set_label(label);
    return f;
}

// What the host's text drawing received.
struct label_call {
    geo_rect box;
    std::string text;
    double angle;
};
// The host callback is a plain function without a context argument, so its calls are kept in a
// static list. A test that counts them clears the list first.
std::vector<label_call>& label_calls() {
    static std::vector<label_call> calls;
    return calls;
}
void record_label(double x1, double y1, double x2, double y2, const char* text, double angle) {
    // The text is copied into a string, so the record does not depend on the pointer handed in.
    label_calls().push_back({{x1, y1, x2, y2}, text, angle});
}

}  // namespace

TEST(FlaggedFlashes, ListedWhenTheLabelStartsWithTheAttribute) {
    gbr_layer layer("L", &table());
    gbr_sublayer& a = layer.add_sublayer("a");
    gbr_sublayer& b = layer.add_sublayer("b");
    gbr_item_flash* f1 = add_labelled(a, {0, 0}, "dflg:D12");
    add_labelled(a, {1, 0}, "pad dflg:D3");  // the attribute does not start the text
    add_labelled(a, {2, 0}, "");
    // The attribute includes the colon, so a bare "dflg" is not listed.
    add_labelled(b, {3, 0}, "dflg");
    gbr_item_flash* f2 = add_labelled(b, {4, 0}, "dflg:D");

    const flagged_flash* list = nullptr;
    geo_point unused{};
    // With no flash to look for, the call only lists. The results follow the order of the
    // sub-layers, and of the flashes within them.
    ASSERT_EQ(layer.list_flagged_flashes(list, nullptr, unused), 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].flash, f1);
    EXPECT_STREQ(list[0].label, "dflg:D12");
    EXPECT_EQ(list[1].flash, f2);
    EXPECT_STREQ(list[1].label, "dflg:D");

    // Each listing starts afresh: a layer without flagged flashes gives none.
    gbr_layer plain("P", &table());
    add_labelled(plain.add_sublayer(nullptr), {0, 0}, "R1");
    EXPECT_EQ(plain.list_flagged_flashes(list, nullptr, unused), 0);
    EXPECT_EQ(list, nullptr);
    // The result list is shared by all layers, so a new listing replaces the one before it, and an
    // empty result also sets the caller's pointer to null.
    EXPECT_TRUE(flagged_flash_list.empty());
}

TEST(FlaggedFlashes, FindingOneSelectsItInItsSublayer) {
    gbr_layer layer("L", &table());
    gbr_sublayer& a = layer.add_sublayer("a");
    gbr_sublayer& b = layer.add_sublayer("b");
    gbr_sublayer& c = layer.add_sublayer("c");
    gbr_item_flash* fa = add_labelled(a, {0, 0}, "dflg:D1");
    gbr_item_flash* fb = add_labelled(b, {1.5, 2.5}, "dflg:D2");
    gbr_item_flash* fc = add_labelled(c, {3, 0}, "dflg:D3");
    // These earlier selections show how far the search goes: it clears a on the way, selects the
    // hit in b and stops before c.
    a.selected = {fa};
    c.selected = {fc};

    const flagged_flash* list = nullptr;
    geo_point at{};
    EXPECT_EQ(layer.list_flagged_flashes(list, fb, at), 1);
    EXPECT_EQ(at.x, 1.5);
    EXPECT_EQ(at.y, 2.5);
    EXPECT_TRUE(a.selected.empty());
    EXPECT_EQ(b.selected, (std::vector<gbr_item*>{fb}));
    EXPECT_EQ(c.selected, (std::vector<gbr_item*>{fc}));  // sub-layers after the hit keep theirs

    // An item of no sub-layer: 0, every selection emptied, the point untouched.
    gbr_sublayer elsewhere("x", &table());
    gbr_item_flash* stranger = add_labelled(elsewhere, {9, 9}, "dflg:D9");
    // The point is set to a value no flash has, so that a write by the failing search would show.
    at = {-1, -1};
    EXPECT_EQ(layer.list_flagged_flashes(list, stranger, at), 0);
    EXPECT_EQ(at.x, -1);
    EXPECT_TRUE(a.selected.empty() && b.selected.empty() && c.selected.empty());
}

TEST(FlashLabels, VisibleLabelsGoToTheHostCentredOnTheFlash) {
    scoped_setting receiver(host_text_callback, &record_label);
    scoped_setting size(label_text_size, 0.02);
    label_calls().clear();
    gbr_layer layer("L", &table());
    gbr_sublayer& a = layer.add_sublayer("a");
    gbr_sublayer& b = layer.add_sublayer("b");
    add_labelled(a, {1, 2}, "ABC", 30);
    add_labelled(a, {0, 0}, "dflg:D1");
    gbr_item_flash* empty = add_labelled(a, {5, 5}, "");
    // A label with the attribute anywhere in its text is held back here, whereas the listing of
    // flagged flashes wants it at the start.
    add_labelled(b, {0, 1}, "R1 dflg:D2");
    add_labelled(b, {-1, -1}, "U7");
    // A flash with an empty label is passed over, so its box has to stay exactly the same.
    const geo_rect empty_bounds = empty->bounds;

    layer.emit_flash_labels();
    ASSERT_EQ(label_calls().size(), 2u);
    const label_call& abc = label_calls()[0];
    EXPECT_EQ(abc.text, "ABC");
    EXPECT_EQ(abc.angle, 30);
    // Three characters at a size of 0.02 make the box 0.06 wide. It is given unturned, with the
    // flash's angle passed separately.
    EXPECT_NEAR(abc.box.x2 - abc.box.x1, 0.06, 1e-12);
    EXPECT_NEAR(abc.box.y2 - abc.box.y1, 0.031, 1e-12);
    EXPECT_NEAR((abc.box.x1 + abc.box.x2) / 2, 1, 1e-12);
    EXPECT_NEAR((abc.box.y1 + abc.box.y2) / 2, 2, 1e-12);
    EXPECT_EQ(label_calls()[1].text, "U7");
    // Two characters are 0.04 wide, so the box starts 0.02 to the left of the flash at x = -1.
    EXPECT_NEAR(label_calls()[1].box.x1, -1.02, 1e-12);
    EXPECT_EQ(empty->bounds.x1, empty_bounds.x1);
    EXPECT_EQ(empty->bounds.y2, empty_bounds.y2);
}

// A label drawn on the board view widens the flash's box; once the host
// draws the label instead, the box is the aperture's again, never empty.
TEST(FlashLabels, EmittedFlashKeepsItsApertureBox) {
    fake_outliner outliner;
    scoped_setting size(label_text_size, 0.02);
    gbr_layer layer("L", &table());
    gbr_item_flash* f = add_labelled(layer.add_sublayer(nullptr), {1, 1}, "LONG LABEL");
    f->draw_label(nullptr, 0, 0);
    // The rest of the test means something only if drawing the label really made the box wider
    // than the 0.1 of the aperture.
    ASSERT_GT(f->bounds.x2 - f->bounds.x1, 0.1 + 1e-9);

    {
        scoped_setting receiver(host_text_callback, &record_label);
        layer.emit_flash_labels();
    }
    // Half the pad width of 0.1 on each side of the flash at (1, 1) gives 0.95 to 1.05.
    EXPECT_NEAR(f->bounds.x1, 0.95, 1e-12);
    EXPECT_NEAR(f->bounds.x2, 1.05, 1e-12);
    EXPECT_NEAR(f->bounds.y1, 0.95, 1e-12);
    EXPECT_NEAR(f->bounds.y2, 1.05, 1e-12);
}

TEST(FlashLabels, WithoutHostTextDrawingNothingHappens) {
    scoped_setting receiver(host_text_callback, nullptr);
    // Records left by an earlier test would otherwise count as calls of this one.
    label_calls().clear();
    gbr_layer layer("L", &table());
    gbr_item_flash* f = add_labelled(layer.add_sublayer(nullptr), {1, 1}, "R1");
    const geo_rect before = f->bounds;
    layer.emit_flash_labels();
    EXPECT_TRUE(label_calls().empty());
    EXPECT_EQ(f->bounds.x1, before.x1);
    EXPECT_EQ(f->bounds.x2, before.x2);
}

TEST(TextSublayerName, NamesTheFirstSublayer) {
    gbr_layer layer("Text", &table());
    // Asking without a name must not create a sub-layer as a side effect.
    EXPECT_EQ(layer.text_sublayer_name(nullptr), nullptr);
    EXPECT_TRUE(layer.sublayers.empty());

    const char* given = "notes";
    // This compares addresses: the caller gets back the very pointer it gave, while the sub-layer
    // keeps the name as its own string.
    EXPECT_EQ(layer.text_sublayer_name(given), given);
    ASSERT_EQ(layer.sublayers.size(), 1u);
    EXPECT_EQ(layer.sublayers[0]->name, "notes");

    layer.add_sublayer("second");
    // A null name reads the first sub-layer's name and changes nothing; a given name renames that
    // sub-layer, even when others follow it.
    EXPECT_STREQ(layer.text_sublayer_name(nullptr), "notes");
    EXPECT_STREQ(layer.text_sublayer_name("renamed"), "renamed");
    EXPECT_EQ(layer.sublayers[0]->name, "renamed");
    EXPECT_EQ(layer.sublayers[1]->name, "second");
    EXPECT_EQ(layer.sublayers.size(), 2u);
}
