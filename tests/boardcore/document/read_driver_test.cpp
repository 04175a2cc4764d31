// The read driver with stand-in plug-ins: which new layers survive a read,
// their order and visibility, the parts' angles, names and pin-to-net
// lists, the outline-layer read, the error layer and the kept DXF read.
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/exports/read_exports.h"
#include "model/gbr_sublayer.h"
#include "reader_host_fixture.h"

using namespace dova::boardcore;
using dova::test::fake_log;
using dova::test::fake_reader_read;

namespace {

constexpr int32_t gerber = 1;
constexpr int32_t odb = 5;
constexpr int32_t cad = 6;
constexpr int32_t no_plugin = 2;

// A unit square at (x, y): one item without an aperture.
void add_square(gbr_sublayer& sub, double x = 0.0, double y = 0.0) {
    const std::array<geo_point, 4> p{{{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}};
    sub.add_polygon(1, p.data(), 4);
}

// What a stand-in plug-in emits: one layer per entry of that kind, with a
// square when it is to hold an item.
struct layer_spec {
    int32_t kind;
    bool items;
};

// Fixture for the reads through the driver. A test sets up the document in work, calls
// read_layers, and compares names(), kinds() and shown(), which give one entry per layer in
// document order.
class ReadDriver : public dova::test::reader_host_case {
protected:
    void SetUp() override {
        reader_host_case::SetUp();
        app_mode = app_mode_main;
    }
    // app_mode is global and some tests switch it to the placement export. Restoring it here, not
    // at the end of a test body, also covers a test that stops early at a failed ASSERT.
    void TearDown() override {
        app_mode = app_mode_main;
        reader_host_case::TearDown();
    }

    // The read through the driver: the stand-in opens the layers (hidden,
    // so that the driver's showing can be seen) and returns result.
    int32_t read_layers(const std::string& fake, int32_t type, std::vector<layer_spec> specs, int32_t result = 1) {
        dova::boardcore::use_reader_plugin_file(type, dova::test::fake_reader_file(fake));
        // specs and result are captured by value because the script stays installed after
        // read_layers has returned.
        dova::test::set_fake_reader_script([specs, result](fake_reader_read& r) {
            int n = 0;
            for (const layer_spec& s : specs) {
                // The number counts the layers opened, not those kept, so a gap in the names tells
                // which layers the driver dropped.
                const std::string name = "L" + std::to_string(n++);
                auto* sub = static_cast<gbr_sublayer*>(r.callbacks.open_layer(r.work, name.c_str(), s.kind));
                if (!sub) return 0;
                // Relies on open_layer having appended its layer at the end of the list, so back()
                // is the one just opened.
                static_cast<pcb_work*>(r.work)->layers.back()->visible = 0;
                if (s.items) add_square(*sub);
            }
            return result;
        });
        return work->read_file("board", nullptr, type, nullptr);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const layer_ptr& l : work->layers) out.push_back(l->name);
        return out;
    }
    std::vector<uint32_t> kinds() const {
        std::vector<uint32_t> out;
        for (const layer_ptr& l : work->layers) out.push_back(l->kind);
        return out;
    }
    std::vector<int> shown() const {
        std::vector<int> out;
        for (const layer_ptr& l : work->layers) out.push_back(l->visible);
        return out;
    }
    void add_parts(const std::vector<std::pair<const char*, double>>& named_angles) {
        // The parts go straight into the list, past the checks of the add_part callbacks, so a
        // test can start from angles that are still out of range.
        for (const auto& [name, angle] : named_angles) work->parts.emplace_back(name, 0.0, 0.0, angle, nullptr, 0);
    }
};

TEST_F(ReadDriver, GerberFileOfOnlyAnEmptyLayerAddsNoLayer) {
    ASSERT_EQ(read_layers("fake_reader_gerber", gerber, {{11, false}}), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"PADS", "ReadyPads"}));

    // The document now holds the two pad layers. The empty layer is dropped again and the count
    // stays at 2 instead of growing with each read.
    ASSERT_EQ(read_layers("fake_reader_gerber", gerber, {{11, false}}), 1);
    EXPECT_EQ(work->layer_count(), 2) << "a document with layers keeps its count";

    app_mode = app_mode_placement_export;
    ASSERT_EQ(read_layers("fake_reader_gerber", gerber, {{11, false}}), 1);
    EXPECT_EQ(work->layer_count(), 3) << "the placement export keeps the empty layer";
}

