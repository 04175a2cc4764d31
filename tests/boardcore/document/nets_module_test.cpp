// Nets and part lists end to end through the built boardcore.so, bound by
// name and driven only through its exports, as another host would: a
// Gerber board read, the net step, the net list and the extended pin list;
// an ODB++ board's part and pin lists before and after the net step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "built_boardcore.h"
#include "common/net_list_record.h"
#include "common/part_list_record.h"
#include "common/part_pin_record.h"
#include "common/progress_stop.h"
#include "fs/fs.h"
#include "test_support.h"

namespace {

using namespace dova;
namespace fs = std::filesystem;

constexpr int32_t net_step = 13;
constexpr int32_t odb_read_type = 5;

const test::built_boardcore& lib() { return test::built_library(); }

// The index counts layers from 0. Both colour arguments get the same fixed value because the tests
// here look only at the kind.
void set_kind(void* doc, int32_t index, int32_t kind) {
    lib().entry<boardcore_export::_setLayerPara>()(doc, index, 0xFF, 0xFF, kind, 0);
}
int32_t layer_count(void* doc) { return lib().entry<boardcore_export::_getLayerNum>()(doc); }

// The callback receives nothing but an int32_t, so its count has to live at namespace scope. A
// test that checks it sets it back to 0 before the step.
int32_t progress_calls = 0;
int32_t count_progress(int32_t) {
    ++progress_calls;
    return 1;
}

// The net step with a progress callback in the argument record.
int32_t run_net_step(void* doc) {
    // The step takes its argument as raw bytes, with the callback pointer at offset 0. On a 64-bit
    // host the pointer fills all 8 bytes. memcpy avoids writing a pointer through a byte array
    // that may not be aligned for one. The record lives on this stack frame, so it lasts only for
    // the call.
    unsigned char record[8];
    const host_progress_fn fn = count_progress;
    std::memcpy(record, &fn, sizeof fn);
    return lib().entry<boardcore_export::_s_gbr_to_cad>()(doc, net_step, record);
}

TEST(NetsModule, GerberBoardNetsAndDrillRecords) {
    ASSERT_TRUE(lib().ok());
    const fs::path board = test::fixture("gerber/boards/clockblock");
    const test::built_document doc(64, 64);
    ASSERT_EQ(lib().read_board_file(doc.handle(), board / "clockblock-F_Cu.gbr"), 1);
    // The layer just read is the last one, so its index is the count less one. The kind has to be
    // set before the next read, which moves the last index on.
    set_kind(doc.handle(), layer_count(doc.handle()) - 1, 11);
    ASSERT_EQ(lib().read_board_file(doc.handle(), board / "clockblock-B_Cu.gbr"), 1);
    set_kind(doc.handle(), layer_count(doc.handle()) - 1, 21);
    ASSERT_EQ(lib().read_board_file(doc.handle(), board / "clockblock.drl"), 1);

    int32_t count = 0;
    EXPECT_EQ(lib().entry<boardcore_export::_giveNetList>()(doc.handle(), &count), nullptr) << "no nets yet";
    EXPECT_EQ(count, 0);
    progress_calls = 0;
    ASSERT_EQ(run_net_step(doc.handle()), 0);
    EXPECT_GT(progress_calls, 0);

    int32_t nets = 0;
    const net_list_record* list = lib().entry<boardcore_export::_giveNetList>()(doc.handle(), &nets);
    ASSERT_GT(nets, 10);
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < nets; ++i) {
        SCOPED_TRACE(i);
        // Net numbers start at 1 and follow list order: entry 0 is net 1, named "$_1".
        EXPECT_EQ(list[i].number, i + 1);
        EXPECT_EQ(std::string(list[i].name), "$_" + std::to_string(i + 1));
        EXPECT_STREQ(list[i].kind, "S");
        EXPECT_GT(list[i].item_count, 0) << "every net holds copper";
        EXPECT_GT(list[i].layer, 0);
        EXPECT_LE(list[i].min_x, list[i].max_x);
    }
    EXPECT_EQ(lib().entry<boardcore_export::_getPartPins>()(doc.handle(), &count), nullptr) << "a Gerber board has no parts";
    EXPECT_EQ(count, 0);
    const part_pin_record* holes = lib().entry<boardcore_export::_getPartPinsEx>()(doc.handle(), &count);
    ASSERT_GT(count, 10) << "plated holes through copper";
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_STREQ(holes[i].part_name, "NC");
        EXPECT_EQ(holes[i].side, 3);
        // The range is asserted for each hole, so a record with net 0 or a number past the list
        // ends the test here.
        ASSERT_GE(holes[i].net, 1);
        ASSERT_LE(holes[i].net, nets);
        EXPECT_EQ(std::string(holes[i].net_name), "$_" + std::to_string(holes[i].net));
    }
}

