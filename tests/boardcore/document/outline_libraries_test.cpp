// The glyph, named-object and part-template libraries: padded names, the
// glyph writer's order and cap, both part-template layouts, round trips,
// damaged files and the glyph file's safe replacement.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "document/files/outline_libraries.h"
#include "document/work/pcb_work.h"
#include "hand_bytes.h"
#include "test_support.h"

using namespace dova::boardcore;
namespace fs = std::filesystem;

namespace {

using bytes = dova::test::hand_bytes;

// Checks the padded name record, the three library formats and the glyph file on disk by building
// small libraries in memory, writing them to binary string streams and reading them back. The
// helpers supply the samples and hide the streams, so a test hands over a writer or reader
// function and compares plain strings. Shapes are circles one unit apart, so an outline's circle
// count tells entries apart. Some expected bytes are built by hand, so a change made alike in a
// writer and its reader still shows. Damage is made by cutting a good image short or overwriting
// bytes at a known offset.
Tbase_shapeEx circles(int32_t n, double d = 0.1) {
    Tbase_shapeEx out;
    out.set_current_tag(1);
    for (int32_t i = 0; i < n; ++i) out.add_circle({i * 1.0, 0.0}, d);
    return out;
}

// The use count and the number of shapes are the two keys the glyph writer sorts by, so the order
// tests set just these; value and number keep their defaults.
glyph_entry glyph(const std::string& name, int32_t uses, int32_t shapes) {
    glyph_entry e;
    e.name = name;
    e.use_count = uses;
    e.outline = circles(shapes);
    return e;
}

// Casting a function to one of these types, as in writer<glyph_library>(write_glyph_library),
// fixes Library for template deduction and would pick the right one among overloads of the same
// name.
template <class Library> using writer = bool (*)(std::ostream&, const Library&);
template <class Library> using reader = bool (*)(std::istream&, Library&);

// A failed write is reported without ending the test, and the bytes written so far are still
// returned.
template <class Library> std::string image(writer<Library> write, const Library& lib) {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(write(out, lib));
    return out.str();
}

// The result is returned unchecked because the damage tests expect false here.
template <class Library> bool load(reader<Library> read, const std::string& data, Library& lib) {
    std::istringstream in(data, std::ios::binary);
    return read(in, lib);
}

// Gives the whole record, the int32 count included: "abc" comes back as 8 bytes, 4 of count and 4
// of text.
std::string padded(std::string_view name) {
    std::ostringstream s(std::ios::binary);
    record_writer out(s);
    write_padded_name(out, name);
    return s.str();
}

// Listed out of the writer's order on purpose: 9 uses go first, then the tie at 3 uses is broken
// by 3 shapes over 2, so the file holds entries 1, 2, 0. The last entry also covers an empty name
// and a fractional and a negative field.
glyph_library sample_glyphs() {
    glyph_library lib;
    lib.push_back(glyph("A", 3, 2));
    lib.push_back(glyph("\xb0\xa1", 9, 1));  // a two-byte character
    lib.push_back(glyph("", 3, 3));
    lib.back().value = 2.5;
    lib.back().number = -7;
    return lib;
}

// The second object keeps its default outline, so the round trip also covers an entry to which no
// shape was added.
named_object_library sample_objects() {
    named_object_library lib(2);
    lib[0].name = "logo";
    lib[0].outline = circles(2);
    lib[1].name = "mark";
    return lib;
}

// The outlines of the first template hold 1, 2 and 3 circles, so two swapped in the file would be
// noticed. The second has an empty outline_b but a null outline_c, two states the round trip must
// keep apart. outline_a and outline_b are set in both because the tests dereference them.
part_template_library sample_templates() {
    part_template_library lib(2);
    lib[0].name = "SOIC8";
    lib[0].outline_a = std::make_shared<Tbase_shapeEx>(circles(1));
    lib[0].outline_b = std::make_shared<Tbase_shapeEx>(circles(2));
    lib[0].outline_c = std::make_shared<Tbase_shapeEx>(circles(3));
    lib[1].name = "R0603";
    lib[1].outline_a = std::make_shared<Tbase_shapeEx>(circles(1, 0.2));
    lib[1].outline_b = std::make_shared<Tbase_shapeEx>();
    return lib;
}

// A read into a library of two entries; size is the entry count after it.
template <class Library> std::function<bool(const std::string&, size_t&)> reads_into_two(reader<Library> read) {
    // The std::function hides the library type, so all three kinds fit in one table. Each call
    // starts from a fresh library, so one damaged read can't affect the next, and size is set
    // whether or not the read succeeds.
    return [read](const std::string& data, size_t& size) {
        Library lib(2);
        const bool ok = load(read, data, lib);
        size = lib.size();
        return ok;
    };
}

}  // namespace

