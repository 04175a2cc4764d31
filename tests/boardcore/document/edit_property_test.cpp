// A seeded property test over three real boards read through
// _readGerbData: random user actions through the flat shells as the window
// program calls them (picks by point and rectangle, delete, move, copy,
// turn, mirror, copy and move to a layer, every drawn shape kind and the
// adders, pad shape and label changes, undo and redo). After every action
// each layer's cached boxes, merged outline and regions equal a fresh
// computation from its items; undoing everything gives back the project
// bytes saved before the first action, and redoing everything the bytes
// saved after the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/aperture_pick_record.h"
#include "document/exports/naming_exports.h"
#include "edit_check.h"
#include "model/gbr_item_flash.h"
#include "selection_fixture.h"

using namespace dova::boardcore;
using dova::test::broken_invariant;
using dova::test::host_document;
using dova::test::project_bytes;
using dova::test::stale_cache;

namespace {

// The base of the three boards' seeds. The mt19937 stream is fixed by the C++ standard but the
// distributions are not, so another standard library may turn the same seed into other actions.
constexpr uint32_t seed = 20261215;
constexpr int actions = 300;
// Layers small enough that their regions are built now and then [items],
// so that the test sees the region caches follow the edits.
constexpr int32_t region_layer_items = 400;

using dova::test::drawn_kind;
using dova::test::drawn_kinds;

// Picks and performs one random action per call of next(). Each choice and value comes from one
// generator, so adding, removing or reordering a single draw changes the rest of the sequence for
// a given seed.
class user_actions {
public:
    user_actions(void* work, uint32_t board_seed) : work_(work), rng_(board_seed) {
        // The extents are taken once, so random points stay within the board as read even after
        // edits have moved items outside it. Extents with no width give a unit square instead.
        const geo_rect e = w().compute_extents();
        box_ = e.x2 > e.x1 ? e : geo_rect{0, 0, 1, 1};
    }

    int regions_built = 0;  // times a layer's regions were there for later edits

