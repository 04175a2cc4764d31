// Reading a text one element at a time against TinyXML's tree of the
// whole text: the same elements and attributes, refused where it is.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>

#include "fs/fs.h"
#include "test_support.h"
#include "xml_outline.h"

namespace {

using dova::test::parsed;
using dova::test::streamed;

void expect_same_reading(const std::string& text, const std::string& root) {
    for (const int whole_from : {0, 1, 3, 1000}) {
        SCOPED_TRACE(whole_from);
        EXPECT_EQ(streamed(text, root, whole_from), parsed(text, root, whole_from));
    }
}

TEST(XmlStream, TheElementsOfTheWholeTree) {
    struct row { const char* name; std::string text; };
    const row rows[] = {
        {"nested", "<r><a x='1'><b/><b y=\"2\">t</b></a><c/></r>"},
        {"same name nested", "<r><r><r/></r><r></r></r>"},
        {"quoted '>' and '/>'", "<r><a x=\"/>\" y='>'><b z='</a>'/></a></r>"},
        {"bare values", "<r><a x=1 y=2/><b x=1>t</b></r>"},
        {"markup in comments and CDATA", "<r><!-- <a> --><a/><![CDATA[<b>]]><b/></r>"},
        {"unknown node and declaration inside", "<r><!foo><?xml version=\"1\"?><a/></r>"},
        {"white space in end tags", "<r><a></a ><b>x</b\n></r  >"},
        {"entities in text and values", "<r><a x=\"&lt;&#60;&#x3C;\">a &amp; b &lt;</a></r>"},
        {"character reference over a '<'", "<r><a>&#x12<b x;</a><c/></r>"},
        {"decimal reference over a '<'", "<r><a q='&#<b#;'>&#<c#;</a></r>"},
        {"reference over the closing quote", "<r><a x=\"&#x\"x;\" y='2'/></r>"},
        {"nodes around the root", "<?xml version=\"1.0\"?><!-- c --><q/><r><a/></r><!-- after --><s/>"},
        {"text after the root", "<r><a/></r> trailing <broken"},
        {"end tag of another name", "<r><a><b></a></b></r>"},
        {"end tag with more in it", "<r><a></a x></r>"},
        {"same attribute twice in a container", "<r a='1' a='2'><b/></r>"},
        {"same attribute twice in a leaf", "<r><b c='1' c='2'/></r>"},
        {"text cut short", "<r><a/><b>"},
        {"comment cut short", "<r><a/><!-- x"},
        {"bad character reference", "<r><a>&#12x4;</a></r>"},
        {"an error after the root", "<r/><a></b>"},
        {"empty-tag mark without '>'", "<r><a/ ></r>"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_same_reading(r.text, "r");
    }
}

TEST(XmlStream, TheFixturesAsTheParserReadsThem) {
    for (const char* file : {"ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml",
                             "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-stackup.xml",
                             "ipc2581/kicad9-dm0002/DM0002-IPC-2518.xml"}) {
        SCOPED_TRACE(file);
        const auto text = dova::platform::read_file(dova::test::fixture(file));
        ASSERT_TRUE(text);
        ASSERT_NE(parsed(*text, "IPC-2581", 0), "refused");
        expect_same_reading(*text, "IPC-2581");
    }
}

}  // namespace