// The stored count is the length rounded up past itself: 3 gives 4, 4 gives 8 and 0 gives 4. At
// least one zero byte therefore always follows the text, and the reader can end the name there.
TEST(library_test, padded_names_take_the_next_multiple_of_four_above_their_length) {
    struct row {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Strings with zero bytes are given an explicit length, since building one from a bare literal
    // would stop at the first zero.
    const std::vector<row> rows = {
        {"3 bytes", "abc", bytes().i32(4).raw(std::string("abc\0", 4)).s},
        {"4 bytes", "abcd", bytes().i32(8).raw(std::string("abcd\0\0\0\0", 8)).s},
        {"empty", "", bytes().i32(4).raw(std::string(4, '\0')).s},
        {"cut at a zero byte", std::string("ab\0cdef", 7), bytes().i32(4).raw(std::string("ab\0\0", 4)).s},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(padded(r.text), r.expected);
        // The reader gets the hand-built bytes, not the writer's output, so each side is tested by
        // itself.
        std::istringstream in(r.expected, std::ios::binary);
        record_reader rec(in);
        // Starts non-empty, so reading an empty name has to clear it.
        std::string back = "old";
        ASSERT_TRUE(read_padded_name(rec, back));
        // Without a zero byte find gives npos, and substr then keeps the whole text.
        EXPECT_EQ(back, r.text.substr(0, r.text.find('\0')));
    }

    // Longer names are cut between characters to fit other readers' buffers.
    const std::string longest(padded_name_max - 1, 'x');
    // padded_name_max - 1 characters and one zero fill the largest field exactly; the other 4
    // bytes are the count.
    EXPECT_EQ(padded(longest).size(), 4u + padded_name_max);
    EXPECT_EQ(padded(longest + "y").substr(4, longest.size()), longest);
    // This name is one byte too long, and cutting just that byte would leave half of the last
    // character. The whole character must go, so the text ends at padded_name_max - 2 and a zero
    // follows it.
    const std::string two_byte = std::string(padded_name_max - 2, 'x') + "\xb0\xa1";
    EXPECT_EQ(padded(two_byte).substr(4, padded_name_max - 2), two_byte.substr(0, padded_name_max - 2));
    EXPECT_EQ(padded(two_byte)[4 + padded_name_max - 2], '\0');

    // A count below zero or above padded_name_max has to be refused. The first two values are
    // multiples of four, so it is their range that rules them out.
    for (int32_t length : {-4, padded_name_max + 4, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE(length);
        const std::string data = bytes().i32(length).raw(std::string(3000, 'z')).s;
        std::istringstream in(data, std::ios::binary);
        record_reader rec(in);
        std::string back;
        EXPECT_FALSE(read_padded_name(rec, back));
    }
}

TEST(library_test, each_library_reads_back_what_it_wrote) {
    const glyph_library glyphs = sample_glyphs();
    const std::string glyph_file = image(writer<glyph_library>(write_glyph_library), glyphs);
    glyph_library glyphs_back;
    ASSERT_TRUE(load(reader<glyph_library>(read_glyph_library), glyph_file, glyphs_back));
    // Written in use order: 9 uses first, then the two of 3 uses, more shapes first.
    ASSERT_EQ(glyphs_back.size(), 3u);
    // order[i] is the index in the sample of the entry expected at place i of the file.
    const size_t order[] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        const glyph_entry& a = glyphs[order[i]];
        const glyph_entry& b = glyphs_back[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.use_count, b.use_count);
        EXPECT_TRUE(a.outline.equals(b.outline));
    }
    // Writing the sorted library again must give the same bytes, which shows that sorting is
    // repeatable and covers stored fields not compared above.
    EXPECT_EQ(image(writer<glyph_library>(write_glyph_library), glyphs_back), glyph_file);

    const named_object_library objects = sample_objects();
    named_object_library objects_back;
    ASSERT_TRUE(load(reader<named_object_library>(read_named_objects),
                     image(writer<named_object_library>(write_named_objects), objects), objects_back));
    // Objects are compared index by index, as their writer keeps the list order.
    ASSERT_EQ(objects_back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(objects_back[i].name, objects[i].name);
        EXPECT_TRUE(objects_back[i].outline.equals(objects[i].outline));
    }

    const part_template_library templates = sample_templates();
    const std::string template_file = image(writer<part_template_library>(write_part_templates), templates);
    part_template_library templates_back;
    ASSERT_TRUE(load(reader<part_template_library>(read_part_templates), template_file, templates_back));
    ASSERT_EQ(templates_back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(templates_back[i].name, templates[i].name);
        EXPECT_TRUE(templates_back[i].outline_a->equals(*templates[i].outline_a));
        EXPECT_TRUE(templates_back[i].outline_b->equals(*templates[i].outline_b));
    }
    // Has to stop the test on null, because the next line dereferences the pointer.
    ASSERT_NE(templates_back[0].outline_c, nullptr);
    EXPECT_TRUE(templates_back[0].outline_c->equals(*templates[0].outline_c));
    EXPECT_EQ(templates_back[1].outline_c, nullptr);
    // A template without outline_c ends with the int32 0 after outline_a.
    const std::string tail = bytes().i32(1).i32(1).i32(1).i32(1).i32(5).put(0.0).put(0.0).put(0.2).i32(0).s;
    // The tail is the second template's outline_a, one circle of 0.2 at the origin, and then the 0
    // that stands for the null outline_c.
    EXPECT_EQ(template_file.substr(template_file.size() - tail.size()), tail);
    // The -1 stands where the older layout has its entry count, which tells the two apart; here
    // the count follows at offset 8.
    EXPECT_EQ(template_file.substr(0, 12), bytes().raw("PART").i32(-1).i32(2).s);
}

TEST(library_test, glyph_writer_keeps_list_order_for_two_and_sorts_more_by_uses_then_shapes) {
    struct row {
        const char* name;
        glyph_library lib;
        std::vector<std::string> order;
    };
    // Each row is pushed with an empty library and filled through rows.back(), so the glyph calls
    // must follow their own row.
    std::vector<row> rows;
    rows.push_back({"two keep their order", {}, {"a", "b"}});
    rows.back().lib.push_back(glyph("a", 1, 1));
    rows.back().lib.push_back(glyph("b", 5, 3));
    rows.push_back({"three by uses", {}, {"c", "b", "a"}});
    rows.back().lib.push_back(glyph("a", 1, 1));
    rows.back().lib.push_back(glyph("b", 5, 1));
    rows.back().lib.push_back(glyph("c", 6, 1));
    // All four have 2 uses, and their shapes are 1, 3, 2 and 1. That puts b and c first; a and d
    // tie on both keys and must stay in list order, which needs a stable sort.
    rows.push_back({"ties by shapes, then list order", {}, {"b", "c", "a", "d"}});
    rows.back().lib.push_back(glyph("a", 2, 1));
    rows.back().lib.push_back(glyph("b", 2, 3));
    rows.back().lib.push_back(glyph("c", 2, 2));
    rows.back().lib.push_back(glyph("d", 2, 1));
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        glyph_library back;
        ASSERT_TRUE(load(reader<glyph_library>(read_glyph_library),
                         image(writer<glyph_library>(write_glyph_library), r.lib), back));
        std::vector<std::string> names;
        for (const glyph_entry& e : back) names.push_back(e.name);
        EXPECT_EQ(names, r.order);
    }
}