    // The thresholds are cumulative, so the gap between two of them is a percentage: point picks
    // take 0 to 11, or 12 in 100, and undo takes 78 to 87, or 10 in 100. The returned text goes
    // into the failure trail; it is empty when an action found nothing to work on.
    std::string next() {
        std::ostringstream what;
        const int choice = pick(0, 99);
        if (choice < 12) {
            const geo_point p = near_item();
            std::array<int32_t, 7> counts{};
            int32_t code = 0;
            const int32_t mode = pick(0, 1);
            _EDIT_sellectObjectPoint(mode, work_, 0, &p, counts.data(), &code);
            what << "pick " << mode << " at (" << p.x << ", " << p.y << ")";
        } else if (choice < 22) {
            const geo_point a = near_item();
            // Half the side of the square, from 0.02 up to 0.22, so a rectangle may take in one
            // small item or a group.
            const double half = 0.02 + 0.2 * unit();
            const double box[] = {a.x - half, a.y - half, a.x + half, a.y + half};
            std::array<int32_t, 7> counts{};
            int32_t code = 0;
            _EDIT_sellectObjectRect(pick(0, 1), work_, 0, box, 0x70000, counts.data(), &code);
            what << "rectangle at (" << a.x << ", " << a.y << ") half " << half;
        } else if (choice < 26) {
            sellec_do(101, 0, 0, 0);
            what << "delete";
        } else if (choice < 33) {
            const double dx = offset(), dy = offset();
            sellec_do(1001, dx, dy, 0);
            what << "move " << dx << ", " << dy;
        } else if (choice < 38) {
            const double dx = offset(), dy = offset();
            sellec_do(1002, dx, dy, 0);
            what << "copy " << dx << ", " << dy;
        } else if (choice < 43) {
            const geo_point c = near_item();
            // Besides quarter turns the list has 45, 30 and 12.5 degrees, which leave a
            // rectangular shape no longer parallel to the axes.
            const double angle = std::array<double, 5>{90, -90, 45, 30, 12.5}[pick(0, 4)];
            sellec_do(1003, c.x, c.y, angle);
            what << "rotate " << angle;
        } else if (choice < 48) {
            const geo_point c = near_item();
            const double direction = pick(0, 1) ? 1.0 : -1.0;
            sellec_do(1004, c.x, c.y, direction);
            what << "mirror " << direction;
        } else if (choice < 52) {
            const int32_t to = pick(0, layers() - 1);
            sellec_do(1005, to, 0, 0);
            what << "copy to layer " << to;
        } else if (choice < 56) {
            const int32_t to = pick(0, layers() - 1);
            sellec_do(1006, to, 0, 0);
            what << "move to layer " << to;
        } else if (choice < 66) {
            draw(what);
        } else if (choice < 71) {
            add(what);
        } else if (choice < 75) {
            pad_shape(what);
        } else if (choice < 78) {
            const int32_t layer = pick(0, layers() - 1);
            int32_t k1 = 0, k2 = 0;
            const std::string text = "dflg:D" + std::to_string(pick(0, 999));
            // One draw in four passes 2, which makes a pad of the last items; the others pass -1,
            // which labels the last flash. With only 1000 numbers a label can come up twice.
            _change_last_itms_to_a_pad(work_, layer, pick(0, 3) == 0 ? 2 : -1, text.c_str(), &k1, &k2);
            what << "label or pad on layer " << layer;
        } else if (choice < 88) {
            // Undo and redo are also called when there may be nothing to take back or repeat, as
            // on the very first action.
            _EDIT_UNDO(work_);
            what << "undo";
        } else if (choice < 96) {
            _EDIT_REDO(work_);
            what << "redo";
        } else {
            build_regions(what);
        }
        return what.str();
    }

private:
    pcb_work& w() const { return *static_cast<pcb_work*>(work_); }
    int32_t layers() const { return w().layer_count(); }
    // Both ends are included, and low must not exceed high. Calls with layers() - 1 as the upper
    // end and 0 as the lower therefore need at least one layer.
    int32_t pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(rng_); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
    // A shift from -1 to 1 in steps of 0.001: a draw of 0.6004 gives 0.1004 * 2000 = 200.8,
    // rounded to 201, hence 0.201.
    double offset() { return std::round((unit() - 0.5) * 2000.0) / 1000.0; }
    geo_point anywhere() {
        // Values in braces are evaluated left to right, so x takes its draw before y. As arguments
        // in parentheses their order would be left to the compiler, and the sequence with it.
        return {box_.x1 + unit() * (box_.x2 - box_.x1), box_.y1 + unit() * (box_.y2 - box_.y1)};
    }
    // Mostly a point on an item, so that picks and turns meet the board.
    geo_point near_item() {
        gbr_item* item = random_item(false);
        // One time in five, or when the drawn layer has no items, the point is anywhere in the
        // starting box, so picks also land on bare board.
        if (!item || pick(0, 4) == 0) return anywhere();
        const geo_rect b = item->bounds;
        return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
    }
    // The layer is drawn before the item, so a sparse layer is chosen as often as a crowded one.
    // An empty choice gives nullptr even if other layers have items. The pointer is for use at
    // once, before a later edit can remove the item.
    gbr_item* random_item(bool flashes_only) {
        const int32_t l = pick(0, layers() - 1);
        std::vector<gbr_item*> items;
        if (gbr_layer* layer = w().layer(l)) {
            if (flashes_only)
                layer->collect_flashes(items);
            else
                layer->collect_items(items);
        }
        if (items.empty()) return nullptr;
        return items[static_cast<size_t>(pick(0, static_cast<int32_t>(items.size()) - 1))];
    }
    // For the two layer codes, 1005 and 1006, x carries the target layer's index rather than a
    // distance.
    void sellec_do(int32_t code, double x, double y, double value) {
        const double v[2] = {x, y};
        _EDIT_sellecDO(work_, code, v, value);
    }

    void draw(std::ostringstream& what) {
        const drawn_kind k = drawn_kinds[static_cast<size_t>(pick(0, drawn_kinds.size() - 1))];
        std::vector<geo_point> p;
        // Every point starts as a random position; the lines below then overwrite one of them for
        // the kinds where that slot holds a size or another value instead.
        for (int32_t i = 0; i < k.points; ++i) p.push_back(anywhere());
        // These kinds need at least three points. The third holds a size in x, from 0.005 to 0.02.
        if (k.code == 5 || k.code == 7) p[2] = {0.005 * pick(1, 4), 0.0};
        if (k.code == 11 || k.code == 12) p[0] = {0.005 * pick(0, 4), 0.0};
        // Two multiples of 30 from 0 to 360, drawn separately, so they may be equal or come in
        // falling order.
        if (k.code == 8 || k.code == 17) p[2] = {30.0 * pick(0, 12), 30.0 * pick(0, 12)};
        const int32_t layer = pick(-1, layers() - 1);
        // The mode is the layer index plus 10. Index -1 gives 9, a drawing with no layer row that
        // goes to the current layer, while index 2 gives 12.
        _EDIT_bmp_gbr_add(work_, 10 + layer, p.data(), k.points, k.code, pick(0, 1));
        what << "draw kind " << k.code << " on " << layer;
    }

    void add(std::ostringstream& what) {
        const geo_point a = anywhere();
        // The second point lies 0.01 to 0.11 beyond the first on both axes, so a shape spanned by
        // the two never has zero width or height. The last value runs from 0.002 to 0.01.
        const double g[] = {a.x, a.y, a.x + 0.01 + 0.1 * unit(), a.y + 0.01 + 0.1 * unit(), 0.002 * pick(1, 5)};
        const int32_t type = pick(1, 5);
        const int32_t layer = pick(0, layers() - 1);
        _EDIT_add(work_, layer, 0, g, 0, type);
        what << "adder " << type << " on " << layer;
    }

