// The nesting check that runs before the XML parser, against the parser's
// own reading of the same bytes.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>

#include "xml_shape.h"

namespace {

using dova::ipc::scan_xml_shape;

// How deep TinyXML nests the text (legacy encoding, as the reader parses).
std::size_t parsed_depth(const std::string& text) {
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    std::size_t deepest = 0;
    const auto walk = [&](auto&& self, const TiXmlNode* n, std::size_t depth) -> void {
        for (const TiXmlNode* c = n->FirstChild(); c; c = c->NextSibling()) {
            if (!c->ToElement()) continue;
            deepest = std::max(deepest, depth + 1);
            self(self, c, depth + 1);
        }
    };
    walk(walk, &doc, 0);
    return deepest;
}

TEST(XmlShape, DepthAsTheParserNests) {
    struct row { const char* name; std::string text; std::size_t depth; };
    const row rows[] = {
        {"flat", "<a/><b/>", 1},
        {"nested", "<a><b><c/></b></a>", 3},
        {"siblings do not add", "<a><b/><b></b><b x='1'/></a>", 2},
        {"end tag in a quoted value", "<a x=\"</a>\"><b><c/></b></a>", 3},
        {"empty-tag mark in a quoted value", "<a x='/>'><b x=\"/>\"><c/></b></a>", 3},
        {"end tag in a comment", "<a><!-- </a> --><b><c/></b></a>", 3},
        {"end tag in CDATA", "<a><![CDATA[</a>]]><b><c/></b></a>", 3},
        {"empty-tag mark in text", "<a>x/>y<b><c/></b></a>", 3},
        {"declaration with a quoted '>'", "<?xml version=\"1>0\"?><a><b/></a>", 2},
        {"doctype with internal subset", "<!DOCTYPE a [<!ENTITY e \"x\">]><a><b/></a>", 0},
        {"text before the root", "hello <a><b/></a>", 0},
        {"unknown node", "<a><!foo><b/></a>", 2},
        {"name starting with a high byte", "<\xC3\xA9><\xC3\xA9/></\xC3\xA9>", 2},
        {"cut short", "<a><b><c", 3},
        {"character reference over a '<'", "<a>&#x12<b x;<c/></a>", 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto shape = scan_xml_shape(r.text);
        EXPECT_TRUE(shape.readable);
        EXPECT_EQ(shape.depth, r.depth);
        // Never shallower than the parser goes; where it reads the whole
        // text, exactly as deep.
        EXPECT_GE(shape.depth, parsed_depth(r.text));
    }
}

TEST(XmlShape, StopsAtTheLimitAndRefusesWhatTheParserWouldChokeOn) {
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<a>";
    const auto shape = scan_xml_shape(deep, 256);
    EXPECT_EQ(shape.depth, 257u);  // stops one past the limit

    std::string many = "<a";
    for (std::size_t i = 0; i <= dova::ipc::xml_attribute_limit; ++i) many += " a" + std::to_string(i) + "=''";
    many += "/>";
    EXPECT_FALSE(scan_xml_shape(many).readable);
    EXPECT_FALSE(scan_xml_shape("<a b=c\"d/>").readable);  // a quote inside a bare value
    EXPECT_EQ(scan_xml_shape(std::string("<a>\0<b><c/></b></a>", 19)).depth, 1u);  // the parser stops at a zero byte
}

}  // namespace
