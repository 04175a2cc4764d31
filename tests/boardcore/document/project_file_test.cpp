// Project files: exact bytes, round trips, the older forms, damaged input
// that must leave the document as it was, saves that fail, the descriptor
// set and the outline layer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "document/exports/project_exports.h"
#include "document/files/project_file.h"
#include "document/files/project_records.h"
#include "document/work/settings.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_item_text.h"
#include "model/gbr_item_trace.h"
#include "model/read_switches.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

// Little-endian bytes assembled by hand.
struct bytes_out {
    // The writer is built on the stream, so the stream has to be declared first. Each adder
    // returns the object itself, which lets a whole record be written as one chain on a temporary
    // that str() ends.
    std::ostringstream s{std::ios::binary};
    record_writer w{s};
    bytes_out& raw(std::string_view b) { w.bytes(b.data(), b.size()); return *this; }
    bytes_out& i32(int32_t v) { w.put(v); return *this; }
    bytes_out& u8(uint8_t v) { w.put(v); return *this; }
    bytes_out& f64(double v) { w.put(v); return *this; }
    bytes_out& text(std::string_view t) { w.text(t); return *this; }
    std::string str() const { return s.str(); }
};

// Two documents are compared through these bytes throughout the tests: equal images mean that
// everything a save stores is equal.
std::string image_of(pcb_work& w) {
    std::string out;
    EXPECT_TRUE(write_project_image(w, out));
    return out;
}

void write_file(const fs::path& p, std::string_view bytes) {
    ASSERT_TRUE(dova::platform::save_file_atomically(p, bytes));
}

// A file that can't be read gives a text no test expects, so the comparison fails with a readable
// message.
std::string file_bytes(const fs::path& p) { return dova::platform::read_file(p).value_or("<none>"); }

// The empty document's block: "DOVA", "V1.2", one table (the shared one,
// no apertures), no layer, marker, shared index 0, no layer.
std::string empty_block() {
    return bytes_out().raw("DOVA").raw("V1.2").i32(1).raw("dtbl").i32(0).i32(0).i32(-1).i32(0).i32(0).str();
}

// A board with something of every record: packages with drilled, flash and
// arc pads, parts with pin-to-net lists and one without package, a layer
// with a labelled flash, a grouped and labelled trace, a styled text, an
// arc polygon and an aperture with a contour record.
std::unique_ptr<pcb_work> make_board() {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    // The apertures come first because pads, traces and flashes name them by number, and a number
    // has a meaning only within its own table.
    gbr_dcode* round = w->shared_dcode_table.find_or_make_round(0.05);
    gbr_dcode* rect = w->shared_dcode_table.find_or_make_rect(0.06, 0.04);
    pcb_package& p = w->packages.add_package("SOIC8");
    p.extra_int = 7;
    p.extra_double = 2.5;
    p.body = {{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}};
    p.pin_sublayer(1, "A").add_flash_ex(round->number(), polarity_dark, 0.0, 0.0, 0.0, 0);
    p.pin_sublayer(2, "B").add_arc(rect->number(), polarity_dark, {0.1, 0.0}, 0.04, 0.0, 180.0);
    p.set_pin_hole(2, {0.1, 0.0}, 0.03);
    // The table keeps its packages by pointer, so the reference to the first one stays good after
    // this second one is added and can be given to the part below.
    pcb_package& q = w->packages.add_package("R0603");
    q.pin_sublayer(1, "1").add_flash_ex(rect->number(), polarity_dark, 0.0, 0.0, 90.0, 0);

    w->parts.emplace_back("U1", 1.0, 2.0, 90.0, &p, 1, 0, "t1", "t2", 3.5);
    w->parts.back().pin_nets = {1, 5, 2, 6};
    w->parts.back().extra_int2 = 4;
    w->parts.emplace_back("R1", 3.0, 1.0, 0.0, &q, 1);
    w->parts.emplace_back("X9", 0.5, 0.5, 45.0, nullptr, 0);

    // The document owns the table; the layer made below gets just its address, so the table has to
    // stay in this list as long as the layer is used.
    w->layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
    gbr_dcode_table& t = *w->layer_dcode_tables.back();
    gbr_dcode* pad = t.find_or_make_round(0.02);
    gbr_dcode* contour = t.find_or_make_rect(0.08, 0.03);
    contour->make_contour_parts();
    auto layer = std::make_shared<gbr_layer>("top.gbr", &t);
    layer->kind = 11;
    layer->label = "top";
    gbr_sublayer& s = layer->first_sublayer();
    s.add_flash_ex(pad->number(), polarity_dark, 0.5, 0.5, 30.0, 0);
    // The cast is unchecked and relies on the flash having been added immediately before. An item
    // added in between would make it wrong.
    auto* flash = static_cast<gbr_item_flash*>(s.last_item());
    flash->set_label("R1");
    flash->set_label2("second");
    flash->group_value = 3;
    s.add_line(pad->number(), polarity_dark, {0.0, 0.0}, {1.0, 0.0});
    auto* trace = static_cast<gbr_item_trace*>(s.last_item());
    trace->set_name("net5");
    trace->group = 7;
    s.add_flash_ex(contour->number(), polarity_dark, 2.0, 2.0, 0.0, 1);
    text_record tr;
    tr.height = 0.1;
    tr.char_width = 0.08;
    tr.gap = 0.02;
    tr.x = 1.0;
    tr.y = 1.5;
    tr.angle = 90.0;
    tr.style = 1;
    tr.text = "HELLO";
    s.add_text(tr);
    const std::array<arc_vertex, 4> v{{{0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 180, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 1, 0, 0, 0}}};
    s.add_arc_polygon(polarity_clear, v.data(), static_cast<int32_t>(v.size()));
    w->layers.push_back(layer);
    // A second layer on the shared table.
    w->layers.push_back(std::make_shared<gbr_layer>("drill", &w->shared_dcode_table));
    // The number comes from the shared table, which is why this layer had to be made on that table
    // and not on the first layer's.
    w->layers.back()->first_sublayer().add_flash(round->number(), polarity_dark, 1.0, 1.0, 0.0);
    return w;
}

