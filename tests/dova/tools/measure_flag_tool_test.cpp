// The measurement flag tool over the recording boardcore: the clicks, the
// flag's preview, the keys, and the placing onto the "measure" layer as one
// pad whose label carries the flag's record (decoded by Python's base64).
// The builder is scripted around the real one, with box-shaped letters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process/process.h"
#include "selection_fixture.h"
#include "services/measure_flag_values.h"
#include "tools/measure_flag_tool.h"
#include "tools/measure_tools.h"

namespace dova::test {
namespace {

using tools::BuildMeasureFlag;
using tools::dova_doing_measurepp_addflg;
using tools::measure_flag_input;
using tools::MeasureFlag;
using tools::MeasureFlagKeys;
using tools::tool_id;

// Every label one box a letter wide per character.
std::vector<std::vector<geo_point>> box_letters(std::u16string_view label) {
    if (label.empty()) return {};
    const auto w = static_cast<double>(label.size());
    return {{{0, 0}, {w, 0}, {w, 1}, {0, 1}, {0, 0}}};
}

struct builder_script {
    bool fails = false;
    bool gives_nan = false;  // a marker whose centre is no number, and success
    int calls = 0;
    measure_flag_input last;
};
builder_script& script() {
    static builder_script s;
    return s;
}

bool scripted_builder(MeasureFlag& flag, const measure_flag_input& input) {
    builder_script& s = script();
    ++s.calls;
    s.last = input;
    if (s.fails) return false;
    measure_flag_input in = input;
    if (s.gives_nan) {
        host_primitive bad;
        bad.kind = host_kind_round;
        bad.x1 = std::numeric_limits<double>::quiet_NaN();
        bad.size = 0.01;
        in.base_entries.push_back(bad);
    }
    return flag.Build(in);
}

// The options window as the user filled it.
struct flag_options final : measure_flag_options {
    std::u16string range_text() const override { return u"0.05mm"; }
    std::u16string size_text() const override { return u"2"; }
    bool round_markers() const override { return false; }
};

// The view shows a preview as the board picture with the flag and the
// cursor cross drawn on it: every figure drawn before is gone.
class preview_screen : public recording_overlay {
public:
    using recording_overlay::recording_overlay;
    int previews = 0;
    void DrawEditPreviewShapes(device_point cursor, std::span<const host_primitive>, geo_point, device_point) override {
        ++previews;
        wipe();
        DrawCursorCross(cursor);
    }
};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The fields of a pad label as Python decodes its Base64 part: the byte
// count, then the filled fields, then 1 when any other byte is not zero.
std::string python_fields(const std::string& base64) {
    static const char* const code = R"(
import base64, struct, sys
b = base64.b64decode(sys.argv[1], validate=True)
rest = bytearray(b)
for s, e in ((0, 60), (84, 96)):
    rest[s:e] = bytes(e - s)
print(len(b), repr(struct.unpack_from('<d', b, 0)[0]), b[8:24].split(b'\0')[0].decode('gbk'),
      struct.unpack_from('<i', b, 24)[0], *map(repr, struct.unpack_from('<4d', b, 28)),
      repr(struct.unpack_from('<d', b, 84)[0]), struct.unpack_from('<i', b, 92)[0], int(any(rest)))
)";
    platform::process_options o;
    o.capture_output = true;
    const platform::process_result r = platform::run_program("/usr/bin/python3", {"-c", code, base64}, o);
    EXPECT_TRUE(r.started && r.exit_code == 0) << r.output;
    return r.output;
}

class MeasureFlagTool : public selection_fixture {
protected:
    MeasureFlagTool() {
        manager.attach(host, screen);
        host.on_call = [this](const std::string& line) {
            if (line == "PaintBoardView()") screen.wipe();
        };
        host.layer_kinds = [this] {
            std::vector<int32_t> kinds;
            for (const fake_layer& l : fake.work(&work_token).layers) kinds.push_back(l.kind);
            return kinds;
        };
        tools::InstallMeasureFlagTool(manager);
        manager.measure_flag_builder = &scripted_builder;
        script() = {};
        MeasureFlagKeys() = {};
        tools::SetFlagLabelSource(&box_letters);
        settings.DisplayUnitFactor = 25.4;
    }
    ~MeasureFlagTool() override {
        tools::SetFlagLabelSource(nullptr);
        SetMeasureFlagOptions(nullptr);
    }

