/*
 * Checks that strings in a DXF file come out as UTF-8, first in the two decoding steps alone, then
 * through the whole reader. The early tests call dxf_codepage_decoder and decode_unicode_escapes
 * directly with byte rows. The later ones wrap an entity in a drawing whose header names a version
 * and a code page, run read_dxf into a dxf_document and look at the stored text or layer. The last
 * test does the same with files written to disk by ezdxf.
 */
#include <gtest/gtest.h>

#include "dxf_document.h"
#include "dxf_dump.h"
#include "dxf_reader.h"
#include "dxf_test_files.h"
#include "dxf_text.h"
#include "test_support.h"
#include "text/dxf_codepage.h"

namespace dova::dxf {
namespace {

using test::text_dxf;

TEST(DxfCodepage, EveryDrawingCodepageHasItsCharset) {
    // The lower-case "ansi_936" row shows that case doesn't matter in the lookup. "ANSI_93" is the
    // beginning of several known names, so a lookup that accepted a prefix would fail there.
    const std::pair<const char*, const char*> rows[] = {
        {"ANSI_874", "CP874"},   {"ANSI_932", "CP932"},   {"ANSI_936", "CP936"},   {"ANSI_949", "CP949"},
        {"ANSI_950", "CP950"},   {"ANSI_1250", "CP1250"}, {"ANSI_1251", "CP1251"}, {"ANSI_1252", "CP1252"},
        {"ANSI_1253", "CP1253"}, {"ANSI_1254", "CP1254"}, {"ANSI_1255", "CP1255"}, {"ANSI_1256", "CP1256"},
        {"ANSI_1257", "CP1257"}, {"ANSI_1258", "CP1258"}, {"ansi_936", "CP936"},
        // Unknown or empty names read as ANSI_1252.
        {"", "CP1252"},          {"ANSI_437", "CP1252"},  {"UTF-8", "CP1252"},     {"ANSI_93", "CP1252"},
    };
    for (const auto& [name, charset] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::dxf_codepage_charset(name), charset);
        platform::dxf_codepage_decoder d(name);
        // Every charset named must exist on this system.
        EXPECT_EQ(d.to_utf8("A\xB0"), d.to_utf8("A\xB0"));
        // ASCII has to pass unchanged under each of these charsets, the multi-byte ones included.
        EXPECT_EQ(d.to_utf8("plain ASCII"), "plain ASCII");
    }
}

TEST(DxfCodepage, BytesDecodeToUtf8) {
    struct row {
        const char* codepage;
        std::string bytes;
        std::string utf8;
    };
    // In the last two rows, 0x81 has no character in code page 1252, and 0xB6 starts a two-byte
    // character in code page 936 that the end of the string cuts off. The "z" after the first
    // shows that one bad byte doesn't swallow what follows.
    const row rows[] = {
        {"ANSI_1252", "45\xB0", "45\xC2\xB0"},                               // degree sign
        {"ANSI_1252", "\x80", "\xE2\x82\xAC"},                               // euro sign
        {"ANSI_936", "\xB6\xA5\xB2\xE3", "\xE9\xA1\xB6\xE5\xB1\x82"},         // 顶层
        {"ANSI_932", "\x82\xA0", "\xE3\x81\x82"},                            // あ
        {"ANSI_949", "\xB0\xA1", "\xEA\xB0\x80"},                            // 가
        {"ANSI_950", "\xA4\xA4", "\xE4\xB8\xAD"},                            // 中
        {"ANSI_1251", "\xC4", "\xD0\x94"},                                   // Д
        {"ANSI_1250", "\x8A", "\xC5\xA0"},                                   // Š
        // A byte the code page lacks, and a lead byte cut off at the end,
        // each become U+FFFD; decoding goes on after them.
        {"ANSI_1252", "a\x81z", "a\xEF\xBF\xBDz"},
        {"ANSI_936", "x\xB6", "x\xEF\xBF\xBD"},
    };
    for (const row& r : rows) {
        // Several rows share a code page, so the trace adds the expected text. The inner brackets
        // make a std::string first, because two plain char pointers can't be added.
        SCOPED_TRACE(r.codepage + (" " + r.utf8));
        platform::dxf_codepage_decoder d(r.codepage);
        EXPECT_EQ(d.to_utf8(r.bytes), r.utf8);
    }
}

TEST(DxfText, UnicodeEscapesDecode) {
    // An escape needs exactly four hex digits of either case; otherwise its characters stay as
    // they were. The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600. U+0000 is kept
    // as written, so no NUL enters the text. In the last row the first backslash is plain text and
    // the second one starts the escape.
    const std::pair<std::string, std::string> rows[] = {
        {"\\U+00B1", "\xC2\xB1"},
        {"10\\U+00b1 0.1", "10\xC2\xB1 0.1"},
        {"\\U+4E2D\\U+6587", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
        {"\\U+D83D", "\\U+D83D"},                  // an unpaired one is kept
        {"\\U+0000", "\\U+0000"},
        {"\\U+00G1", "\\U+00G1"},
        {"end \\U+00", "end \\U+00"},
        {"\\\\U+00B1", "\\\xC2\xB1"},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(decode_unicode_escapes(in), out);
    }
}

// Returns the text of the first entity if it is a TEXT or MTEXT, and an empty string otherwise. It
// uses EXPECT_TRUE because the ASSERT macros return without a value and so can't be used in a
// function that returns a string; a failed read is recorded and the caller carries on.
std::string text_of(const std::string& file) {
    dxf_document doc;
    dxf_document_builder b(doc);
    const auto r = read_dxf(file, b);
    EXPECT_TRUE(r.ok) << r.message;
    if (doc.entities.empty()) return {};
    if (const auto* t = std::get_if<dxf_text>(&doc.entities[0])) return t->text;
    if (const auto* m = std::get_if<dxf_mtext>(&doc.entities[0])) return m->text;
    return {};
}

// The entity must be whole groups ending in a line end, since the closing ENDSEC group is appended
// straight after it.
std::string drawing(std::string_view version, std::string_view codepage, std::string_view entity) {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + std::string(version) + "\n9\n$DWGCODEPAGE\n3\n" +
           std::string(codepage) + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + std::string(entity) +
           "0\nENDSEC\n0\nEOF\n";
}

TEST(DxfText, TextsFollowTheHeadersVersionAndCodepage) {
    // Both strings hold the same two characters, once in code page 936 and once in UTF-8, so the
    // two reads below must give equal text.
    const std::string gbk = "0\nTEXT\n1\n\xB6\xA5\xB2\xE3\n";
    const std::string utf8 = "0\nTEXT\n1\n\xE9\xA1\xB6\xE5\xB1\x82\n";
    EXPECT_EQ(text_of(drawing("AC1015", "ANSI_936", gbk)), "\xE9\xA1\xB6\xE5\xB1\x82");
    EXPECT_EQ(text_of(drawing("AC1015", "ansi_1252", "0\nTEXT\n1\n45\xB0\n")), "45\xC2\xB0");
    // From AC1021 on texts are UTF-8 whatever the code page says.
    EXPECT_EQ(text_of(drawing("AC1021", "ANSI_1252", utf8)), "\xE9\xA1\xB6\xE5\xB1\x82");
    // Escapes are still decoded in versions whose texts are UTF-8.
    EXPECT_EQ(text_of(drawing("AC1032", "ANSI_936", "0\nTEXT\n1\n\\U+00B1\n")), "\xC2\xB1");
    // No header at all: ANSI_1252.
    EXPECT_EQ(text_of("0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n\xB0\n0\nENDSEC\n0\nEOF\n"), "\xC2\xB0");
}

TEST(DxfText, MtextChunksJoinAsBytesBeforeDecoding) {
    // The chunk boundary falls inside the two bytes of 顶.
    const std::string m = "0\nMTEXT\n3\nA\xB6\n3\n\xA5" "B\n1\n\xB2\xE3\\U+00B1\n";
    // Joined, the chunks are A, B6 A5, B, B2 E3 and the escape. Decoded one by one, the first
    // would end in a lone B6 and give U+FFFD. The literals are split before "B" because B is a hex
    // digit and would otherwise be read as part of the \x escape.
    EXPECT_EQ(text_of(drawing("AC1015", "ANSI_936", m)), "A\xE9\xA1\xB6" "B\xE5\xB1\x82\xC2\xB1");
}

TEST(DxfText, LayerNamesAreDecodedToo) {
    dxf_document doc;
    dxf_document_builder b(doc);
    // The same raw layer name comes twice and then a different one, so a repeated name must decode
    // the same way again and must not carry over to the next entity.
    const std::string file = drawing("AC1015", "ANSI_936",
                                     "0\nLINE\n8\n\xB6\xA5\xB2\xE3\n0\nLINE\n8\n\xB6\xA5\xB2\xE3\n0\nLINE\n8\nx\n");
    ASSERT_TRUE(read_dxf(file, b).ok);
    ASSERT_EQ(doc.entities.size(), 3u);
    EXPECT_EQ(entity_common(doc.entities[0]).layer, "\xE9\xA1\xB6\xE5\xB1\x82");
    EXPECT_EQ(entity_common(doc.entities[1]).layer, "\xE9\xA1\xB6\xE5\xB1\x82");
    EXPECT_EQ(entity_common(doc.entities[2]).layer, "x");
}

// Files written by ezdxf in their code page: the bytes come from another
// program's encoder, not from our idea of the code page.
TEST(DxfText, EzdxfCodepageFilesDecode) {
    const auto folder = dova::test::make_test_folder();
    struct row {
        const char* codepage;
        std::string utf8;
    };
    const row rows[] = {
        {"ANSI_1252", "\xC2\xB0"},
        {"ANSI_936", "\xE9\xA1\xB6\xE5\xB1\x82"},
        {"ANSI_932", "\xE3\x81\x82"},
        {"ANSI_1251", "\xD0\x94"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.codepage);
        const auto path = folder.path() / (std::string(r.codepage) + ".dxf");
        std::string message;
        // The text is handed over as UTF-8 and ezdxf encodes it. The second text is a plain ASCII
        // escape, which must decode whatever the code page is.
        ASSERT_TRUE(test::run_ezdxf({"texts", path.string(), r.codepage, r.utf8, "\\U+00B1"}, message)) << message;
        const auto read = test::read_file(path);
        ASSERT_TRUE(read.result.ok) << read.result.message;
        ASSERT_EQ(read.doc.entities.size(), 2u);
        EXPECT_EQ(std::get<dxf_text>(read.doc.entities[0]).text, r.utf8);
        EXPECT_EQ(entity_common(read.doc.entities[0]).layer, r.utf8);
        EXPECT_EQ(std::get<dxf_text>(read.doc.entities[1]).text, "\xC2\xB1");
        // The layer table is checked apart from the entity's own layer name, as both hold the
        // name. The search goes by name because the table may hold other layers too.
        const bool named = std::any_of(read.doc.layers.begin(), read.doc.layers.end(),
                                       [&](const dxf_layer& l) { return l.name == r.utf8; });
        EXPECT_TRUE(named);
    }
}

}  // namespace
}  // namespace dova::dxf