class project_test : public ::testing::Test {
protected:
    // The mode is a global, so it is set before each test and no result depends on what ran
    // earlier in the process.
    void SetUp() override { app_mode = app_mode_main; }
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // Returns a temporary path; its c_str() lasts to the end of the full expression, which is
    // enough when it is passed straight into a call.
    fs::path at(const char* name) const { return folder.path() / name; }
};

TEST_F(project_test, empty_document_bytes_and_mode_one) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    const fs::path p = at("empty.dova");
    // Mode 1 reports success without creating the file; only mode 0 writes.
    EXPECT_EQ(w->save_project(p.c_str(), 1), 0);
    EXPECT_FALSE(fs::exists(p));
    ASSERT_EQ(w->save_project(p.c_str(), 0), 0);
    // The two zeros between tag and block are the package count and the part count.
    const std::string expected = bytes_out().raw("GBR5.6").i32(0).i32(0).str() + empty_block();
    EXPECT_EQ(file_bytes(p), expected);
    // Four bytes each for the two marks, the table count and "dtbl", then five ints: 16 + 20 = 36.
    EXPECT_EQ(empty_block().size(), 36u);

    std::unique_ptr<pcb_work> r = pcb_work::init_detached();
    EXPECT_FALSE(r->read_project(p.c_str(), 0));
    // The one table is the shared table stored in the block: on reading it lands in this list.
    EXPECT_EQ(r->layer_dcode_tables.size(), 1u);
    EXPECT_EQ(r->layer_count(), 0);
}