    dova_doing_measurepp_addflg& tool() {
        return static_cast<dova_doing_measurepp_addflg&>(manager.tool(tool_id::measurepp_addflg));
    }
    void start() { manager.MakeCurrent(tool_id::measurepp_addflg); }
    // Both points picked, the label at the cursor (pixels).
    void pick(device_point a, device_point b, device_point label) {
        start();
        move(a.x, a.y);
        release(a.x, a.y);
        move(b.x, b.y);
        release(b.x, b.y);
        move(label.x, label.y);
    }
    int journal_count(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    preview_screen screen{&journal};
};

TEST_F(MeasureFlagTool, ThreeClicksPutTheFlagAsOnePadOntoOneMeasureLayer) {
    flag_options options;
    SetMeasureFlagOptions(&options);
    host.selected_row = 0;
    // One inch across, the label below the points: a horizontal flag.
    pick({100, 100}, {228, 100}, {160, 60});
    EXPECT_GT(screen.previews, 0);
    fake.clear_log();
    journal.clear();
    release(160, 60);

    // The layer: made once, drawn in outlines, selected while the flag goes on.
    EXPECT_EQ(fake.calls_named("_addLayer("), (std::vector<std::string>{"_addLayer(ptr,\"measure\",6703)"}));
    const std::vector<fake_layer>& layers = fake.work(&work_token).layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[2].kind, 6703);
    EXPECT_EQ(layers[2].name, "measure");
    EXPECT_EQ(layers[2].extra_param, 1);
    EXPECT_EQ(fake.count_calls("_setLayerParaEx("), 1);
    EXPECT_LT(position(journal, "RegisterNewLayersKeepingView()"), position(journal, "RedrawAll()"));
    EXPECT_LT(position(journal, "RedrawAll()"), position(journal, "SelectLayerRow(2)"));
    EXPECT_EQ(fake.calls_named("_setCurLayer("),
              (std::vector<std::string>{"_setCurLayer(ptr,2)", "_setCurLayer(ptr,0)"}));

    // The entries as one shape sequence onto the layer's row: square
    // markers and arrowheads as polygons, the lines as point lists.
    const std::vector<std::string> adds = fake.calls_named("_EDIT_bmp_gbr_add(");
    const std::size_t n = tool().flag().entries().size();
    ASSERT_EQ(adds.size(), n);
    ASSERT_GT(n, 8u);
    EXPECT_EQ(adds[0], "_EDIT_bmp_gbr_add(ptr,12,ptr,4,6,1)");
    EXPECT_EQ(adds[1], "_EDIT_bmp_gbr_add(ptr,12,ptr,4,-6,1)");
    EXPECT_EQ(adds[2], "_EDIT_bmp_gbr_add(ptr,12,ptr,3,-6,1)");
    EXPECT_EQ(adds[3], "_EDIT_bmp_gbr_add(ptr,12,ptr,3,-6,1)");
    for (std::size_t i = 4; i < n; ++i) EXPECT_NE(adds[i].find(",-11,1)"), std::string::npos) << adds[i];

    // The merge of the last n items into one pad, and the record in its label.
    const std::vector<std::string> merges = fake.calls_named("_change_last_itms_to_a_pad(");
    ASSERT_EQ(merges.size(), 1u);
    const std::string head = "_change_last_itms_to_a_pad(ptr,2," + std::to_string(n) + ",\"dflg:D";
    ASSERT_EQ(merges[0].rfind(head, 0), 0u) << merges[0];
    const std::string base64 = merges[0].substr(head.size(), merges[0].find('"', head.size()) - head.size());
    std::istringstream fields(python_fields(base64));
    std::size_t bytes = 0;
    double length = 0, ax = 0, ay = 0, bx = 0, by = 0, size = 0;
    std::string range;
    int orientation = 0, marker = 0, other_bytes = -1;
    fields >> bytes >> length >> range >> orientation >> ax >> ay >> bx >> by >> size >> marker >> other_bytes;
    EXPECT_EQ(bytes, 209u);
    EXPECT_DOUBLE_EQ(length, 1.0);
    EXPECT_EQ(range, "0.05mm");
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(ax, at(100, 100).x);
    EXPECT_EQ(ay, at(100, 100).y);
    EXPECT_EQ(bx, at(228, 100).x);
    EXPECT_EQ(by, at(228, 100).y);
    EXPECT_DOUBLE_EQ(size, 2 / 25.4);
    EXPECT_EQ(marker, 2);
    EXPECT_EQ(other_bytes, 0);

    // The merge is no step: the history starts anew and the menu follows.
    const std::vector<std::string>& log = fake.log();
    const auto merge_at = std::find(log.begin(), log.end(), merges[0]);
    EXPECT_NE(std::find(merge_at, log.end(), "_EDIT_canUnDoReDo(ptr,null,null)"), log.end());
    EXPECT_GE(journal_count("UpdateUndoRedoItems()"), 1);
    EXPECT_EQ(host.selected_row, 0);
    EXPECT_TRUE(manager.is_current(tool_id::select));