TEST(library_test, a_glyph_library_over_the_cap_keeps_its_first_entries_in_sort_order) {
    glyph_library lib;
    // The <= makes one entry more than the cap. Use counts cycle through 1 to 5, so there are many
    // ties and no entry starts with 0.
    for (int32_t i = 0; i <= glyph_library_max; ++i) lib.push_back(glyph(std::to_string(i), 1 + i % 5, 0));
    // Lowering the first entry to 0 uses makes it the only one at the bottom, so it sorts last
    // although it is listed first. A writer that cut the list before sorting would keep it and
    // drop another.
    lib[0].use_count = 0;  // the one left out
    const std::string file = image(writer<glyph_library>(write_glyph_library), lib);
    glyph_library back;
    ASSERT_TRUE(load(reader<glyph_library>(read_glyph_library), file, back));
    ASSERT_EQ(back.size(), static_cast<size_t>(glyph_library_max));
    for (size_t i = 1; i < back.size(); ++i) ASSERT_GE(back[i - 1].use_count, back[i].use_count) << i;
    for (const glyph_entry& e : back) ASSERT_NE(e.name, "0");

    // A file announcing more than the cap is damaged.
    std::string over = file;
    const int32_t too_many = glyph_library_max + 1;
    // The count sits right after the four-byte tag.
    std::memcpy(over.data() + 4, &too_many, 4);
    glyph_library kept = sample_glyphs();
    EXPECT_FALSE(load(reader<glyph_library>(read_glyph_library), over + bytes().raw("x").s, kept));
    // The tag was good, so the refused file must leave the three sample entries in place.
    EXPECT_EQ(kept.size(), 3u);
}

