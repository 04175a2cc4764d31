// The board block of the project file: its exact bytes, the round trip of
// every record, the older forms it still reads, and damaged blocks, which
// fail at the first bad record and leave the document as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/work/settings.h"
#include "model/gbr_dcode.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/read_switches.h"
#include "model/record_stream.h"
#include "common/shape_records.h"
#include "scoped_setting.h"

using namespace dova::boardcore;
using dova::test::scoped_setting;

namespace {

constexpr int32_t round_aperture = 11;
constexpr int32_t contour_aperture = 12;
constexpr int32_t file_round_aperture = 20;

// Little-endian bytes built by hand, so the expected files do not come from
// the writer under test.
struct bytes {
    std::string s;
    bytes& tag(const char* t) {
        s.append(t, 4);
        return *this;
    }
    template <class T> bytes& put(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        s.append(b, sizeof(T));
        return *this;
    }
    bytes& i32(int32_t v) { return put(v); }
    bytes& u8(uint8_t v) { return put(v); }
    bytes& f64(double v) { return put(v); }
    bytes& text(const std::string& t) {
        i32(static_cast<int32_t>(t.size()));
        s += t;
        return *this;
    }
};

// The read switches of the newest project form, set for one test.
struct newest_form {
    scoped_setting<bool> labels{read_trace_labels, true};
    scoped_setting<bool> style{read_text_style, true};
    scoped_setting<bool> extra{read_layer_extra, true};
    scoped_setting<bool> groups{read_trace_groups, false};  // the block sets it
};

std::string write_block(const pcb_work& w) {
    std::ostringstream out;
    record_writer writer(out);
    EXPECT_TRUE(w.write_board_block(writer));
    return out.str();
}

bool read_block(pcb_work& w, const std::string& data, int32_t variant = 4) {
    std::istringstream in(data);
    record_reader reader(in);
    return w.read_board_block(reader, variant);
}

// A document with a table of its own and the shared one, and layers holding
// every item class with all its optional fields.
std::unique_ptr<pcb_work> full_document() {
    auto w = pcb_work::init_detached();
    gbr_dcode_table& shared = w->shared_dcode_table;
    shared.start(round_aperture, "Round");
    shared.add_circle(1, 0, 0, 0.05);
    shared.commit();
    shared.start(contour_aperture, "macro");
    shared.add_rect(1, 0, 0, 0.2, 0.1);
    shared.add_circle(0, 0, 0, 0.02);
    shared.commit();
    gbr_dcode* macro = shared.apertures().find(contour_aperture);
    macro->saved_flag = 7;
    auto record = std::make_unique<outline_pad_record>();
    record->width = 0.2;
    record->height = 0.1;
    record->angle = 30.0;
    record->centre = {1.5, -2.5};
    record->area = 0.02;
    record->reference = {0.25, 0.5};
    record->kind = pad_kind_polygon;
    record->points = {{-0.1, -0.05}, {0.1, -0.05}, {0.1, 0.05}, {-0.1, 0.05}};
    macro->set_contour_parts(std::move(record));

    w->layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
    gbr_dcode_table& own = *w->layer_dcode_tables.back();
    own.start(file_round_aperture, "Oblong");
    own.add_track(1, 0.03, -0.1, 0, 0.1, 0);
    own.commit();

    auto top = std::make_shared<gbr_layer>("top copper", &shared);
    top->colour = 0x123456;
    top->colour2 = 0x654321;
    top->visible = 0;
    top->kind = 11;
    top->label = "L1";
    top->reserved_int = 5;
    top->sub_kind = 3;
    top->span_first = 2;
    top->span_last = 7;
    top->extra_param = 9;
    top->saved_words = {0x0102030405060708ull, 42};
    top->saved_ints = {-4, 8};
    gbr_sublayer& pads = top->add_sublayer("pads");
    current_item_tag.store(77);
    pads.add_flash_ex(contour_aperture, polarity_dark, 1.0, 2.0, 45.0, 1);
    auto& flash = static_cast<gbr_item_flash&>(*pads.last_item());
    flash.set_label("R1-1");
    flash.set_label2("second");
    flash.xy_flags = 0x20000;
    flash.group_value = 3;
    flash.group_value2 = 4;
    pads.add_line(round_aperture, polarity_clear, {0, 0}, {1, 1});
    auto& trace = static_cast<gbr_item_trace&>(*pads.last_item());
    trace.group = 17;
    trace.set_name("net GND");
    current_item_tag.store(0);
    const arc_vertex arc[] = {{0, 0, 0, 0, 0, 0}, {0, 1, 0, 2, 0, 90}, {0, 1, 1, 0, 0, 0}};
    pads.add_arc_polygon(polarity_dark, arc, 3);
    text_record t;
    t.height = 0.1;
    t.char_width = 0.08;
    t.gap = 0.01;
    t.size4 = 0.5;
    t.x = 3;
    t.y = 4;
    t.extra = 6;
    t.angle = 90;
    t.text = "U1";
    t.style = 1;
    top->add_sublayer("texts").add_text(t);
    w->layers.push_back(top);

    auto bottom = std::make_shared<gbr_layer>("bottom", &own);
    bottom->first_sublayer().add_flash(file_round_aperture, polarity_dark, -1, -1, 0);
    w->layers.push_back(bottom);
    return w;
}

// What a failed read must leave as it was.
struct document_state {
    size_t tables;
    size_t layers;
    gbr_dcode_table* package_table;
    explicit document_state(const pcb_work& w)
        : tables(w.layer_dcode_tables.size()), layers(w.layers.size()), package_table(w.packages.dcode_table) {}
    bool operator==(const document_state&) const = default;
};

TEST(BoardBlock, EmptyDocumentWritesThirtySixBytesAndReadsBackOneTable) {
    auto w = pcb_work::init_detached();
    const std::string expected =
        bytes{}.tag("DOVA").tag("V1.2").i32(1).tag("dtbl").i32(0).i32(0).i32(-1).i32(0).i32(0).s;
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_EQ(write_block(*w), expected);

    // A read never lowers the group counter: other documents' groups keep
    // their numbers apart from new ones.
    trace_group_counter.store(50);
    auto r = pcb_work::init_detached();
    ASSERT_TRUE(read_block(*r, expected));
    EXPECT_EQ(r->layer_dcode_tables.size(), 1u);
    EXPECT_TRUE(r->layers.empty());
    EXPECT_EQ(trace_group_counter.load(), 50);
    // The file's shared table binds the packages.
    EXPECT_EQ(r->packages.dcode_table, r->layer_dcode_tables[0].get());
}

TEST(BoardBlock, RoundTripIsByteForByte) {
    const newest_form form;
    auto w = full_document();
    const std::string first = write_block(*w);

    auto r = pcb_work::init_detached();
    // A package of the reading document: its pads find their aperture in the
    // file's shared table once the block binds it.
    r->packages.add_package("P").pin_sublayer(1, "1").add_flash(round_aperture, 1, 0, 0, 0);
    ASSERT_TRUE(read_block(*r, first));
    EXPECT_EQ(write_block(*r), first);

    // The shared table went last (it is not among the document's tables).
    ASSERT_EQ(r->layer_dcode_tables.size(), 2u);
    gbr_dcode_table* file_shared = r->layer_dcode_tables[1].get();
    EXPECT_EQ(r->packages.dcode_table, file_shared);
    const gbr_item& pad = *r->packages.packages[0]->pins[0]->pads->items[0];
    EXPECT_EQ(pad.dcode, file_shared->apertures().find(round_aperture));

    ASSERT_EQ(r->layers.size(), 2u);
    const gbr_layer& top = *r->layers[0];
    EXPECT_EQ(top.dcode_table, file_shared);
    EXPECT_EQ(r->layers[1]->dcode_table, r->layer_dcode_tables[0].get());
    EXPECT_EQ(top.name, "top copper");
    EXPECT_EQ(top.extra_param, 9);
    EXPECT_EQ(top.saved_ints, (std::vector<int32_t>{-4, 8}));
    ASSERT_EQ(top.sublayers.size(), 2u);
    const auto& items = top.sublayers[0]->items;
    ASSERT_EQ(items.size(), 3u);
    const auto& flash = static_cast<const gbr_item_flash&>(*items[0]);
    EXPECT_EQ(flash.tag, 77);
    EXPECT_EQ(flash.label(), "R1-1");
    EXPECT_EQ(flash.group_value2, 4);
    ASSERT_NE(flash.dcode, nullptr);
    ASSERT_NE(flash.dcode->contour_parts(), nullptr);
    const gbr_dcode* written = w->shared_dcode_table.apertures().find(contour_aperture);
    EXPECT_EQ(*flash.dcode->contour_parts(), *written->contour_parts());
    EXPECT_EQ(flash.dcode->saved_flag, 7);
    const auto& trace = static_cast<const gbr_item_trace&>(*items[1]);
    EXPECT_EQ(trace.group, 17);
    EXPECT_EQ(trace.name(), "net GND");
    EXPECT_EQ(trace.dcode, file_shared->apertures().find(round_aperture));
    // Read past: the next group made is not the one read.
    EXPECT_GE(trace_group_counter.load(), 17);
    EXPECT_GT(new_trace_group(), 17);
    EXPECT_EQ(current_item_tag.load(), 0);
    const auto& text = static_cast<const gbr_item_text&>(*top.sublayers[1]->items[0]);
    EXPECT_EQ(text.style, 1);
    EXPECT_EQ(text.text, "U1");
}

// After a read the packages sit on the file's copy of the shared table; a
// second save must keep them there, and must still write the document's own
// shared table once a layer is on it.
TEST(BoardBlock, ReadDocumentSavesItsPackageTableAndNewSharedLayers) {
    const newest_form form;
    auto r = pcb_work::init_detached();
    ASSERT_TRUE(read_block(*r, write_block(*full_document())));
    r->shared_dcode_table.start(30, "Round");
    r->shared_dcode_table.add_circle(1, 0, 0, 0.3);
    r->shared_dcode_table.commit();
    auto plugin_layer = std::make_shared<gbr_layer>("odb", &r->shared_dcode_table);
    plugin_layer->first_sublayer().add_flash(30, polarity_dark, 0, 0, 0);
    r->layers.push_back(plugin_layer);

    auto again = pcb_work::init_detached();
    again->packages.add_package("P").pin_sublayer(1, "1").add_flash(round_aperture, 1, 0, 0, 0);
    ASSERT_TRUE(read_block(*again, write_block(*r)));
    ASSERT_EQ(again->layer_dcode_tables.size(), 3u);
    EXPECT_EQ(again->packages.dcode_table, again->layer_dcode_tables[1].get());
    EXPECT_NE(again->packages.packages[0]->pins[0]->pads->items[0]->dcode, nullptr);
    const gbr_item& flash = *again->layers.at(2)->sublayers.at(0)->items.at(0);
    EXPECT_EQ(flash.dcode, again->layer_dcode_tables[2]->apertures().find(30));
}

TEST(BoardBlock, PlacementExportModeCarriesTheFlashValue) {
    const newest_form form;
    auto w = full_document();
    static_cast<gbr_item_flash&>(*w->layers[0]->sublayers[0]->items[0]).xy_value = 1234;
    const std::string main_mode = write_block(*w);
    std::string export_mode;
    {
        const scoped_setting<int32_t> mode(app_mode, app_mode_placement_export);
        export_mode = write_block(*w);
        auto r = pcb_work::init_detached();
        ASSERT_TRUE(read_block(*r, export_mode));
        EXPECT_EQ(static_cast<const gbr_item_flash&>(*r->layers[0]->sublayers[0]->items[0]).xy_value, 1234);
        EXPECT_EQ(write_block(*r), export_mode);
    }
    EXPECT_EQ(export_mode.size(), main_mode.size() + 2 * 4);  // two flashes
}

// A block around one layer record: one empty table, the layer on table
// index `index`, with or without the shared-table marker.
std::string block_with_layer(const std::string& layer, const char* version = "V1.2", int32_t index = 0,
                             bool marker = true) {
    bytes b;
    b.tag("DOVA").tag(version).i32(1).tag("dtbl").i32(0).i32(1).i32(index);
    if (marker) b.i32(-1).i32(0);
    b.i32(1);
    return b.s + layer;
}

// A layer record head up to the sub-layer count (no extra parameter).
bytes layer_head(int32_t sublayers) {
    bytes b;
    b.tag("LAYM").text("old").i32(0xFF).i32(0xFF00).u8(1).i32(21).text("").i32(1).i32(0).i32(0).i32(255);
    b.i32(sublayers);
    return b;
}

TEST(BoardBlock, OlderFormsRead) {
    const scoped_setting<bool> labels(read_trace_labels, false);
    const scoped_setting<bool> style(read_text_style, false);
    const scoped_setting<bool> extra(read_layer_extra, false);
    // A sub-layer with a trace (no label; a group only from V1.2 on), an item
    // of an unknown kind (its head alone) and a text without style.
    const auto sublayer = [](bool group) {
        bytes b;
        b.tag("LAYS").text("s").i32(3);
        b.i32(0).i32(5).u8(1).tag("line");
        if (group) b.i32(9);
        b.i32(SHAPE_POINT).f64(1).f64(2);
        b.i32(0).i32(0).u8(1).tag("xxxx");
        b.i32(0).i32(0).u8(0).tag("text").f64(0.1).f64(0.1).f64(0).f64(0).f64(1).f64(1).i32(0).f64(0).text("T");
        return b.s;
    };

    const std::string grouped = layer_head(1).s + sublayer(true);
    const std::string no_words = bytes{}.i32(0).s;
    struct row {
        const char* name;
        std::string block;
        int32_t variant;
        int32_t group;
        std::vector<uint64_t> words;
        std::vector<int32_t> ints;
        bool on_shared_table;
        bool marker;
    } rows[] = {
        {"V1.0 has no groups, variant 3 no saved words",
         block_with_layer(layer_head(1).s + sublayer(false), "V1.0"), 3, 0, {}, {}, false, true},
        {"V1.2 with a positive saved count",
         block_with_layer(grouped + bytes{}.i32(2).put<uint64_t>(5).put<uint64_t>(6).s), 4, 9, {5, 6}, {1, 1},
         false, true},
        {"no shared-table marker", block_with_layer(grouped + no_words, "V1.2", 0, false), 4, 9, {}, {}, false,
         false},
        {"table index -1", block_with_layer(grouped + no_words, "V1.2", -1), 4, 9, {}, {}, true, true},
        {"table index too large", block_with_layer(grouped + no_words, "V1.2", 1), 4, 9, {}, {}, true, true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        auto w = pcb_work::init_detached();
        gbr_dcode_table* before = w->packages.dcode_table;
        ASSERT_TRUE(read_block(*w, c.block, c.variant));
        ASSERT_EQ(w->layers.size(), 1u);
        const gbr_layer& l = *w->layers[0];
        EXPECT_EQ(l.dcode_table == &w->shared_dcode_table, c.on_shared_table);
        EXPECT_EQ(l.kind, 21u);
        EXPECT_EQ(l.saved_words, c.words);
        EXPECT_EQ(l.saved_ints, c.ints);
        const auto& items = l.sublayers.at(0)->items;
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(static_cast<const gbr_item_trace&>(*items[0]).group, c.group);
        EXPECT_EQ(items[0]->tag, 5);
        const auto& text = static_cast<const gbr_item_text&>(*items[1]);
        EXPECT_EQ(text.style, 1);
        EXPECT_EQ(text.polarity, polarity_dark);
        EXPECT_EQ(text.text, "T");
        // Only a block with the marker binds the packages to its table.
        EXPECT_EQ(w->packages.dcode_table != before, c.marker);
    }
}

TEST(BoardBlock, ContourKindOneWithoutRecord) {
    bytes b;
    b.tag("DOVA").tag("V1.2").i32(1).tag("dtbl").i32(1);
    b.tag("ddad").i32(15).u8(2).text("aoipad").i32(1).u8(1).i32(SHAPE_CIRCLE).f64(0).f64(0).f64(0.1);
    b.i32(1).i32(0);                                                                        // kind 1, none present
    b.i32(0).i32(-1).i32(0).i32(0);
    auto w = pcb_work::init_detached();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_block(*w, b.s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mcg_type 1\r\n");
    const gbr_dcode* d = w->layer_dcode_tables.at(0)->apertures().find(15);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->contour_kind, 1);
    EXPECT_EQ(d->contour_parts(), nullptr);
    EXPECT_EQ(d->name(), "aoipad");
    EXPECT_EQ(d->primitives().size(), 1u);
    EXPECT_EQ(write_block(*w), b.s);
}

TEST(BoardBlock, WrongTagPrintsAndFails) {
    auto w = pcb_work::init_detached();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(read_block(*w, bytes{}.tag("DOVA").tag("V1.2").i32(1).tag("dtbX").i32(0).s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " error:  read  :: dtbl  dtbX\r\n");
    EXPECT_TRUE(w->layer_dcode_tables.empty());
    EXPECT_FALSE(read_block(*w, "DOV"));
}

// Every prefix of a sound block and damaged counts fail with the document as
// it was (and at once for huge counts: the count is checked against what
// remains before anything is allocated).
TEST(BoardBlock, DamagedBlocksFailAndLeaveTheDocument) {
    const newest_form form;
    const std::string sound = write_block(*full_document());
    auto w = pcb_work::init_detached();
    w->packages.add_package("P");
    const document_state before(*w);
    testing::internal::CaptureStdout();
    for (size_t n = 0; n < sound.size(); ++n) {
        ASSERT_FALSE(read_block(*w, sound.substr(0, n))) << n;
        ASSERT_TRUE(document_state(*w) == before) << n;
    }

    constexpr int32_t huge = std::numeric_limits<int32_t>::max();
    const std::string layer_tail = layer_head(1).s + "LAYS" + bytes{}.text("s").s;
    // One trace item (label and group empty) up to its shape record.
    const std::string trace_head = bytes{}.i32(1).i32(0).i32(0).u8(1).tag("line").i32(0).i32(0).s;
    const std::string padding(64, '\0');
    struct row {
        const char* name;
        std::string block;
    } rows[] = {
        {"huge table count", bytes{}.tag("DOVA").tag("V1.2").i32(huge).s},
        {"negative table count", bytes{}.tag("DOVA").tag("V1.2").i32(-1).s},
        {"huge aperture count", bytes{}.tag("DOVA").tag("V1.2").i32(1).tag("dtbl").i32(huge).s},
        {"huge layer count", bytes{}.tag("DOVA").tag("V1.2").i32(0).i32(huge).s},
        {"more than 1024 layers",
         bytes{}.tag("DOVA").tag("V1.2").i32(0).i32(1025).s + std::string(1025 * 4 + 12, '\0')},
        {"second layer count above the first", bytes{}.tag("DOVA").tag("V1.2").i32(0).i32(0).i32(-1).i32(0).i32(1).s},
        {"huge item count", block_with_layer(layer_tail + bytes{}.i32(huge).s)},
        {"negative item count", block_with_layer(layer_tail + bytes{}.i32(-2).s)},
        {"huge text length", block_with_layer(bytes{}.tag("LAYM").i32(huge).s)},
        {"negative text length", block_with_layer(bytes{}.tag("LAYM").i32(-1).s)},
        {"huge point count",
         block_with_layer(layer_tail + trace_head + bytes{}.i32(SHAPE_POLYGON).i32(huge).s + padding)},
        {"unknown shape type", block_with_layer(layer_tail + trace_head + bytes{}.i32(99).s + padding)},
        {"huge saved count", block_with_layer(layer_head(0).i32(0).i32(-huge).s)},
        {"lowest saved count", block_with_layer(layer_head(0).i32(0).i32(std::numeric_limits<int32_t>::min()).s)},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const newest_form each;
        EXPECT_FALSE(read_block(*w, c.block));
        EXPECT_TRUE(document_state(*w) == before);
    }
    testing::internal::GetCapturedStdout();
}

// Bytes changed at random: a read either succeeds or fails with the
// document as it was; never a crash or overrun (the sanitizer build checks).
TEST(BoardBlock, FlippedBytesNeverCorruptTheDocument) {
    const newest_form form;
    const std::string sound = write_block(*full_document());
    std::mt19937 random(47);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3000; ++i) {
        std::string damaged = sound;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
        auto w = pcb_work::init_detached();
        const document_state before(*w);
        if (!read_block(*w, damaged)) {
            ASSERT_TRUE(document_state(*w) == before) << i;
        }
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