    void pad_shape(std::ostringstream& what) {
        gbr_item* flash = random_item(true);
        // With no flash on the drawn layer nothing is edited, yet the turn still counts as one of
        // the 300 actions.
        if (!flash) return;
        aperture_pick_record r;
        r.flash = flash;
        r.kind = pick(1, 3);
        r.size1 = 0.01 + 0.005 * pick(0, 10);
        r.size2 = 0.01 + 0.005 * pick(0, 10);
        _selectedEditCodeOne(work_, &r);
        what << "pad shape " << r.kind << " " << r.size1 << " x " << r.size2;
    }

    // Not a user action: a command that reads a layer's regions, so that
    // the caches are there for the edits after it to keep right.
    void build_regions(std::ostringstream& what) {
        const int32_t l = pick(0, layers() - 1);
        gbr_layer* layer = w().layer(l);
        // The item count is read at each call, so a layer can pass or drop below the limit as
        // edits add and remove items.
        if (!layer || layer->item_count() > region_layer_items) return;
        // Only a build that succeeded and left at least one region counts; run_actions fails a
        // board where this never happened.
        if (layer->build_separated_regions() && !layer->regions.empty()) ++regions_built;
        what << "regions of layer " << l;
    }

    // Not owned: the document must outlive this object, and the handle must point to a pcb_work
    // because w() casts it unchecked.
    void* work_;
    std::mt19937 rng_;
    geo_rect box_{};
};

struct board_files {
    const char* name;
    std::array<const char*, 2> files;
};

// Runs one board from reading to the last redo. A failed ASSERT or FAIL returns from this function
// only, so the caller still goes on to the next board.
void run_actions(const board_files& board, uint32_t board_seed) {
    SCOPED_TRACE(board.name);
    app_mode = app_mode_main;
    host_document doc;
    for (const char* file : board.files) ASSERT_EQ(dova::test::read_fixture(doc.handle, file, 11), 1) << file;
    // The history starts with the board as read.
    doc->history.reset();
    const std::string start = project_bytes(*doc);
    ASSERT_FALSE(start.empty());

    user_actions sequence(doc.handle, board_seed);
    std::vector<std::string> recent;
    for (int i = 0; i < actions; ++i) {
        recent.push_back(sequence.next());
        // Keeps the last eight descriptions, enough to show what led up to a failure.
        if (recent.size() > 8) recent.erase(recent.begin());
        std::string broken = broken_invariant(doc.handle);
        // The caches are compared only if the invariants hold, so the message names the first
        // problem found.
        if (broken.empty()) broken = stale_cache(*doc);
        if (broken.empty()) continue;
        std::string trail;
        for (const std::string& s : recent) trail += "\n  " + s;
        FAIL() << "action " << i << ": " << broken << "; the last actions:" << trail;
    }
    const std::string end = project_bytes(*doc);
    const size_t steps = doc->history.step_count();
    // Guards against a run that passes because its actions hardly changed anything, such as moves
    // with nothing selected.
    EXPECT_GE(steps, 20u) << "too few steps to mean anything";
    EXPECT_GT(sequence.regions_built, 0) << "no region cache was ever there to follow an edit";

    while (doc->history.can_undo()) {
        _EDIT_UNDO(doc.handle);
        // Checked after every step rather than once at the end, so a cache that goes stale and is
        // later rebuilt is still caught.
        ASSERT_EQ(stale_cache(*doc), "");
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole project images, as
    // EXPECT_EQ would.
    EXPECT_TRUE(project_bytes(*doc) == start) << "undoing everything left the board changed";
    while (doc->history.can_redo()) {
        _EDIT_REDO(doc.handle);
        ASSERT_EQ(stale_cache(*doc), "");
    }
    EXPECT_TRUE(project_bytes(*doc) == end) << "redoing everything made another board";
    EXPECT_EQ(broken_invariant(doc.handle), "");
}

TEST(EditProperty, RandomActionsOnRealBoardsUndoAndRedoToTheSameBytes) {
    const board_files boards[] = {
        {"core", {"gerber/boards/core/core.GTL", "gerber/boards/core/core.GTS"}},
        {"usbvil", {"gerber/boards/usbvil/pic18f14k50.gtl", "gerber/boards/usbvil/pic18f14k50.gto"}},
        {"mchck", {"gerber/boards/mchck/mchck-F_Cu.pho", "gerber/boards/mchck/mchck-F_SilkS.pho"}},
    };
    uint32_t board_seed = seed;
    // Each board gets its own seed: 20261215 for core, 20261216 for usbvil and 20261217 for mchck.
    // Reordering the list therefore changes which actions a board sees.
    for (const board_files& b : boards) run_actions(b, board_seed++);
}

}  // namespace