TEST_F(ReadDriver, DxfDropsEmptyNewLayersAndShowsTheRest) {
    // Five layers are opened and the second and fourth hold nothing, so L1 and L3 go. The three
    // others were opened hidden and must come out visible.
    ASSERT_EQ(read_layers("fake_reader_cad", cad, {{0, true}, {0, false}, {0, true}, {0, false}, {0, true}}), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"PADS", "ReadyPads", "L0", "L2", "L4"}));
    EXPECT_EQ(shown(), (std::vector<int>{1, 1, 1, 1, 1}));

    // Without pad layers the first two places are never emptied.
    work->clear();
    app_mode = app_mode_placement_export;
    // L0 and L1 are as empty as L3, but they stand in places 0 and 1, which the tidying leaves
    // alone; only L3 is removed.
    ASSERT_EQ(read_layers("fake_reader_cad", cad, {{0, false}, {0, false}, {0, true}, {0, false}}), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"L0", "L1", "L2"}));
}

// With a layer of kind 11 in the read, that layer alone stays visible and even the pad layers are
// hidden. Without one, every layer is shown.
TEST_F(ReadDriver, OdbShowsOuterLayersOnlyWhenThereAreAny) {
    const struct {
        std::vector<layer_spec> read;
        std::vector<int> shown;  // in kind order: PADS, ReadyPads, 12, 11, 60
    } rows[] = {
        {{{11, true}, {12, true}, {60, true}}, {0, 0, 0, 1, 0}},
        {{{12, true}, {60, true}}, {1, 1, 1, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.read.size());
        work->clear();
        read_layers("fake_reader_plain", odb, r.read);
        EXPECT_EQ(shown(), r.shown);
    }
}

TEST_F(ReadDriver, FirstReadOrdersByKindAndKeepsUnlistedKinds) {
    // The kinds are sent out of order. 50, 12, 11, 60 and 71 are sorted in behind the pad layers,
    // and 600 ends up last rather than being lost.
    read_layers("fake_reader_cad", cad, {{71, true}, {60, true}, {600, true}, {11, true}, {12, true}, {50, true}});
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{580, 581, 50, 12, 11, 60, 71, 600}));

    // A second read appends, whatever its kinds.
    read_layers("fake_reader_cad", cad, {{1, true}});
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{580, 581, 50, 12, 11, 60, 71, 600, 1}));
}