TEST_F(project_test, round_trip_is_byte_exact_and_keeps_every_field) {
    std::unique_ptr<pcb_work> w = make_board();
    const fs::path p = at("board.dova");
    ASSERT_EQ(w->save_project(p.c_str(), 0), 0);
    const std::string first = file_bytes(p);

    std::unique_ptr<pcb_work> r = pcb_work::init_detached();
    ASSERT_FALSE(r->read_project(p.c_str(), 0));
    // Saving the reloaded document again compares everything the file holds. The field checks
    // below are still needed, because a value that both writer and reader drop would leave the
    // bytes equal.
    EXPECT_EQ(image_of(*r), first);

    ASSERT_EQ(r->packages.packages.size(), 2u);
    const pcb_package& p0 = *r->packages.packages[0];
    EXPECT_EQ(p0.name, "SOIC8");
    EXPECT_EQ(p0.extra_int, 7);
    EXPECT_EQ(p0.extra_double, 2.5);
    // The board sets no mount kind itself, yet SOIC8, which has a drilled pin, comes back as
    // through-hole.
    EXPECT_EQ(p0.stored_mount_kind, mount_through_hole);
    ASSERT_EQ(p0.pins.size(), 2u);
    EXPECT_EQ(p0.pins[1]->name, "B");
    EXPECT_EQ(p0.pins[1]->hole, 0.03);
    // Pin pads find their apertures in the file's shared table.
    ASSERT_EQ(p0.pins[0]->pads->items.size(), 1u);
    // The file can hold only an aperture's number, so this pointer has to be looked up again while
    // reading.
    EXPECT_NE(p0.pins[0]->pads->items[0]->dcode, nullptr);

    ASSERT_EQ(r->parts.size(), 3u);
    // Pointers to packages are likewise rebuilt from stored numbers, which count from 1: the first
    // part's number 1 is index 0 here. The third part had no package and must stay without one.
    EXPECT_EQ(r->parts[0].package, r->packages.at(0));
    EXPECT_EQ(r->parts[0].pin_nets, (std::vector<int32_t>{1, 5, 2, 6}));
    EXPECT_EQ(r->parts[0].extra_int2, 4);
    EXPECT_EQ(r->parts[0].mirror, 1);
    EXPECT_EQ(r->parts[1].package, r->packages.at(1));
    EXPECT_EQ(r->parts[2].package, nullptr);

    ASSERT_EQ(r->layer_count(), 2);
    const gbr_sublayer& s = *r->layers[0]->sublayers[0];
    // Items keep the order in which the board added them: flash, trace, contour flash, text, arc
    // polygon. The indexes used below depend on it.
    ASSERT_EQ(s.items.size(), 5u);
    const auto* flash = dynamic_cast<const gbr_item_flash*>(s.items[0].get());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->label(), "R1");
    EXPECT_EQ(flash->label2(), "second");
    const auto* trace = dynamic_cast<const gbr_item_trace*>(s.items[1].get());
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->name(), "net5");
    EXPECT_EQ(trace->group, 7);
    // The counter is shared by the whole process and other tests may have raised it further, so
    // only a lower limit can be checked.
    EXPECT_GE(trace_group_counter.load(), 7) << "a group made now is not one read";
    const auto* text = dynamic_cast<const gbr_item_text*>(s.items[3].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->style, 1);
    EXPECT_EQ(s.items[4]->polarity, polarity_clear);
    EXPECT_NE(s.items[2]->dcode->contour_parts(), nullptr);
}

// The host's own sections follow the block; its reader gets them back.
std::string host_seen;
// Takes item size and item count as fwrite does: two items of four bytes are the eight letters,
// without the array's closing zero.
void host_writer(void* file, project_block_write_fn write) {
    const char data[] = "HOSTDATA";
    write(data, 4, 2, file);
}
void host_reader(void* file, project_block_read_fn read) {
    // The read function returns whole items, as fread does. Of the four asked for, the eight bytes
    // left give two, hence n * 4 = 8 characters.
    char buffer[16] = {};
    const size_t n = read(buffer, 4, 4, file);  // asks for more than there is
    host_seen.assign(buffer, n * 4);
}

TEST_F(project_test, host_sections_after_the_block) {
    std::unique_ptr<pcb_work> w = make_board();
    const fs::path p = at("host.dova");
    ASSERT_EQ(_saveLLHfile(w.get(), p.c_str(), 0, host_writer), 0);
    const std::string bytes = file_bytes(p);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), "HOSTDATA");
    std::unique_ptr<pcb_work> r = pcb_work::init_detached();
    host_seen.clear();
    EXPECT_EQ(_readLLHfile(r.get(), p.c_str(), 0, 0, host_reader), 0);
    EXPECT_EQ(host_seen, "HOSTDATA");
    // A damaged file: the host's reader is not called.
    write_file(p, bytes.substr(0, bytes.size() - 20));
    // The cut took the eight host bytes and the last twelve of the block, so the document's own
    // data is incomplete. The text set here shows whether the reader ran all the same.
    host_seen = "untouched";
    std::unique_ptr<pcb_work> d = pcb_work::init_detached();
    EXPECT_EQ(_readLLHfile(d.get(), p.c_str(), 0, 0, host_reader), 1);
    EXPECT_EQ(host_seen, "untouched");
    // The reader is held in a global, project_reader, so the test ends with calls that pass no
    // host functions.
    _saveLLHfile(nullptr, nullptr, 1, nullptr);
    _readLLHfile(nullptr, nullptr, 0, 0, nullptr);
}