TEST(library_test, an_older_part_template_file_loads_without_outline_c) {
    // The older layout has the count straight after the tag, then for each entry the name,
    // outline_b and outline_a. U1 has its circle in the first list and U2 in the second, so mixing
    // up the lists would show.
    const std::string older = bytes()
                                  .raw("PART")
                                  .i32(2)
                                  .i32(4)
                                  .raw(std::string("U1\0\0", 4))
                                  .circle_list(0.5)
                                  .empty_list()
                                  .i32(4)
                                  .raw(std::string("U2\0\0", 4))
                                  .empty_list()
                                  .circle_list(0.25)
                                  .s;
    part_template_library lib;
    ASSERT_TRUE(load(reader<part_template_library>(read_part_templates), older, lib));
    ASSERT_EQ(lib.size(), 2u);
    EXPECT_EQ(lib[0].name, "U1");
    EXPECT_EQ(lib[0].outline_b->size(), 1);  // outline_b comes first in the file
    EXPECT_EQ(lib[0].outline_a->size(), 0);
    EXPECT_EQ(lib[1].outline_a->size(), 1);
    for (const part_template& t : lib) EXPECT_EQ(t.outline_c, nullptr);
}

TEST(library_test, assigned_templates_share_their_outlines) {
    part_template_library lib = sample_templates();
    part_template copy;
    copy.assign(lib[0]);
    EXPECT_EQ(copy.outline_a.get(), lib[0].outline_a.get());
    EXPECT_EQ(copy.name, "SOIC8");
    // Drops the library's own references; from here the copy's shared pointers alone keep the
    // outlines alive.
    lib.clear();  // the copy still holds every outline
    EXPECT_EQ(copy.outline_c->size(), 3);
    copy.init();
    EXPECT_EQ(copy.outline_a, nullptr);
    EXPECT_TRUE(copy.name.empty());
}

// Damaged files: a short or wrong tag empties the library, anything after
// a good tag leaves it as it was.
TEST(library_test, damaged_files_fail_and_leave_the_library_as_it_was) {
    struct kind {
        const char* name;
        std::string file;
        std::function<bool(const std::string&, size_t& size)> read;  // size: entries after the read
    };
    // The images come from the real writers, so the offsets used below have to match what those
    // write.
    const std::vector<kind> kinds = {
        {"glyphs", image(writer<glyph_library>(write_glyph_library), sample_glyphs()),
         reads_into_two<glyph_library>(read_glyph_library)},
        {"named objects", image(writer<named_object_library>(write_named_objects), sample_objects()),
         reads_into_two<named_object_library>(read_named_objects)},
        {"part templates", image(writer<part_template_library>(write_part_templates), sample_templates()),
         reads_into_two<part_template_library>(read_part_templates)},
    };
    constexpr size_t before = 2;  // every reader starts from two entries
    const int32_t huge = std::numeric_limits<int32_t>::max();
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.name);
        size_t size = 0;
        EXPECT_TRUE(k.read(k.file, size));
        // The glyph sample has three entries and the other two have two: the comparison gives 1
        // for any name not starting with g, and 3 - 1 is 2.
        EXPECT_EQ(size, 3u - (k.name[0] != 'g'));
        // Tries every shorter prefix, from no bytes to all but the last. Each must fail, so a
        // reader has to notice even one missing byte at the end.
        for (size_t n = 0; n < k.file.size(); ++n) {
            ASSERT_FALSE(k.read(k.file.substr(0, n), size)) << n;
            // With fewer than 4 bytes the tag is incomplete and the library is emptied. From 4 on
            // the two starting entries must survive, so a reader can't change the library before
            // the whole file has been read.
            ASSERT_EQ(size, n < 4 ? 0u : before) << n;
        }
        std::string wrong = k.file;
        wrong[0] = 'X';
        EXPECT_FALSE(k.read(wrong, size));
        EXPECT_EQ(size, 0u);
        // Counts and name lengths of 2^31 - 1, and a negative name length.
        const size_t count_at = k.name[0] == 'p' ? 8 : 4;
        // The first entry begins with its name, so the name's length comes straight after the
        // count.
        const size_t name_at = count_at + 4;
        for (const auto& [at, value] : {std::pair{count_at, huge}, std::pair{name_at, huge}, std::pair{name_at, -1}}) {
            std::string damaged = k.file;
            std::memcpy(damaged.data() + at, &value, 4);
            EXPECT_FALSE(k.read(damaged, size)) << at << " " << value;
            EXPECT_EQ(size, before);
        }
    }
}