TEST_F(ReadDriver, OrderShowsTheFirstLayerWhenNoneIsVisible) {
    for (int32_t kind : {60, 11}) work->add_layer("x", kind);
    for (const layer_ptr& l : work->layers) l->visible = 0;
    // Called directly, without a read, so that no other step of the driver can change the
    // visibility. The first layer after sorting is PADS, and it alone is switched on.
    work->order_layers_by_kind();
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{580, 581, 11, 60}));
    EXPECT_EQ(shown(), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(ReadDriver, PartAnglesComeIntoRangeAndUnnamedPartsAreNamed) {
    // Whole turns are taken off with the sign kept: 720 gives 0 and -720.5 gives -0.5. An angle
    // very close to a full turn goes on to the small angle beside zero: 359.995 becomes -0.005 and
    // -359.99 becomes 0.01, while 359.98 is far enough away to stay.
    add_parts({{"R1", 720.0}, {"R2", 359.995}, {"", -359.99}, {"", 359.98}, {"", -720.5}});
    EXPECT_EQ(work->read_file("x", nullptr, no_plugin, nullptr), 0);
    const double expected[] = {0.0, -0.005, 0.01, 359.98, -0.5};
    // The number in a made-up name is the part's place in the list counted from 1, not a count of
    // the unnamed parts, so the third part is GE-003 although it is the first without a name.
    const char* named[] = {"R1", "R2", "GE-003", "GE-004", "GE-005"};
    for (size_t i = 0; i < work->parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(work->parts[i].angle, expected[i], 1e-9);
        EXPECT_NEAR(work->parts[i].value, expected[i], 1e-9) << "the value follows the angle";
        EXPECT_EQ(work->parts[i].name, named[i]);
    }
}

// Huge turns come into range in one step, whatever their size; a part
// whose angle or value is no number is passed over and the read says so.
TEST_F(ReadDriver, HugeAndNonFinitePartAnglesFromAPlugIn) {
    add_parts({{"OLD", 1e20}});  // a part the document already held
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        const char* name;
        double angle, value;
        int32_t accepted;
    };
    // A finite angle is not enough: G is refused for its value alone. H shows that size is no
    // reason to refuse, as 1e300 is still a number.
    const std::vector<row> rows{{"A", 1e13, 0.0, 1},  {"B", 1e20, 0.0, 1},     {"C", -1e20, 0.0, 1},
                                {"D", nan, 0.0, 0},   {"E", inf, 0.0, 0},      {"F", -inf, 0.0, 0},
                                {"G", 10.0, nan, 0},  {"H", 1e300, 1e300, 1}};
    dova::boardcore::use_reader_plugin_file(odb, dova::test::fake_reader_file("fake_reader_rbk"));
    dova::test::set_fake_reader_script([&rows, nan](fake_reader_read& r) {
        for (const row& p : rows) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(r.callbacks.add_part_ex(r.work, p.name, 0, 0, p.angle, 0, 0, nullptr, "", "", p.value),
                      p.accepted);
        }
        EXPECT_EQ(r.callbacks.add_part(r.work, "I", 0, 0, nan, 0, nullptr), 0);
        return 1;
    });
    // The messages about skipped parts go to standard output, so the capture has to begin before
    // the read.
    testing::internal::CaptureStdout();
    ASSERT_EQ(work->read_file("board", nullptr, odb, nullptr), 1);
    const std::string said = testing::internal::GetCapturedStdout();
    std::vector<std::string> kept;
    for (const pcb_part& part : work->parts) {
        SCOPED_TRACE(part.name);
        kept.push_back(part.name);
        // Both limits are open, since the remainder of a division by 360 is always smaller than
        // 360 in size and keeps its sign: a negative angle stays negative.
        EXPECT_GT(part.angle, -360.0);
        EXPECT_LT(part.angle, 360.0);
        EXPECT_EQ(part.value, part.angle);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"OLD", "A", "B", "C", "H"}));
    // Index 1 is A, because OLD was in the list first. 1e13 is held exactly in a double and leaves
    // 280 degrees.
    EXPECT_NEAR(work->parts[1].angle, std::fmod(1e13, 360.0), 1e-9);
    for (const char* skipped : {"D", "E", "F", "G", "I"})
        EXPECT_NE(said.find("read: part " + std::string(skipped) + " skipped, its angle is not a number\n"),
                  std::string::npos)
            << said;
}

TEST_F(ReadDriver, NetsRebuildPinToNetLists) {
    add_parts(std::vector<std::pair<const char*, double>>(9, {"P", 0.0}));
    work->parts[0].pin_nets = {5, 5};  // stale, from an earlier read
    work->nets.emplace_back().number = 4;
    // The list is read in pairs of part number, counted from 1, and pin. (3, 7) and (9, 2) are
    // good, (0, 1) and (10, 1) name no part among the nine, and the last 3 stands alone, so it is
    // ignored.
    work->nets.back().pins = {3, 7, 9, 2, 0, 1, 10, 1, 3};  // part 0 and 10 do not exist; 3 has no pin
    work->nets.emplace_back().number = 8;
    work->nets.back().pins = {3, 1};
    work->read_file("x", nullptr, no_plugin, nullptr);
    EXPECT_TRUE(work->parts[0].pin_nets.empty());
    // Here the pairs are pin, then net number, in the order of the nets: pin 7 on net 4, then pin
    // 1 on net 8. Part number 3 is index 2.
    EXPECT_EQ(work->parts[2].pin_nets, (std::vector<int32_t>{7, 4, 1, 8}));
    EXPECT_EQ(work->parts[8].pin_nets, (std::vector<int32_t>{2, 4}));
}

