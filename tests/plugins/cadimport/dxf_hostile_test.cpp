// Damaged and hostile files: each gives a failed or partial read with a
// clear error, never a crash, a hang or an allocation out of proportion.

#include <gtest/gtest.h>

#include "dxf_document.h"
#include "dxf_dump.h"
#include "dxf_reader.h"
#include "dxf_test_files.h"
#include "test_support.h"

namespace dova::dxf {
namespace {

using test::binary_dxf;
using test::entities_dxf;

// Everything a read delivered, in file order: what a truncated read
// delivers must be the start of what the whole file delivers.
std::vector<std::string> delivered(const dxf_document& doc) {
    std::vector<std::string> out;
    // The header is one record with its number of variables, so a cut header must be delivered
    // complete or not at all: a smaller number would not match the whole file's record.
    if (!doc.header.variables.empty()) out.push_back("HEADER " + std::to_string(doc.header.variables.size()));
    for (const auto& l : doc.layers) out.push_back("LAYER " + l.name + " " + std::to_string(l.colour));
    // A block's name comes before its entities, so a read that stops inside a block still gives a
    // prefix of the full list.
    for (const auto& b : doc.blocks) {
        out.push_back("BLOCK " + b.block.name);
        for (const auto& e : b.entities) out.push_back(test::entity_line(b.block.name, e));
    }
    for (const auto& e : doc.entities) out.push_back(test::entity_line("*", e));
    return out;
}

struct parsed {
    dxf_read_result result;
    std::vector<std::string> records;
};

// The records are collected whether or not the read succeeded, since the tests look at what was
// delivered before the error. They are strings of their own and outlive the local document.
parsed parse(std::string_view bytes) {
    dxf_document doc;
    dxf_document_builder b(doc);
    parsed p;
    p.result = read_dxf(bytes, b);
    p.records = delivered(doc);
    return p;
}

// Parses every proper prefix, from the empty one to the file without its last byte. The work grows
// with the square of the size, so this suits small files only. The whole file must read without
// error and give more than 10 records, or the comparison would prove little.
void check_every_truncation(const std::string& bytes) {
    const parsed whole = parse(bytes);
    ASSERT_TRUE(whole.result.ok) << whole.result.message;
    ASSERT_GT(whole.records.size(), 10u);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const parsed cut = parse(std::string_view(bytes).substr(0, n));
        // Cutting only the last line end leaves a complete file.
        if (cut.result.ok) {
            // Passes only if nothing but line ends was cut off. In a binary file the zero byte
            // that ends the last string is no line end, so a prefix without it must fail.
            EXPECT_EQ(bytes.find_first_not_of("\r\n", n), std::string::npos) << "prefix of " << n;
            continue;
        }
        ASSERT_NE(cut.result.error, dxf_error::none);
        // The error may not point past the end of the bytes the reader was given.
        EXPECT_LE(cut.result.error_offset, n) << "prefix of " << n;
        // Checked with ASSERT first, because the loop uses the same index in both lists.
        ASSERT_LE(cut.records.size(), whole.records.size()) << "prefix of " << n;
        for (std::size_t i = 0; i < cut.records.size(); ++i)
            ASSERT_EQ(cut.records[i], whole.records[i]) << "prefix of " << n << ", record " << i;
    }
}

TEST(DxfHostile, EveryTruncationOfSmallTextAndBinaryFiles) {
    const auto folder = dova::test::make_test_folder();
    const auto text = folder.path() / "sample.dxf";
    const auto binary = folder.path() / "sample-bin.dxf";
    std::string message;
    ASSERT_TRUE(test::run_ezdxf({"sample", text.string()}, message)) << message;
    ASSERT_TRUE(test::run_ezdxf({"binary", text.string(), binary.string()}, message)) << message;
    for (const auto& path : {text, binary}) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = platform::read_file(path);
        ASSERT_TRUE(bytes);
        check_every_truncation(*bytes);
    }
}

// Twelve lines give twelve records, just above the minimum check_every_truncation asks for. The
// codes 1001 and 1070 do not fit in one byte, so the cuts also fall inside groups whose codes need
// more than the usual single byte.
TEST(DxfHostile, EveryTruncationOfAOneByteCodeBinaryFile) {
    binary_dxf b(true);
    b.str(0, "SECTION").str(2, "ENTITIES");
    for (int i = 0; i < 12; ++i) {
        b.str(0, "LINE").str(8, "L" + std::to_string(i)).real(10, i).real(20, -i).real(11, 2 * i).real(21, 0.5);
        b.str(1001, "APP").i16(1070, static_cast<int16_t>(i));
    }
    b.str(0, "ENDSEC").str(0, "EOF");
    check_every_truncation(b.bytes());
}