TEST(NetsModule, OdbBoardPartAndPinLists) {
    ASSERT_TRUE(lib().ok());
    const std::string path =
        platform::gbk_from_path(test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip"));
    const test::built_document doc(64, 64);
    ASSERT_EQ(lib().entry<boardcore_export::_readGerbData>()(doc.handle(), path.c_str(), nullptr, odb_read_type,
                                                             nullptr),
              1);
    int32_t parts = 0;
    const part_list_record* part_list = lib().entry<boardcore_export::_getPtocs>()(doc.handle(), &parts);
    ASSERT_EQ(parts, 27);
    int32_t listed_pins = 0;
    // The sum over the part list gives the pin count that the separate pin list must match, both
    // before and after the net step.
    for (int32_t i = 0; i < parts; ++i) listed_pins += part_list[i].pin_count;

    int32_t pins = 0;
    const part_pin_record* before = lib().entry<boardcore_export::_getPartPins>()(doc.handle(), &pins);
    ASSERT_EQ(pins, listed_pins) << "one record per numbered pin";
    ASSERT_GT(pins, 40);
    for (int32_t i = 0; i < pins; ++i) EXPECT_EQ(before[i].net, 0) << "the job's nets are not read";

    // The signal layers take their kinds, as the layer-type command gives them.
    // The layer walk runs from the first layer once a walk has ended.
    int32_t colour = 0, colour2 = 0, kind = 0, sub_kind = 0, first = 0, last = 0, reserved = 0;
    const auto next_name = [&] {
        return lib().entry<boardcore_export::_getLayerPara>()(doc.handle(), &colour, &colour2, &kind, &sub_kind,
                                                              &first, &last, &reserved);
    };
    // Runs the walk to its null end, wherever it stood, so that the next call returns layer 0 and
    // the index below matches the name.
    while (next_name()) {
    }
    int32_t retyped = 0;
    // The index must advance for every layer, typed or not, since set_kind addresses layers by
    // position. The loop also relies on the walk keeping its place while kinds are set.
    for (int32_t i = 0; const char* name = next_name(); ++i) {
        if (std::string(name) == "TOP_LAYER") set_kind(doc.handle(), i, 11), ++retyped;
        if (std::string(name) == "BOTTOM_LAYER") set_kind(doc.handle(), i, 21), ++retyped;
    }
    // A renamed or repeated signal layer fails here, before it can show up as missing nets.
    ASSERT_EQ(retyped, 2);
    ASSERT_EQ(run_net_step(doc.handle()), 0);
    int32_t nets = 0;
    lib().entry<boardcore_export::_giveNetList>()(doc.handle(), &nets);
    ASSERT_GT(nets, 5);
    const part_pin_record* after = lib().entry<boardcore_export::_getPartPins>()(doc.handle(), &pins);
    ASSERT_EQ(pins, listed_pins);
    int32_t on_nets = 0;
    for (int32_t i = 0; i < pins; ++i) {
        // Net 0 marks a pin that lies on no extracted net. Such pins are left out of the count and
        // have no name to compare.
        if (after[i].net == 0) continue;
        ++on_nets;
        ASSERT_LE(after[i].net, nets);
        EXPECT_EQ(std::string(after[i].net_name), "$_" + std::to_string(after[i].net));
    }
    // Integer arithmetic, multiplied before dividing: 41 pins give 369 / 10 = 36, so at least 37
    // must be on nets.
    EXPECT_GT(on_nets, pins * 9 / 10) << "pins on top copper";
}

}  // namespace