    // A second flag goes onto the same layer.
    pick({100, 200}, {100, 250}, {140, 220});
    fake.clear_log();
    release(140, 220);
    EXPECT_EQ(fake.count_calls("_addLayer("), 0);
    EXPECT_EQ(fake.calls_named("_change_last_itms_to_a_pad(").size(), 1u);
    EXPECT_EQ(fake.calls_named("_change_last_itms_to_a_pad(")[0].rfind("_change_last_itms_to_a_pad(ptr,2,", 0), 0u);
}

TEST_F(MeasureFlagTool, ASecondClickWithinATenThousandthOfAMilliInchIsIgnored) {
    const struct {
        double offset;  // [inches]
        bool taken;
    } rows[] = {{0.0, false}, {0.9e-5, false}, {1.1e-5, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.offset);
        start();
        tool().OnLButtonUp({10, 10}, {1.0, 1.0}, false, false);
        ASSERT_EQ(tool().state(), 1);
        journal.clear();
        tool().OnLButtonUp({10, 10}, {1.0, 1.0 + r.offset}, false, false);
        EXPECT_EQ(tool().state(), r.taken ? 2 : 1);
        EXPECT_EQ(journal.empty(), !r.taken);
        right_click(10, 10);
    }
}

TEST_F(MeasureFlagTool, TheFirstPointShowsTheMeasuringToolsText) {
    settings.g_show_dotip = 1;
    start();
    EXPECT_EQ(narrow(host.info_text), "Measure: Point to Point...");
    release(0, 0);
    move(128, 128);  // (1, 1) inch
    EXPECT_EQ(narrow(host.info_text), "Distance:35.9210   angle:45.000  dx:25.4000  dy:25.4000  right press end");
    EXPECT_EQ(narrow(host.info_text), narrow(tools::MeasuringInfoText(manager, at(0, 0), at(128, 128))));
}

TEST_F(MeasureFlagTool, KeysScaleTextAndArrowsAndSetTheDecimals) {
    manager.measure_flag_builder = &BuildMeasureFlag;
    // One inch across, the label above: 25.4 mm, base size 1 / 6.5 inch.
    pick({0, 0}, {128, 0}, {64, 40});
    ASSERT_EQ(tool().state(), 2);
    const double base = 2.0 / 13.0;
    const struct {
        uint32_t key;
        double text;   // factor
        double arrow;  // factor
        const char* value;
    } rows[] = {
        {0x26, 1.2, 1.0, "25.400"}, {0x28, 0.8, 1.0, "25.400"}, {0x25, 1.0, 1.2, "25.400"},
        {0x27, 1.0, 0.8, "25.400"}, {'0', 1.0, 1.0, "25"},      {'1', 1.0, 1.0, "25.4"},
        {'6', 1.0, 1.0, "25.400000"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        MeasureFlagKeys() = {};
        journal.clear();
        EXPECT_FALSE(tool().OnKeyUp(r.key, false, false));
        EXPECT_DOUBLE_EQ(MeasureFlagKeys().text_factor, r.text);
        EXPECT_DOUBLE_EQ(MeasureFlagKeys().arrow_factor, r.arrow);
        // The flag is drawn again at once with the new values.
        EXPECT_EQ(journal_count("PaintBoardView()"), 1);
        EXPECT_EQ(journal_count("SyncLayerList()"), 1);
        EXPECT_EQ(tool().flag().value_text(), r.value);
        EXPECT_DOUBLE_EQ(tool().flag().text_height(), base * r.text);
        EXPECT_DOUBLE_EQ(tool().flag().arrow_length(), base * r.arrow);
    }
    for (uint32_t other : {uint32_t{'7'}, uint32_t{'9'}, uint32_t{'A'}, uint32_t{0x60}, uint32_t{0x20}}) {
        SCOPED_TRACE(other);
        MeasureFlagKeys() = {};
        journal.clear();
        EXPECT_FALSE(tool().OnKeyUp(other, false, false));
        EXPECT_EQ(MeasureFlagKeys().decimals, 3);
        EXPECT_DOUBLE_EQ(MeasureFlagKeys().text_factor, 1.0);
        EXPECT_DOUBLE_EQ(MeasureFlagKeys().arrow_factor, 1.0);
        EXPECT_TRUE(journal.empty());
    }
}

TEST_F(MeasureFlagTool, TheRightButtonFromAnyStateEmptiesTheSegmentsAndSelects) {
    for (int clicks = 0; clicks <= 2; ++clicks) {
        SCOPED_TRACE(clicks);
        start();
        for (int i = 0; i < clicks; ++i) release(10 + 50 * i, 20);
        ASSERT_EQ(tool().state(), clicks);
        manager.measure_segments = {{0, 0}, {1, 1}};
        right_click(90, 90);
        EXPECT_TRUE(manager.measure_segments.empty());
        EXPECT_TRUE(manager.is_current(tool_id::select));
        EXPECT_EQ(tool().state(), 0);
    }
    EXPECT_EQ(fake.count_calls("_addLayer("), 0);
    EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 0);
}

TEST_F(MeasureFlagTool, AFlagThatCannotBeBuiltOrHasNoLayerPlacesNothingAndEndsTheTool) {
    const struct {
        const char* name;
        bool fails;
        bool gives_nan;
        bool no_layer;
    } rows[] = {{"builder fails", true, false, false},
                {"builder gives no number", false, true, false},
                {"no layer can be made", false, false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fake.reset();
        fake.work(&work_token).view = {400, 300, px, 0.0, 0.0};
        if (r.no_layer) fake.script<boardcore_export::_addLayer>(-1);
        script() = {};
        script().fails = r.fails;
        script().gives_nan = r.gives_nan;
        screen.previews = 0;
        pick({10, 10}, {200, 10}, {100, 60});
        // Only a flag that can be built is previewed.
        if (r.no_layer) EXPECT_GT(screen.previews, 0);
        else EXPECT_EQ(screen.previews, 0);
        journal.clear();
        release(100, 60);
        EXPECT_GT(script().calls, 0);
        EXPECT_EQ(fake.count_calls("_EDIT_bmp_gbr_add("), 0);
        EXPECT_EQ(fake.count_calls("_change_last_itms_to_a_pad("), 0);
        EXPECT_EQ(fake.count_calls("_addLayer("), r.no_layer ? 1 : 0);
        EXPECT_EQ(journal_count("RedrawAll()"), r.no_layer ? 1 : 0);
        EXPECT_TRUE(manager.is_current(tool_id::select));
    }
}

TEST_F(MeasureFlagTool, WithoutABuilderTheCommandSaysSoAndSelects) {
    manager.measure_flag_builder = nullptr;
    start();
    EXPECT_TRUE(manager.is_current(tool_id::select));
    EXPECT_EQ(narrow(host.info_text), "Measurement flags are not available in this version");
}

// After any moves, clicks and keys the view holds the cursor cross and, with
// the first point placed, the rubber line from it; the flag's preview
// replaces the whole picture and leaves nothing behind.
TEST_F(MeasureFlagTool, TheViewHoldsOnlyTheCrossAndTheRubberLineAfterAnyEvents) {
    std::mt19937 random(144);
    std::uniform_int_distribution<int> event(0, 9), x(0, 399), y(0, 299);
    const uint32_t keys[] = {0x26, 0x27, '2', '9'};
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        start();
        manager.Redraw();  // the view as the tool finds it: no other tool's figures
        device_point cursor{200, 150}, first{};
        move(cursor.x, cursor.y);
        for (int step = 0; step < 40; ++step) {
            const int e = event(random);
            if (e < 6) {
                cursor = {x(random), y(random)};
                move(cursor.x, cursor.y);
            } else if (e < 8 && tool().state() < 2) {
                if (tool().state() == 0) first = cursor;
                release(cursor.x, cursor.y);
            } else if (e == 8 && tool().state() == 1) {
                release(first.x, first.y);  // the first point again: ignored
            } else {
                tool().OnKeyUp(keys[static_cast<std::size_t>(step) % 4], false, false);
            }
            std::vector<std::string> expected{"cross" + point_text(cursor)};
            if (tool().state() == 1) expected.push_back("line" + point_text(first) + point_text(cursor));
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(screen.live(), expected) << "step " << step;
        }
        right_click(cursor.x, cursor.y);
    }
}

TEST(MeasureFlagRecordText, RangeTextIsCutBetweenCharacters) {
    const std::string han = "\xb2\xe2";  // one character of code page 936
    const struct {
        std::string text;
        std::string kept;
    } rows[] = {
        {"0.05mm", "0.05mm"},
        {"0123456789abcdefgh", "0123456789abcde"},
        {"x" + han + han + han + han + han + han + han, "x" + han + han + han + han + han + han + han},
        {"xy" + han + han + han + han + han + han + han, "xy" + han + han + han + han + han + han},
        {std::string("ab\0cd", 5), "ab"},
    };
    for (const auto& r : rows) EXPECT_EQ(tools::CutGbkText(r.text, 15), r.kept) << r.text;
}

}  // namespace
}  // namespace dova::test