TEST_F(project_test, null_handles_and_paths) {
    // Every null argument is answered with 1 and no crash, whether it is the document or the path,
    // and a missing file gives the same result.
    EXPECT_EQ(_saveLLHfile(nullptr, "x", 0, nullptr), 1);
    EXPECT_EQ(_readLLHfile(nullptr, "x", 0, 0, nullptr), 1);
    EXPECT_EQ(_add_file_to_lays(nullptr, "x"), 1);
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    EXPECT_EQ(_saveLLHfile(w.get(), nullptr, 0, nullptr), 1);
    EXPECT_EQ(_readLLHfile(w.get(), nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(_readLLHfile(w.get(), at("missing").c_str(), 0, 0, nullptr), 1);
}

// One package ("P", int 5, double 1.5, [mount], 0 body points, 1 pin with
// an empty pad record) and one part naming it ([fifth int]).
std::string packages_and_parts(bool newest, int32_t package_number = 1) {
    // Must follow the order in which the reader takes the fields, since nothing in the data names
    // them. It goes between the tag and the block.
    bytes_out b;
    b.i32(1).text("P").i32(5).f64(1.5);
    // An older reader does not know this int and would take it for the number of body points,
    // which follows. The tag and this switch therefore have to agree.
    if (newest) b.i32(mount_surface);
    b.i32(0).i32(1);
    b.i32(1).i32(0).f64(0).f64(0).f64(0).text("1").raw("LAYS").text("pads").i32(0);
    b.i32(1).text("U1").f64(1).f64(2).f64(0).i32(0).i32(0).i32(0).i32(0);
    if (newest) b.i32(9);
    // The package number counts from 1, so the default names the one package written above.
    b.i32(package_number).text("a").text("b").f64(0).i32(0);
    return b.str();
}

TEST_F(project_test, gbr55_has_no_mount_kind_or_fifth_int_even_after_a_56_read) {
    // The second round reads a 5.6 project first. Switches that the newer form turns on must not
    // stay on for the 5.5 read, which would then take an int too many and lose its place in the
    // data.
    for (const bool after_56 : {false, true}) {
        SCOPED_TRACE(after_56);
        if (after_56) {
            std::unique_ptr<pcb_work> first = pcb_work::init_detached();
            ASSERT_FALSE(read_project_image(*first, "GBR5.6" + packages_and_parts(true) + empty_block(), "56"));
            EXPECT_EQ(first->packages.packages[0]->stored_mount_kind, mount_surface);
            EXPECT_EQ(first->parts[0].extra_int2, 9);
        }
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        ASSERT_FALSE(read_project_image(*w, "GBR5.5" + packages_and_parts(false) + empty_block(), "55"));
        // Fields the older form lacks keep their defaults: an unset mount kind and -1.
        EXPECT_EQ(w->packages.packages[0]->stored_mount_kind, mount_unset);
        EXPECT_EQ(w->parts[0].extra_int2, -1);
        EXPECT_EQ(w->parts[0].package, w->packages.at(0));
    }
}

TEST_F(project_test, part_package_numbers_outside_the_table_give_no_package) {
    // With one package in the table only 1 is valid. Tried are zero, a negative number, the first
    // one past the end and a very large one; the read still succeeds each time.
    for (const int32_t number : {0, -1, 2, 1 << 30}) {
        SCOPED_TRACE(number);
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        ASSERT_FALSE(read_project_image(*w, "GBR5.6" + packages_and_parts(true, number) + empty_block(), "n"));
        EXPECT_EQ(w->parts[0].package, nullptr);
    }
}

// A block with one empty layer record of the variant, as the older tags
// carry it (no extra parameter: those tags do not switch it on).
std::string block_with_one_layer(int32_t variant) {
    bytes_out b;
    // The layer count stands twice, before and after the -1 marker, and both have to be 1 here.
    b.raw("DOVA").raw("V1.2").i32(1).raw("dtbl").i32(0).i32(1).i32(0).i32(-1).i32(0).i32(1);
    b.raw("LAYM").text("old").i32(0xFF).i32(0xFF).u8(1).i32(11).text("").i32(0).i32(0).i32(0).i32(255);
    b.i32(0);  // sub-layers
    // The older variant ends after the sub-layers; variant 4 has one more int.
    if (variant == 4) b.i32(0);
    return b.str();
}

TEST_F(project_test, tag_table_selects_packages_variant_and_switches) {
    struct row {
        const char* tag;
        bool packages;
        int32_t variant;
        bool labels, style, extra, p56;
    };
    // The rows include tags outside the regular forms: GBR5x6 counts as GBR5.6 whatever stands
    // between the digits, and GBR9.. falls back to variant 3 with everything else off. GBR5.4 has
    // labels but no packages.
    const row rows[] = {
        {"GBR3..", false, 3, false, false, false, false}, {"GBR4..", false, 4, false, false, false, false},
        {"GBR5.2", true, 4, true, false, false, false},   {"GBR5.3", true, 4, true, false, true, false},
        {"GBR5.5", true, 4, true, true, true, false},     {"GBR5.6", true, 4, true, true, true, true},
        {"GBR5.4", false, 4, true, false, false, false},  {"GBR5x6", true, 4, true, true, true, true},
        {"GBR9..", false, 3, false, false, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.tag);
        const project_form f = project_form_of(r.tag);
        EXPECT_TRUE(f.known);
        EXPECT_EQ(f.packages, r.packages);
        EXPECT_EQ(f.layer_variant, r.variant);
        EXPECT_EQ(f.trace_labels, r.labels);
        EXPECT_EQ(f.text_style, r.style);
        EXPECT_EQ(f.layer_extra, r.extra);
        EXPECT_EQ(f.project_56, r.p56);
    }
    // Letter case matters, so a tag in small letters is not a project.
    EXPECT_FALSE(project_form_of("gbr5.6").known);

    // The tag is followed by the block alone, with that layer variant.
    for (const int32_t variant : {3, 4}) {
        SCOPED_TRACE(variant);
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        // These tags end in a digit where the rows above have a dot, and still select the same
        // variants.
        const std::string tag = variant == 3 ? "GBR3.0" : "GBR4.0";
        ASSERT_FALSE(read_project_image(*w, tag + block_with_one_layer(variant), "old"));
        ASSERT_EQ(w->layer_count(), 1);
        EXPECT_EQ(w->layers[0]->name, "old");
    }
    // Variant 4 needs the saved count that variant 3 layers lack.
    std::unique_ptr<pcb_work> x = pcb_work::init_detached();
    // The reader wants four more bytes for that count, finds the end of the data and reports a
    // failure.
    EXPECT_TRUE(read_project_image(*x, "GBR4.0" + block_with_one_layer(3), "old"));
}

TEST_F(project_test, other_files_read_nothing_short_ones_fail) {
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    host_seen = "none";
    // Set directly, because reading from an image takes no host function as an argument.
    project_reader = host_reader;
    EXPECT_FALSE(read_project_image(*w, "PK\x03\x04 not a project", "zip"));
    // The tag takes six bytes: two letters, two control bytes, the space and the "n". The twelve
    // that remain are exactly three items.
    EXPECT_EQ(host_seen, "ot a project");  // whole 4-byte items after the tag
    // Even an empty project leaves one table here, so zero shows that no block was read.
    EXPECT_EQ(w->layer_dcode_tables.size(), 0u);
    host_seen = "none";
    // Two bytes are not enough for a tag. That is a failure, unlike a complete but foreign tag,
    // and the host's reader is not called.
    EXPECT_TRUE(read_project_image(*w, "GB", "short"));
    EXPECT_EQ(host_seen, "none");
    // The checks above are all EXPECTs, so this line is reached even when one fails and the global
    // does not stay set for other tests.
    project_reader = nullptr;
}

// A document with content of its own: a failed read must leave it exactly
// so (the same saved bytes).
void expect_unchanged_after(const std::string& input, const char* what) {
    std::unique_ptr<pcb_work> w = make_board();
    const std::string before = image_of(*w);
    // Damage may still give a readable project, for instance when a coordinate changes. Then the
    // new content rightly replaces the old, and there is nothing to compare.
    const bool failed = read_project_image(*w, input, what);
    if (failed) {
        EXPECT_EQ(image_of(*w), before) << what;
    }
}

TEST_F(project_test, every_truncation_fails_and_changes_nothing) {
    std::unique_ptr<pcb_work> b = make_board();
    const std::string whole = image_of(*b);
    std::unique_ptr<pcb_work> w = make_board();
    // One document takes all the failed reads in turn, so even a small change left by any of them
    // shows in the comparison at the end.
    const std::string before = image_of(*w);
    // Runs from no bytes at all to one byte short of the whole; the full length is left out
    // because it reads successfully.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(read_project_image(*w, whole.substr(0, n), "cut"));
        ASSERT_EQ(w->layer_count(), 2);
        ASSERT_EQ(w->parts.size(), 3u);
    }
    EXPECT_EQ(image_of(*w), before);
}

TEST_F(project_test, bit_flips_and_huge_counts_never_harm_the_document) {
    std::unique_ptr<pcb_work> b = make_board();
    const std::string whole = image_of(*b);
    // A fixed seed gives the same flips in every run, so a failure can be repeated from its trace.
    std::mt19937 random(47);
    for (int i = 0; i < 400; ++i) {
        std::string damaged = whole;
        const size_t at = random() % damaged.size();
        // The mask has a single bit set, so exactly one bit of the byte changes and the damaged
        // text always differs from the whole.
        damaged[at] = static_cast<char>(damaged[at] ^ (1u << (random() % 8)));
        SCOPED_TRACE(at);
        expect_unchanged_after(damaged, "flip");
    }
    // Every int32 of the file in turn set to 2^31 - 1 and to -1: counts and
    // lengths among them fail at once, without a large allocation.
    for (size_t at = project_tag_bytes; at + 4 <= whole.size(); at += 4) {
        for (const int32_t v : {INT32_MAX, -1}) {
            std::string damaged = whole;
            // Copied bytewise because the offset is rarely a multiple of four, where writing
            // through an int pointer would not be allowed.
            std::memcpy(damaged.data() + at, &v, 4);
            SCOPED_TRACE(at);
            expect_unchanged_after(damaged, "count");
        }
    }
}

TEST_F(project_test, failed_save_keeps_the_old_file) {
    std::unique_ptr<pcb_work> w = make_board();
    const fs::path p = at("kept.dova");
    write_file(p, "old project");
    // Writes beyond 100 bytes fail, as on a full disk.
    int32_t rc = 0;
    // The board needs more than 100 bytes, so the save breaks off partway. The lambda does nothing
    // but save; the checks and their printing stay outside the limited stretch.
    dova::test::with_file_size_limit(100, [&] { rc = w->save_project(p.c_str(), 0); });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(file_bytes(p), "old project");

    // Root is not bound by permission bits, so the save would succeed. The skip ends only this
    // second half; the checks above have already run.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    // Not an ASSERT, as that would leave the test before the folder is made writable again.
    EXPECT_EQ(w->save_project(p.c_str(), 0), 1);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(file_bytes(p), "old project");
    // One entry means that the failed saves left no partial or temporary file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Run by save_on_mounts.sh with a full and a read-only tmpfs; skipped
// without them.
TEST_F(project_test, save_onto_mounts) {
    const char* full = std::getenv("DOVA_FULL_DIR");
    const char* read_only = std::getenv("DOVA_READONLY_DIR");
    if (!full || !read_only) GTEST_SKIP() << "needs the mounts of save_on_mounts.sh";
    std::unique_ptr<pcb_work> w = make_board();

    // This file has to be there already with the expected text, since nothing can be written to a
    // read-only mount from here.
    const fs::path ro = fs::path(read_only) / "old.dova";
    EXPECT_EQ(w->save_project(ro.c_str(), 0), 1);
    EXPECT_EQ(file_bytes(ro), "old project");

    const fs::path kept = fs::path(full) / "old.dova";
    write_file(kept, "old project");
    {
        // Fill the file system to the last byte.
        std::FILE* f = std::fopen((fs::path(full) / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string chunk(512, 'x');
        // fwrite may only fill the stream's buffer, so a full disk can first show in fflush. Both
        // are tested after each chunk, and the loop ends at whichever fails first.
        while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    EXPECT_EQ(w->save_project(kept.c_str(), 0), 1);
    EXPECT_EQ(file_bytes(kept), "old project");
    // The old project and the filler, and nothing left over from the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(full), fs::directory_iterator()), 2);
}

TEST_F(project_test, another_project_goes_onto_the_outline_layer) {
    std::unique_ptr<pcb_work> source = make_board();
    const fs::path p = at("other.dova");
    ASSERT_EQ(source->save_project(p.c_str(), 0), 0);
    // Five items on the first layer and one on the second, six in all.
    const int32_t items = source->layers[0]->item_count() + source->layers[1]->item_count();

    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    const auto top = static_cast<size_t>(w->add_layer("top", 11));
    const int32_t outline_at = w->add_layer("outline", 72);
    gbr_layer& outline = *w->layers[static_cast<size_t>(outline_at)];
    outline.first_sublayer().add_polygon(polarity_dark, std::array<geo_point, 3>{{{0, 0}, {1, 0}, {0, 1}}}.data(), 3);
    w->layers[top]->first_sublayer().add_polygon(polarity_dark, std::array<geo_point, 3>{{{0, 0}, {2, 0}, {0, 2}}}.data(), 3);
    const int32_t layers = w->layer_count();
    // Items have no comparison of their own, so the layer's record is kept as bytes and compared
    // after the call.
    const std::string top_before = [&] {
        std::ostringstream s(std::ios::binary);
        record_writer out(s);
        w->layers[top]->write_record(out);
        return s.str();
    }();

    // The result is 1 here, for a missing file and for a null document alike, so it says nothing
    // about success. The layers themselves have to be checked.
    EXPECT_EQ(_add_file_to_lays(w.get(), p.c_str()), 1);
    EXPECT_EQ(w->layer_count(), layers);
    // The outline held one polygon before. Six items and not seven show that its content was
    // replaced, not added to.
    EXPECT_EQ(outline.item_count(), items);
    std::ostringstream s(std::ios::binary);
    record_writer out(s);
    w->layers[top]->write_record(out);
    EXPECT_EQ(s.str(), top_before);

    // A missing or damaged file leaves the outline layer alone.
    EXPECT_EQ(_add_file_to_lays(w.get(), at("missing.dova").c_str()), 1);
    EXPECT_EQ(outline.item_count(), items);

    // Without an outline layer one is made.
    std::unique_ptr<pcb_work> n = pcb_work::init_detached();
    EXPECT_EQ(_add_file_to_lays(n.get(), p.c_str()), 1);
    std::vector<int32_t> found;
    n->find_layers_of_kind(72, found);
    // Has to stop the test when nothing was found, because the next lines use the first entry.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(n->layers[static_cast<size_t>(found[0])]->name, "OutLine");
    EXPECT_EQ(n->layers[static_cast<size_t>(found[0])]->item_count(), items);
}

// --- The descriptor set.

std::string table_file(double diameter) {
    gbr_dcode_table t;
    t.find_or_make_round(diameter);
    std::ostringstream s(std::ios::binary);
    record_writer w(s);
    t.apertures().write_records(w);
    return s.str();
}

// An empty layer record of variant 4 without the extra parameter.
std::string layer_file(const char* name) {
    // The same layer record as in the block above, alone in its file. The last two zeros are the
    // number of sub-layers and the count that variant 4 adds.
    return bytes_out()
        .raw("LAYM").text(name).i32(0xFF).i32(0xFF).u8(1).i32(11).text("").i32(0).i32(0).i32(0).i32(255)
        .i32(0).i32(0).str();
}

class descriptor_test : public project_test {
protected:
    void SetUp() override {
        // Only the most derived SetUp is run by the framework, so the base's has to be called here
        // or the mode would not be set.
        project_test::SetUp();
        write_file(at("shared.tbl"), table_file(0.01));
        write_file(at("t1.tbl"), table_file(0.02));
        write_file(at("a.lay"), layer_file("A"));
        write_file(at("b.lay"), layer_file("B"));
        write_file(at("c.lay"), layer_file("C"));
    }
    // The first table listed is the shared one; those after it are numbered from 1. Each layer
    // entry takes four lines: a blank one, the file name, an unused one and eight numbers, of
    // which the last selects the table.
    std::string descriptor(const char* table_numbers[3], const char* eol = "\n") const {
        std::string d = std::string("project V1.0.0.0.1") + eol + "x" + eol + "TBL" + eol + "shared.tbl" + eol +
                        "t1.tbl" + eol + "TBLEND" + eol + "LAY" + eol;
        const char* files[3] = {"a.lay", "b.lay", "c.lay"};
        for (int i = 0; i < 3; ++i)
            d += std::string(eol) + files[i] + eol + "unused" + eol + "1 2 3 4 5 6 7 " + table_numbers[i] + eol;
        return d + "LAYEND" + eol;
    }
    // The descriptor goes into the same folder as the tables and layers because it names them
    // without a path. Mode 1 reads such a set, mode 0 a single project file.
    bool read(const std::string& text, pcb_work& w) {
        write_file(at("job.txt"), text);
        return w.read_project(at("job.txt").c_str(), 1);
    }
};

TEST_F(descriptor_test, layers_go_on_their_tables_with_lf_or_crlf) {
    const char* numbers[3] = {"1", "0", "2"};
    // If the carriage return stayed on a line, the reader would look for "a.lay" with an extra
    // character at the end and find no file.
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        std::unique_ptr<pcb_work> w = pcb_work::init_detached();
        ASSERT_FALSE(read(descriptor(numbers, eol), *w));
        ASSERT_EQ(w->layer_count(), 3);
        // Here the shared table goes into the document's own, whereas a project file's shared
        // table is added to the list. The list thus holds just t1.tbl, and number 1 is its index
        // 0.
        EXPECT_EQ(w->shared_dcode_table.apertures().size(), 1);
        ASSERT_EQ(w->layer_dcode_tables.size(), 1u);
        EXPECT_EQ(w->layers[0]->dcode_table, w->layer_dcode_tables[0].get());
        EXPECT_EQ(w->layers[1]->dcode_table, &w->shared_dcode_table);  // number 0
        EXPECT_EQ(w->layers[2]->dcode_table, &w->shared_dcode_table);  // beyond the one further table
        EXPECT_EQ(w->layers[2]->name, "C");
    }
}

TEST_F(descriptor_test, companion_files) {
    const char* numbers[3] = {"1", "1", "1"};
    // Test points: two 32-byte records, one 140-byte record.
    std::string points = bytes_out().i32(2).str() + std::string(64, '\x07') + bytes_out().i32(1).str();
    // The record is written as it lies in memory, so the struct's size is the size in the file.
    test_point_record rec;
    rec.number = 12;
    points.append(reinterpret_cast<const char*>(&rec), sizeof rec);
    write_file(at("testps.pst"), points);
    // Keeps the packages only. The eight bytes before "U1" are the part count and the length of
    // the name, so the cut falls right behind the last package.
    write_file(at("PKGS.PKG"), packages_and_parts(false).substr(0, packages_and_parts(false).find("U1") - 8));
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    ASSERT_FALSE(read(descriptor(numbers), *w));
    ASSERT_EQ(w->test_points.size(), 2u);
    // The last byte of the second record, at offset 4 + 32 + 31 = 67 of the file, shows that both
    // were read in full.
    EXPECT_EQ(w->test_points[1].bytes[31], 7);
    ASSERT_EQ(w->test_point_records.size(), 1u);
    EXPECT_EQ(w->test_point_records[0].number, 12);
    ASSERT_EQ(w->packages.packages.size(), 1u);
    EXPECT_EQ(w->packages.packages[0]->stored_mount_kind, mount_unset);
}

TEST_F(descriptor_test, damaged_sets_change_nothing) {
    const char* numbers[3] = {"1", "0", "2"};
    const std::string good = descriptor(numbers);
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string d = good;
        // Changes the first match only. The text has to occur in the descriptor: otherwise find
        // gives npos and replace throws.
        d.replace(d.find(from), from.size(), to);
        return d;
    };
    struct row {
        const char* name;
        std::string text;
        bool no_descriptor;  // returns true without a trace: not a descriptor
    };
    // In "entry cut short" the 12 covers "c.lay", its line end and "unused", so the last entry
    // loses its line of numbers. The text "7 2" occurs only in the third entry.
    const row rows[] = {
        {"no version line", replaced("V1.0.0.0.1", "V1.0.0.0.2"), true},
        {"missing layer file", replaced("b.lay", "gone.lay"), false},
        {"missing table file", replaced("t1.tbl", "gone.tbl"), false},
        {"name leaving the folder", replaced("b.lay", "../b.lay"), false},
        {"absolute name", replaced("b.lay", "/etc/passwd"), false},
        {"no TBLEND", good.substr(0, good.find("TBLEND")), false},
        {"no LAYEND", good.substr(0, good.find("LAYEND")), false},
        {"entry cut short", good.substr(0, good.find("c.lay") + 12), false},
        {"not a number", replaced("7 2", "7 x"), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A document with content is used so that anything cleared or overwritten too early would
        // show.
        std::unique_ptr<pcb_work> w = make_board();
        const std::string before = image_of(*w);
        const int32_t shared = w->shared_dcode_table.apertures().size();
        EXPECT_TRUE(read(r.text, *w));
        EXPECT_EQ(image_of(*w), before);
        // The board's shared table has two apertures and the set's has one, so a table taken over
        // before the failure would change this number.
        EXPECT_EQ(w->shared_dcode_table.apertures().size(), shared);
    }
    // A layer file that is not a layer record.
    write_file(at("b.lay"), "LAYM");
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    EXPECT_TRUE(read(good, *w));
    // The failure comes at the second layer, after the tables and the first layer file were good.
    // Nothing of them may appear: the document changes only once the whole set has been read.
    EXPECT_EQ(w->layer_count(), 0);
    EXPECT_EQ(w->shared_dcode_table.apertures().size(), 0);
}

}  // namespace