TEST(DxfHostile, HugeCountsAllocateNothing) {
    // The counts of vertices, knots, loops and edges are at their largest;
    // the records hold only what the file holds.
    const std::string text = entities_dxf(
        "0\nLWPOLYLINE\n90\n2147483647\n10\n0\n20\n0\n10\n1\n20\n1\n"
        "0\nSPLINE\n72\n32767\n73\n32767\n74\n32767\n40\n0\n10\n0\n20\n0\n"
        "0\nHATCH\n91\n2147483647\n92\n2\n93\n2147483647\n10\n0\n20\n0\n"
        "0\nPOLYLINE\n71\n32767\n72\n32767\n0\nSEQEND\n");
    // The same false count in binary form, followed by a single vertex.
    binary_dxf b;
    b.str(0, "SECTION").str(2, "ENTITIES").str(0, "LWPOLYLINE").i32(90, 2147483647).real(10, 1).real(20, 2);
    b.str(0, "ENDSEC").str(0, "EOF");
    for (const std::string& bytes : {text, b.bytes()}) {
        dxf_document doc;
        dxf_document_builder builder(doc);
        const auto r = read_dxf(bytes, builder);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_GE(doc.entities.size(), 1u);
        // The text file holds two vertices and the binary one holds one, so more than 2 would mean
        // that the declared count had produced vertices.
        EXPECT_LE(std::get<dxf_lwpolyline>(doc.entities[0]).vertices.size(), 2u);
    }
}

TEST(DxfHostile, GroupCodeOutsideEveryRangeStopsTheRead) {
    // The second LINE ends the first, which is therefore delivered; the second is still open when
    // code 1234 stops the read, so it is not.
    const std::string text = entities_dxf("0\nLINE\n10\n1\n0\nLINE\n1234\nx\n0\nCIRCLE\n");
    const parsed p = parse(text);
    EXPECT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.error, dxf_error::invalid);
    // The offset is where the bad code itself starts, not its value or the group before it.
    EXPECT_EQ(p.result.error_offset, text.find("1234"));
    EXPECT_EQ(p.records.size(), 1u);  // the first LINE stays with the caller

    binary_dxf b;
    b.str(0, "SECTION").str(2, "ENTITIES").str(0, "LINE");
    // The size before the group is added is the offset at which its code will start.
    const std::size_t bad = b.bytes().size();
    b.str(2000, "x");
    const parsed pb = parse(b.bytes());
    EXPECT_EQ(pb.result.error, dxf_error::invalid);
    EXPECT_EQ(pb.result.error_offset, bad);
}

TEST(DxfHostile, BinaryStringWithoutTerminator) {
    binary_dxf b;
    b.str(0, "SECTION").str(2, "ENTITIES").str(0, "TEXT");
    const std::size_t bad = b.bytes().size();
    // Code 1 is followed by 1000 characters and no zero byte. The expected offset is that of the
    // group's code, not the end of the data where the search for the terminator gives up.
    const std::string bytes = b.code(1).bytes() + std::string(1000, 'x');
    const parsed p = parse(bytes);
    EXPECT_EQ(p.result.error, dxf_error::truncated);
    EXPECT_EQ(p.result.error_offset, bad);
}

// Counts text records and their sizes, keeping nothing.
class text_sizes : public dxf_interface {
public:
    // The only record overridden; the others are left to the base class, so this sink never holds
    // a large text itself.
    void add_text(const dxf_text& t) override { sizes.push_back(t.text.size()); }
    std::vector<std::size_t> sizes;
};

TEST(DxfHostile, HundredMegabyteTextValue) {
    // 100 << 20 is 104,857,600 bytes.
    constexpr std::size_t size = 100u << 20;
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        std::string bytes;
        if (binary) {
            binary_dxf b;
            b.str(0, "SECTION").str(2, "ENTITIES").str(0, "TEXT").code(1);
            bytes = b.bytes();
            bytes.append(size, 'A');
            bytes += '\0';
            // A new binary_dxf starts with the 22-byte sentinel, which may stand only at the start
            // of a file; dropping it leaves just the closing groups to append.
            bytes += binary_dxf().str(0, "ENDSEC").str(0, "EOF").bytes().substr(22);
        } else {
            bytes = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n";
            bytes.append(size, 'A');
            bytes += "\n0\nENDSEC\n0\nEOF\n";
        }
        text_sizes sink;
        const auto r = read_dxf(bytes, sink);
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(sink.sizes, std::vector<std::size_t>{size});
    }
}

TEST(DxfHostile, TenMillionGroupsWithoutGroupZero) {
    constexpr std::size_t groups = 10'000'000;
    std::string bytes;
    // Room for either input: a group takes 4 bytes in the first and 5 in the second, and 64 covers
    // the opening lines.
    bytes.reserve(groups * 5 + 64);
    for (std::size_t i = 0; i < groups; ++i) bytes += "8\nL\n";
    text_sizes sink;
    auto r = read_dxf(bytes, sink);
    EXPECT_FALSE(r.ok);
    // The groups end without an EOF, so the input counts as cut short however well formed each
    // group is.
    EXPECT_EQ(r.error, dxf_error::truncated);

    // The same inside an entity that never ends.
    bytes = "0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    for (std::size_t i = 0; i < groups; ++i) bytes += "10\n1\n";
    r = read_dxf(bytes, sink);
    EXPECT_EQ(r.error, dxf_error::truncated);
    EXPECT_TRUE(sink.sizes.empty());
}

}  // namespace
}  // namespace dova::dxf
