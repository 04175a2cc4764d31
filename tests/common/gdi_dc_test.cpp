/*
 * Runs CGdiDC against a fake device that keeps the currently selected object for each kind and
 * hands back the one it displaces. Objects add to a shared tally when their last handle goes,
 * while the device separately logs the deletions the wrapper asks for. Comparing the two shows
 * whether an object was both deleted and let go. Tests drive the wrapper's setters and restores,
 * then read the device's selection and the log.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/gdi/gdi_dc.h"

namespace {

using namespace M_USR_GDI_LIB;

// Objects that count their own destruction and a device that records every
// deletion: the wrapper must delete exactly what it made, and only once
// nothing selects it any more.
struct counters {
    // Reading a name that was never destroyed through operator[] inserts it with 0, which is what
    // the checks for 0 rely on.
    std::map<std::string, int> destroyed;
    std::vector<std::string> deleted;
};

class named_object final : public gdi_object {
public:
    named_object(counters& c, std::string name, gdi_kind kind) : c_(c), name_(std::move(name)), kind_(kind) {}
    ~named_object() override { ++c_.destroyed[name_]; }
    gdi_kind kind() const override { return kind_; }
    const std::string& name() const { return name_; }

private:
    // Held by reference and written in the destructor, so the counters must outlive every handle
    // to the object.
    counters& c_;
    std::string name_;
    gdi_kind kind_;
};

// The unchecked cast holds because every object in these tests comes from fake_device::make. An
// empty handle reads as "none".
std::string name_of(const gdi_handle& h) { return h ? static_cast<const named_object&>(*h).name() : "none"; }

class fake_device final : public gdi_device {
public:
    explicit fake_device(counters& c) : c_(c) {
        // The default names carry the enumerator's value, so the tests expect default_0 for the
        // pen, default_1 for the brush, default_2 for the font and default_3 for the bitmap.
        for (gdi_kind k : {gdi_kind::pen, gdi_kind::brush, gdi_kind::font, gdi_kind::bitmap})
            selected_[k] = make("default_" + std::to_string(static_cast<int>(k)), k);
    }
    gdi_handle make(const std::string& name, gdi_kind k) { return std::make_shared<named_object>(c_, name, k); }

    // One counter serves all the create calls, so the number gives the order of creation across
    // kinds: a pen, a brush and a font made in turn are pen1, brush2 and font3.
    gdi_handle create_pen(const pen_desc&) override { return make("pen" + std::to_string(++made_), gdi_kind::pen); }
    gdi_handle create_ext_pen(const ext_pen_desc&) override { return make("xpen" + std::to_string(++made_), gdi_kind::pen); }
    gdi_handle create_brush(const brush_desc&) override { return make("brush" + std::to_string(++made_), gdi_kind::brush); }
    gdi_handle create_font(const font_desc& f) override {
        // Returns before the counter moves, so a refused font uses up no number.
        if (f.height == 9999) return nullptr;  // a request the device refuses
        return make("font" + std::to_string(++made_), gdi_kind::font);
    }
    gdi_handle stock_object(int index) override {
        // No index is refused here: -1 gives a brush, 8 a pen and 20 a font. A 0 from SelectStock
        // is therefore the wrapper's own decision.
        const gdi_kind k = index <= 5 || index == 18 ? gdi_kind::brush
                           : index <= 9 || index == 19 ? gdi_kind::pen
                                                       : gdi_kind::font;
        return make("stock" + std::to_string(index), k);
    }
    // The object is dereferenced for its kind, so it must not be null. The displaced handle goes
    // to the caller, whose copy may be the last one keeping that object alive.
    gdi_handle select(const gdi_handle& object) override {
        gdi_handle old = selected_[object->kind()];
        selected_[object->kind()] = object;
        return old;
    }
    // Only logs the name. The object itself dies when its last handle is dropped, which the
    // destroyed tally shows on its own.
    void delete_object(const gdi_handle& object) override { c_.deleted.push_back(name_of(object)); }

    std::string current(gdi_kind k) const { return name_of(selected_.at(k)); }

private:
    counters& c_;
    std::map<gdi_kind, gdi_handle> selected_;
    int made_ = 0;
};

struct gdi_fixture : ::testing::Test {
    // Declared before the device so that it is destroyed after it: the device's remaining objects
    // still count themselves here during teardown.
    counters c;
    fake_device device{c};
};

TEST_F(gdi_fixture, SecondPenDeletesTheFirstAndRestoreBringsTheOriginalBack) {
    CGdiDC dc(device);
    EXPECT_EQ(dc.SetPen(0, 1, 0xFF), 1);
    EXPECT_EQ(dc.SetPen(0, 2, 0xFF00), 1);
    EXPECT_EQ(c.deleted, std::vector<std::string>{"pen1"});
    // The log proves the request to delete; this count proves that the wrapper kept no handle to
    // pen1 either.
    EXPECT_EQ(c.destroyed["pen1"], 1);
    EXPECT_EQ(c.destroyed["pen2"], 0);
    EXPECT_EQ(dc.RestorePen(), 1);
    EXPECT_EQ(c.deleted, (std::vector<std::string>{"pen1", "pen2"}));
    EXPECT_EQ(c.destroyed["pen2"], 1);
    EXPECT_EQ(device.current(gdi_kind::pen), "default_0");
    EXPECT_EQ(dc.RestorePen(), 0);  // nothing saved any more
}

TEST_F(gdi_fixture, ACallersPenIsDeselectedButNeverDeleted) {
    const gdi_handle callers = device.make("callers_pen", gdi_kind::pen);
    {
        CGdiDC dc(device);
        EXPECT_EQ(dc.SetPen(0, 1, 0), 1);
        EXPECT_EQ(dc.SelectHandle(callers), 1);
        // Selecting the caller's pen pushes out pen1, which the wrapper made and so deletes.
        EXPECT_EQ(c.deleted, std::vector<std::string>{"pen1"});
        EXPECT_EQ(device.current(gdi_kind::pen), "callers_pen");
        EXPECT_EQ(dc.RestorePen(), 1);
        // Unchanged after the restore: callers_pen was deselected without joining the log.
        EXPECT_EQ(c.deleted, std::vector<std::string>{"pen1"});
        EXPECT_EQ(device.current(gdi_kind::pen), "default_0");
    }
    EXPECT_EQ(c.destroyed["callers_pen"], 0);
}

TEST_F(gdi_fixture, StockIndicesOutsideTheTablesChangeNothing) {
    CGdiDC dc(device);
    for (int index : {8, 9, 15, 20, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dc.SelectStock(index), 0);
    }
    EXPECT_EQ(device.current(gdi_kind::pen), "default_0");
    // A 0 from the restores shows that the refused indices left no saved object behind.
    EXPECT_EQ(dc.RestorePen(), 0);
    EXPECT_EQ(dc.RestoreBrush(), 0);
    EXPECT_EQ(dc.RestoreFont(), 0);

    // A stock brush selected over the wrapper's own brush deletes that one.
    EXPECT_EQ(dc.SetSolidBrush(0x123456), 1);
    EXPECT_EQ(dc.SelectStock(0), 1);
    EXPECT_EQ(c.deleted, std::vector<std::string>{"brush1"});
    EXPECT_EQ(dc.RestoreBrush(), 1);
    EXPECT_EQ(c.deleted, std::vector<std::string>{"brush1"});  // stock objects are never deleted
    EXPECT_EQ(device.current(gdi_kind::brush), "default_1");
}

TEST_F(gdi_fixture, ARefusedFontChangesNothing) {
    CGdiDC dc(device);
    EXPECT_EQ(dc.SetFont(9999, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"), 0);
    // Nothing was saved for the font, so a failed creation must not reach the selection step.
    EXPECT_EQ(dc.RestoreFont(), 0);
    EXPECT_EQ(device.current(gdi_kind::font), "default_2");
}

TEST_F(gdi_fixture, DestructionRestoresAllFourKinds) {
    const gdi_handle bitmap = device.make("callers_bitmap", gdi_kind::bitmap);
    {
        CGdiDC dc(device);
        EXPECT_EQ(dc.SetExtPen(0x10000, 3, 0xFF, 0, 0, 0, nullptr), 1);
        EXPECT_EQ(dc.SetSolidBrush(0xFF), 1);
        EXPECT_EQ(dc.SetFontIndirect({-20, 0, 900, 900, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"}), 1);
        EXPECT_EQ(dc.SelectHandle(bitmap), 1);
        EXPECT_EQ(device.current(gdi_kind::bitmap), "callers_bitmap");
    }
    EXPECT_EQ(device.current(gdi_kind::pen), "default_0");
    EXPECT_EQ(device.current(gdi_kind::brush), "default_1");
    EXPECT_EQ(device.current(gdi_kind::font), "default_2");
    EXPECT_EQ(device.current(gdi_kind::bitmap), "default_3");
    // The numbers give creation order and the list gives deletion order: pen, font, then brush.
    // The bitmap is put back as well but is absent here because the caller made it.
    EXPECT_EQ(c.deleted, (std::vector<std::string>{"xpen1", "font3", "brush2"}));
    EXPECT_EQ(c.destroyed["callers_bitmap"], 0);
}

TEST_F(gdi_fixture, AnObjectOfNoSelectableKindIsRefused) {
    CGdiDC dc(device);
    EXPECT_EQ(dc.SelectHandle(device.make("palette", gdi_kind::other)), 0);
    EXPECT_EQ(dc.SelectHandle(nullptr), 0);
}

}  // namespace
