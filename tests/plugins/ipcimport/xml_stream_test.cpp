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

// The same number goes to both readers, as whole_from for the walk and text_from for TinyXML's
// tree, because the walk reports text only from the depth where it starts parsing elements whole.
// Different numbers would make the outlines disagree on text even where the elements match.
void expect_same_reading(const std::string& text, const std::string& root) {
    // With 0 the root itself is parsed whole and its text at each depth is compared; 1 and 3
    // change from walking to whole parsing on the way down; 1000 lies below the depth of the short
    // rows, so those are walked to their leaves and no text is compared.
    for (const int whole_from : {0, 1, 3, 1000}) {
        SCOPED_TRACE(whole_from);
        EXPECT_EQ(streamed(text, root, whole_from), parsed(text, root, whole_from));
    }
}

// No row states its result: TinyXML's reading of the same text is the expected value, including
// "refused" for text it rejects. A new row needs a name and a text whose root is "r".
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
        // Two refusals would compare equal, so a fixture that TinyXML cannot read has to stop the
        // test here rather than pass without comparing anything.
        ASSERT_NE(parsed(*text, "IPC-2581", 0), "refused");
        expect_same_reading(*text, "IPC-2581");
    }
}

TEST(XmlStream, ATextLetGoAsItIsReadReadsTheSame) {
    // Some 3 MB of children: the bytes read go in halving steps while the
    // walk goes on; the elements, attributes and line numbers stay.
    std::string text = "<r>\n";
    for (int i = 0; i < 80000; ++i)
        text += "<a x='" + std::to_string(i) + "'>\n<b y=\"" + std::to_string(i % 7) + "\"/>some text</a>\n";
    text += "</r>";
    ASSERT_GT(text.size(), std::size_t{2} << 20);
    // Depth 0 is left out because the walk below writes the root's line by hand. With 1 each <a>
    // is parsed whole, text included; with 2 the <a> is walked and only its <b> is parsed whole.
    for (const int whole_from : {1, 2}) {
        SCOPED_TRACE(whole_from);
        dova::ipc::xml_text source(text);
        source.release_as_read();
        std::string out;
        // Wrong lines are counted and checked once at the end, so a shift in numbering gives one
        // failure instead of up to 80000.
        std::size_t lines_wrong = 0, children = 0;
        const auto walk = [&](dova::ipc::streamed_element& root) {
            const TiXmlElement& head = root.head();
            out.append(head.ValueStr()).append("\n");
            root.for_each_child([&](dova::ipc::streamed_element& c) {
                // Each <a> starts on line 2 + 2 * its number.
                if (c.line() != 2 + 2 * children++) ++lines_wrong;
                dova::test::outline(c, 1, whole_from, out);
            });
        };
        ASSERT_TRUE(dova::ipc::for_root_element(source, 0, "r", false, walk));
        // The base must have moved past half of the text and the view must hold less than half,
        // which shows that bytes were dropped during the walk and not merely passed over.
        EXPECT_GT(source.base(), text.size() / 2) << "the bytes read were let go";
        EXPECT_LT(source.view().size(), text.size() / 2);
        EXPECT_EQ(children, 80000u);
        EXPECT_EQ(lines_wrong, 0u);
        EXPECT_EQ(out, parsed(text, "r", whole_from));
    }
}

}  // namespace