TEST(library_test, the_glyph_file_is_read_whole_and_replaced_only_by_a_whole_write) {
    dova::platform::temp_folder folder = dova::test::make_test_folder();
    // The userfiles folder doesn't exist yet, so the first load fails and the first save has to
    // create it.
    const fs::path file = folder.path() / "userfiles" / "gchas.bn";
    glyph_library lib = sample_glyphs();

    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_glyph_file(file, lib));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error read open :" + file.string() + "\r\n");
    EXPECT_EQ(lib.size(), 3u);  // a missing file changes nothing

    ASSERT_TRUE(save_glyph_file(file, lib));  // the folder is made
    // Keeps the bytes of the good file to compare with after the failed save.
    const std::string whole = dova::platform::read_file(file).value_or("");
    glyph_library back;
    ASSERT_TRUE(load_glyph_file(file, back));
    EXPECT_EQ(back.size(), 3u);

    // Makes the new image far larger than the 100-byte limit, so the write breaks off partway. ok
    // starts as true, so only the save itself can turn it false.
    lib.push_back(glyph("extra", 1, 50));
    bool ok = true;
    dova::test::with_file_size_limit(100, [&] { ok = save_glyph_file(file, lib); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(dova::platform::read_file(file).value_or(""), whole);
    // One entry in the folder means that the failed save left no partial file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

    // A folder that cannot be made: a file stands in its place.
    const fs::path blocked = folder.path() / "plain" / "gchas.bn";
    ASSERT_TRUE(dova::platform::save_file_atomically(folder.path() / "plain", "x"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(save_glyph_file(blocked, lib));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error save open :" + blocked.string() + "\r\n");
}

// The document's own members over the shared glyph file and caller's streams.
TEST(library_test, the_document_reads_and_writes_its_three_libraries) {
    // No path is passed for the glyphs: both documents use the shared glyph file, so the first
    // must write it before the second reads.
    std::unique_ptr<pcb_work> w = pcb_work::init_detached();
    w->glyphs = sample_glyphs();
    w->named_objects = sample_objects();
    w->part_templates = sample_templates();
    ASSERT_TRUE(w->write_glyphs());
    // A string stream keeps separate read and write positions, so the second document reads from
    // the start without a rewind.
    std::stringstream objects(std::ios::in | std::ios::out | std::ios::binary);
    std::stringstream templates(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(w->write_named_objects(objects));
    ASSERT_TRUE(w->write_part_templates(templates));

    std::unique_ptr<pcb_work> other = pcb_work::init_detached();
    EXPECT_TRUE(other->read_glyphs());
    EXPECT_TRUE(other->read_named_objects(objects));
    EXPECT_TRUE(other->read_part_templates(templates));
    EXPECT_EQ(other->glyphs.size(), 3u);
    EXPECT_EQ(other->named_objects.size(), 2u);
    EXPECT_EQ(other->part_templates.size(), 2u);
    EXPECT_EQ(fs::path(glyph_library_path()).filename(), "gchas.bn");
}