// Moving a package's shapes onto its own origin must be made up for in the parts that use it, and
// the two types do this differently.
TEST_F(ReadDriver, PlacementTypesCentreTheirPackages) {
    const struct {
        int32_t type;
        geo_point part;  // where the part at (10, 10) ends
        // For type 4 the centre (2, 2) is added to (10, 10) without being turned by the part's 90
        // degrees, which gives (12, 12). For type 3 the part ends at (2, 2).
        bool profile;
    } rows[] = {{4, {12, 12}, false}, {3, {2, 2}, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        work->clear();
        add_square(work->layer(work->add_layer("top", 11))->first_sublayer(), 5, 5);
        // The reference and the pointer kept in the part are used after a second add_package, so
        // adding a package must not move the earlier ones.
        pcb_package& package = work->packages.add_package("sq");
        add_square(package.pin_sublayer(1, "1"), 1.5, 1.5);  // centre (2, 2)
        package.pin_sublayer(2, "2");
        add_square(package.pin_sublayer(2, "2"), 1.5, 1.5);
        work->parts.emplace_back("U1", 10.0, 10.0, 90.0, &package, 0);
        work->parts.back().value = 7.0;
        // A package without pins has no centre: its part stays.
        work->parts.emplace_back("U2", 4.0, 4.0, 0.0, &work->packages.add_package("empty"), 0);
        work->read_file("x", nullptr, r.type, nullptr);
        EXPECT_EQ(work->parts[1].x, 4.0);
        EXPECT_EQ(work->parts[1].y, 4.0);

        int32_t pins = 0;
        const geo_rect box = package.get_bounds(pins);
        // Opposite edges that add up to zero mean the box is centred on the origin: 1.5 to 2.5 has
        // become -0.5 to 0.5.
        EXPECT_NEAR(box.x1 + box.x2, 0.0, 1e-9);
        EXPECT_NEAR(box.y1 + box.y2, 0.0, 1e-9);
        EXPECT_NEAR(work->parts[0].x, r.part.x, 1e-9);
        EXPECT_NEAR(work->parts[0].y, r.part.y, 1e-9);
        EXPECT_EQ(work->parts[0].value, 7.0) << "placement reads keep the value";
        std::vector<int32_t> profile;
        work->find_layers_of_kind(40, profile);
        ASSERT_EQ(profile.size(), r.profile ? 1u : 0u);
        if (!r.profile) continue;
        const gbr_layer& l = *work->layer(profile[0]);
        EXPECT_EQ(l.name, "Profile");
        ASSERT_EQ(l.item_count(), 1);
        const geo_rect around = l.get_bounds();
        // The profile takes its extent from the square on the top layer, which runs from 5 to 6
        // both ways, and not from the packages.
        EXPECT_NEAR(around.x1, 5.0, 1e-6);
        EXPECT_NEAR(around.y2, 6.0, 1e-6);
    }
}

TEST_F(ReadDriver, ProfileLayerIsLeftOutAtTheLayerLimit) {
    // Type 3 adds a profile layer when there is something to surround, so the square leaves the
    // full list as the reason for its absence.
    add_square(work->layer(work->add_layer("top", 11))->first_sublayer());
    while (work->layer_count() < max_layers) work->add_layer("l", 0);
    work->read_file("x", nullptr, 3, nullptr);
    EXPECT_EQ(work->layer_count(), max_layers);
}

TEST_F(ReadDriver, FailingReaderKeepsOldLayersAndWhatItSent) {
    read_layers("fake_reader_cad", cad, {{11, true}});
    const layer_ptr before = work->layers.back();
    // The new layer of kind 12 holds an item and stays; the empty one of kind 13 is dropped even
    // though the reader failed. That makes 2 pad layers, 1 old and 1 new.
    EXPECT_EQ(read_layers("fake_reader_cad", cad, {{12, true}, {13, false}}, 0), 0);
    ASSERT_EQ(work->layer_count(), 4);
    // Compares the pointers: the old layer must be the same object, not a rebuilt copy.
    EXPECT_EQ(work->layers[2], before);
    EXPECT_EQ(work->layers[3]->kind, 12u) << "what the failing reader sent stays, tidied";

    dova::boardcore::use_reader_plugin_file(cad, "/nonexistent/cadimport.so");
    work->history.reset();
    // The plug-in file cannot be loaded, so the read returns 0 and adds nothing, but the document
    // is still marked as modified.
    EXPECT_EQ(_readGerbData(work.get(), "x", nullptr, cad, nullptr), 0);
    EXPECT_EQ(work->layer_count(), 4);
    EXPECT_EQ(work->modified, 1);
}

class ReadToOutline : public ReadDriver {
protected:
    // A document with an outline layer holding one stale item, and a
    // Gerber stand-in that sends two layers of one square each.
    void SetUp() override {
        ReadDriver::SetUp();
        outline = work->layer(work->add_layer("OutLine", 72));
        add_square(outline->first_sublayer(), 9, 9);
        dova::boardcore::use_reader_plugin_file(gerber, dova::test::fake_reader_file("fake_reader_gerber"));
        dova::test::set_fake_reader_script([](fake_reader_read& r) {
            for (const char* name : {"a.gbr", "b.gbr"}) {
                auto* sub = static_cast<gbr_sublayer*>(r.callbacks.open_layer(r.work, name, 11));
                // Both layers get two squares, so one read brings 2 x 2 = 4 items.
                add_square(*sub);
                add_square(*sub, 3, 3);
            }
            return 1;
        });
    }
    // Belongs to the document and is of no use after work->clear(); a test that clears must look
    // the outline layer up again by its index.
    gbr_layer* outline = nullptr;
};

TEST_F(ReadToOutline, ItemsGoToTheOutlineLayerOnlyForALayerThatWasThere) {
    const int32_t count = work->layer_count();
    const struct {
        int32_t index;
        int32_t items;
    } rows[] = {{0, 4}, {count - 1, 4}, {count, 0}, {-1, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(_readGerbData_tolay(work.get(), "f", nullptr, gerber, nullptr, r.index), 1);
        EXPECT_EQ(work->layer_count(), count);
        // The same outline serves all rows, so the second row would show 8 items if the first
        // row's 4 were not removed.
        EXPECT_EQ(outline->item_count(), r.items) << "emptied first";
    }
}

TEST_F(ReadToOutline, ReadWithoutItemsKeepsTheOutline) {
    // A file the reader cannot read, and one that opens a layer but draws nothing.
    const std::function<int32_t(fake_reader_read&)> scripts[] = {
        [](fake_reader_read&) { return 0; },
        [](fake_reader_read& r) {
            r.callbacks.open_layer(r.work, "empty.gbr", 11);
            return 1;
        },
    };
    const int32_t count = work->layer_count();
    for (const auto& script : scripts) {
        dova::test::set_fake_reader_script(script);
        // The result is not compared, because the two scripts return different values; what counts
        // is that neither touches the outline.
        _readGerbData_tolay(work.get(), "f", nullptr, gerber, nullptr, 0);
        EXPECT_EQ(work->layer_count(), count);
        EXPECT_EQ(outline->item_count(), 1) << "the stale item stays";
    }
}

TEST_F(ReadToOutline, PlacementExportKeepsTheReadLayers) {
    app_mode = app_mode_placement_export;
    const int32_t count = work->layer_count();
    // The index is valid, yet in this mode the items stay in their own two layers and the outline
    // is left empty.
    work->read_file_to_outline_layer("f", nullptr, gerber, nullptr, 0);
    EXPECT_EQ(work->layer_count(), count + 2);
    EXPECT_EQ(outline->item_count(), 0);
}

TEST_F(ReadToOutline, OutlineLayerIsMadeWhenMissingAndNothingIsReadWhenFull) {
    work->clear();
    EXPECT_EQ(work->read_file_to_outline_layer("f", nullptr, gerber, nullptr, 0), 1);
    EXPECT_EQ(kinds(), (std::vector<uint32_t>{580, 581, 72}));
    EXPECT_EQ(work->layer(2)->item_count(), 4);

    work->clear();
    while (work->layer_count() < max_layers) work->add_layer("l", 0);
    // The read above has already been counted. Starting again from 0 lets the last check show that
    // the plug-in is not even called when there is no room.
    fake_log().reads = 0;
    EXPECT_EQ(work->read_file_to_outline_layer("f", nullptr, gerber, nullptr, 0), 0);
    EXPECT_EQ(fake_log().reads, 0);
}

TEST_F(ReadDriver, ErrorLayerHoldsTracesOfUndefinedApertures) {
    EXPECT_EQ(_readGerbData_error_ret(work.get()), 0) << "no layers";
    gbr_layer* l = work->layer(work->add_layer("top.gbr", 11));
    // A polygon is filled and needs no aperture, so it gives no cause for an error layer.
    add_square(l->first_sublayer());
    EXPECT_EQ(_readGerbData_error_ret(work.get()), 0);
    EXPECT_EQ(work->layer_count(), 3);

    // D99 is defined without a shape: a trace cannot be stroked with it.
    const reader_callbacks c = host_callbacks(nullptr);
    c.begin_aperture(&l->first_sublayer(), 99, nullptr);
    c.end_aperture(&l->first_sublayer());
    const std::array<geo_point, 3> path{{{0, 0}, {1, 0}, {1, 1}}};
    l->first_sublayer().add_polyline(99, 1, path.data(), 3);
    // Cleared so that the check below can show that adding an error layer does not count as a
    // change to the document.
    work->modified = 0;
    EXPECT_EQ(_readGerbData_error_ret(work.get()), 1);
    ASSERT_EQ(work->layer_count(), 4);
    EXPECT_EQ(work->layers.back()->name, "ERROR top.gbr");
    // The error layer points to the same aperture table as its source and has no copy of its own.
    EXPECT_EQ(work->layers.back()->dcode_table, l->dcode_table);
    EXPECT_GE(work->layers.back()->item_count(), 1);
    EXPECT_EQ(work->modified, 0);

    while (work->layer_count() < max_layers) work->add_layer("l", 0);
    // Puts the layer with the D99 trace last, where it stood in the successful call, and leaves
    // the count at the limit. The 0 then comes from the full list and not from a lack of errors.
    work->layers.back() = work->layers[2];
    EXPECT_EQ(_readGerbData_error_ret(work.get()), 0) << "full list";
    EXPECT_EQ(_readGerbData_error_ret(nullptr), 0);
}

TEST_F(ReadDriver, ReadResetsTheHistoryAndMarksTheDocumentModified) {
    work->layer(work->add_layer("a", 11));
    work->history.begin_step();
    work->modified = 0;
    // Even a read that fails empties the history and sets the modified flag.
    EXPECT_EQ(_readGerbData(work.get(), "x", nullptr, no_plugin, nullptr), 0);
    EXPECT_EQ(work->modified, 1);
    EXPECT_EQ(work->history.step_count(), 0u);
    EXPECT_EQ(_readGerbData(nullptr, "x", nullptr, gerber, nullptr), 0);
}

TEST_F(ReadDriver, KeptDxfReadIsReachedUntilItEnds) {
    // The log is shared between tests, so the counts must start from zero here.
    fake_log() = {};
    EXPECT_EQ(_dxf_re_load(work.get(), 2.0), 0) << "nothing kept yet";
    EXPECT_EQ(fake_log().read_again, 0);

    read_layers("fake_reader_cad", cad, {{0, true}});
    read_layers("fake_reader_gerber", gerber, {{11, true}});  // a Gerber read between keeps it
    EXPECT_EQ(_dxf_re_load(work.get(), 0.5), 1);
    EXPECT_EQ(fake_log().read_again, 1);
    EXPECT_EQ(fake_log().again_scale, 0.5);

    EXPECT_EQ(_dxf_read_end(), 1);
    EXPECT_EQ(fake_log().read_end, 1);
    // After the end nothing is kept, so the call returns 0 without reaching the plug-in and
    // read_again stays at 1.
    EXPECT_EQ(_dxf_re_load(work.get(), 0.5), 0);
    EXPECT_EQ(fake_log().read_again, 1);
    EXPECT_EQ(_dxf_read_end(), 1) << "1 in every case";
    // The second end had nothing to close, so the plug-in was told only once.
    EXPECT_EQ(fake_log().read_end, 1);
}

}  // namespace
