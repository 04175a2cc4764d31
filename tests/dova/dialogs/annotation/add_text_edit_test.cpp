// The add-text panel's slots, faces and its step to the text tool, without
// a window: slot files read back by an independent script, the settings of
// each slot, and what reaches the text tool for the stroke font and for a
// system face through a stand-in outline service.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/annotation/add_text_edit.h"
#include "services/program_texts.h"
#include "test_support.h"
#include "text_files_support.h"
#include "tools/stroke_text_writer.h"

namespace {

// The stand-in outline service: what it was asked, and two entries back.
struct service_call {
    // The defaults are overwritten as a whole on each call, so a test sees only the latest
    // request.
    int32_t index = -1;
    double height = 0.0;
    std::u16string text;
    bool filled = false;
    std::u16string face;
};
// Emptied by the fixture's constructor, so having no value means the service was not called in the
// current test.
std::optional<service_call> last_call;
geo_point square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Static storage keeps the returned pointer valid after the call, but the next call overwrites the
// same two records.
host_primitive service_records[2];

host_primitive* fake_service(int32_t index, double height, double, const char16_t* const* text, int32_t,
                             int32_t* count, bool filled) {
    // Reads just the first string of the text array, and takes the face from the global at the
    // moment of the call, so the panel has to set that face beforehand.
    last_call = service_call{index, height, *text, filled, CurrentTextFontFace()};
    for (host_primitive& r : service_records) {
        r = host_primitive{};
        r.kind = 4;
        r.points = square;
        r.count = 4;
    }
    *count = 2;
    return service_records;
}

class AddTextEdit : public ::testing::Test {
protected:
    AddTextEdit() {
        env.Load(folder.path() / "env_dova.ini");
        links.env = &env;
        links.slot_folder = folder.path();
        // Read from the member at each call; 25.4 makes the panel work in millimetres while stored
        // and forwarded sizes are in inches.
        links.unit_factor = [this] { return unit_factor; };
        // The file name without folder and extension, panel7, is what the job placeholder turns
        // into.
        links.project_path = [] { return std::string("/boards/w/panel7.dova"); };
        links.faces = [] { return std::vector<std::u16string>{u"Arial", u"宋体", u"@宋体", u"DejaVu Sans", u"黑体"}; };
        // Accepts the face with the leading @ too, so its absence from the panel's list is the
        // panel's own filtering.
        links.writes_chinese = [](std::u16string_view f) { return f == u"宋体" || f == u"@宋体" || f == u"黑体"; };
        links.outlines = &fake_service;
        // Copies the records, since the span may point at the service's static ones, and adds one
        // entry per call so that tests can count placements.
        links.place = [this](std::span<const host_primitive> r) { placed.emplace_back(r.begin(), r.end()); };
        last_call.reset();
    }

    // The typed strings and the parsed numbers are separate fields, so a test that changes a size
    // sets both when both matter. At 25.4 the defaults are 0.1 inch high and 0.01 inch wide.
    add_text_form form(std::u16string text, int row = 0) {
        add_text_form f;
        f.height_text = u"2.54";
        f.width_text = u"0.254";
        f.height = 2.54;
        f.width = 0.254;
        f.text = std::move(text);
        f.font_row = row;
        return f;
    }

    dova::platform::temp_folder folder = dova::test::make_test_folder();
    CIni env;
    double unit_factor = 25.4;
    add_text_links links;
    std::vector<std::vector<host_primitive>> placed;
};

TEST_F(AddTextEdit, SlotFilesAreByteExactForAnotherReader) {
    add_text_edit e(links);
    // Loading a slot also makes it the one that SaveTextSlot writes, here adtext2.bn; slot 1 uses
    // adtext.bn.
    e.LoadTextSlot(2);
    // The saved face comes from this global, as the form carries only a row number.
    CurrentTextFontFace() = u"DejaVu Sans";
    add_text_form f = form(u"AB\r\n面积");
    // The file keeps 11 characters, so the final zero is lost and the script reads 0.123456789.
    f.height_text = u"0.1234567890";  // 12 characters
    f.height = 0.123456789;
    e.SaveTextSlot(f);
    bool ok = false;
    const auto lines = run_text_files_tool("read-slot", folder.path() / "adtext2.bn", &ok);
    ASSERT_TRUE(ok) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines, (std::vector<std::string>{"height=0.123456789", "width=0.254", "face=DejaVu Sans",
                                               "text=" + tool_text(u"AB\r\n面积")}));
    // The height key keeps the whole value, in inches.
    EXPECT_DOUBLE_EQ(env.GetDouble("addtextfont", "fontheightinch2", 0), 0.123456789 / 25.4);
}

TEST_F(AddTextEdit, LongTextsComeBackWhole) {
    add_text_edit e(links);
    e.LoadTextSlot(1);
    std::u16string text;
    // The repeating alphabet makes a dropped or shifted stretch show up as a mismatch, not only as
    // a wrong length.
    for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char16_t>(u'A' + i % 26));
    e.SaveTextSlot(form(text));
    EXPECT_EQ(e.LoadTextSlot(1).text, text);
}

TEST_F(AddTextEdit, EachSlotRestoresItsOwnKeys) {
    add_text_edit e(links);
    for (int slot = 1; slot <= 3; ++slot) {
        e.LoadTextSlot(slot);
        add_text_form f = form(u"slot " + std::u16string(1, static_cast<char16_t>(u'0' + slot)), slot - 1);
        // Gives 0.1, 0.2 and 0.3 inch; slot 3, for example, is 7.62 mm.
        f.height = 0.1 * slot * unit_factor;
        f.mirror = slot - 1;
        e.SaveTextSlot(f);
    }
    EXPECT_EQ(env.GetInt("addtextfont", "fontid3", -1), 2);
    EXPECT_EQ(env.GetInt("addtextfont", "fontmir3", -1), 2);
    // Read back in a different order from the writing, so that values left over from the
    // previously loaded slot would be noticed.
    for (int slot : {3, 1, 2}) {
        SCOPED_TRACE(slot);
        const add_text_form f = e.LoadTextSlot(slot);
        EXPECT_EQ(e.slot(), slot);
        EXPECT_EQ(f.font_row, slot - 1);
        EXPECT_EQ(f.mirror, slot - 1);
        // Compared with a tolerance because the height is divided into inches for storage and
        // multiplied back.
        EXPECT_NEAR(f.height, 0.1 * slot * unit_factor, 1e-9);
        EXPECT_EQ(f.text, u"slot " + std::u16string(1, static_cast<char16_t>(u'0' + slot)));
    }
    // After 3 comes 1.
    e.LoadTextSlot(3);
    EXPECT_EQ(e.NextTextSlot().text, u"slot 1");
}

TEST_F(AddTextEdit, NewSlotsShowTheDefaults) {
    add_text_edit e(links);
    const add_text_form f = e.LoadTextSlot(1);
    EXPECT_EQ(f.text, u"");
    EXPECT_EQ(f.font_row, 0);
    EXPECT_EQ(f.height_text, u"1.524000");  // 0.06 inch in millimetres
    EXPECT_EQ(e.DisplaySize(), 4);
    // A stored 12 is not taken as a size; the answer stays 4.
    env.WriteInt("CDialog_addtext", "CDialog_addtext_fontid", 12);
    EXPECT_EQ(e.DisplaySize(), 4);
}

TEST_F(AddTextEdit, FacesAreTheFirstAndThoseWritingChinese) {
    add_text_edit e(links);
    e.LoadTextSlot(1);
    std::vector<std::u16string> names;
    for (const add_text_face& f : e.faces()) names.push_back(f.name);
    // Arial stays because it comes first, although it writes no Chinese. DejaVu Sans fails the
    // Chinese test, and the @ face is dropped although it passes.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Arial", u"宋体", u"黑体"}));
    // Row 0 is the built-in stroke font, so system faces start at row 1: row 3 is faces()[2], and
    // row 4 lies past the end and gives an empty string.
    EXPECT_EQ(e.FontRowText(0), u"DOVA Line");
    EXPECT_EQ(e.FontRowText(3), u"黑体");
    EXPECT_EQ(e.FontRowText(4), u"");
}

TEST_F(AddTextEdit, StrokeFontTextsReachTheTextTool) {
    dova::tools::StrokeTextWriter writer;
    // Set before the panel is built from links.
    links.writer = &writer;
    add_text_edit e(links);
    e.LoadTextSlot(1);
    // The second argument is the display size, which is stored under CDialog_addtext_fontid below.
    ASSERT_TRUE(e.ApplyText(form(u"R1 $$job"), 6));
    ASSERT_EQ(placed.size(), 1u);
    // "R1 panel7": R 3, 1 1, p 2, a 2, n 2, e 1, l 1, 7 2 strokes.
    EXPECT_EQ(placed[0].size(), 14u);
    for (const host_primitive& r : placed[0]) {
        // Packed records: their fields are read by value.
        const int32_t kind = r.kind, count = r.count;
        const double size = r.size;
        EXPECT_EQ(kind, 11);
        EXPECT_DOUBLE_EQ(size, 0.01);  // 0.254 mm
        // A stroke needs at least two points to have any length.
        EXPECT_GT(count, 1);
    }
    EXPECT_DOUBLE_EQ(dova::tools::TextStrokeWidth().load(), 0.01);
    EXPECT_EQ(env.GetInt("CDialog_addtext", "CDialog_addtext_fontid", -1), 6);
    // Row 0 bypasses the outline service altogether.
    EXPECT_FALSE(last_call.has_value());
    // The slot keeps the text as typed, placeholders and all.
    EXPECT_EQ(e.LoadTextSlot(1).text, u"R1 $$job");
}

TEST_F(AddTextEdit, SystemFacesGoThroughTheOutlineService) {
    add_text_edit e(links);
    e.LoadTextSlot(1);
    for (bool hollow : {false, true}) {
        SCOPED_TRACE(hollow);
        // Each pass must find exactly one placement, so the first pass's records are removed.
        placed.clear();
        // The placeholder is spelled with a capital here and still expands, so its case does not
        // matter.
        add_text_form f = form(u"$$Job\r\nB", 2);  // 宋体, the service's second face
        f.hollow = hollow;
        ASSERT_TRUE(e.ApplyText(f, 4));
        ASSERT_TRUE(last_call.has_value());
        // Form rows count the stroke font as row 0 and the service does not, so row 2 becomes
        // index 1.
        EXPECT_EQ(last_call->index, 1);
        EXPECT_DOUBLE_EQ(last_call->height, 0.1);
        EXPECT_EQ(last_call->text, u"panel7\r\nB");
        EXPECT_EQ(last_call->filled, !hollow);
        EXPECT_EQ(last_call->face, u"宋体");
        ASSERT_EQ(placed.size(), 1u);
        // Both of the service's records arrive in a single place call.
        EXPECT_EQ(placed[0].size(), 2u);
    }
    // The hollow pass ran last, so its setting is the one left in the file.
    EXPECT_EQ(env.GetInt("addtextfont", "m_font_empty", -1), 1);
}

TEST_F(AddTextEdit, EmptyTextsAreSavedButNotPlaced) {
    add_text_edit e(links);
    e.LoadTextSlot(1);
    add_text_form f = form(u"");
    f.height_text = u"9.9";
    // The false result speaks only of placing: the slot file checked below is written all the
    // same.
    EXPECT_FALSE(e.ApplyText(f, 4));
    EXPECT_TRUE(placed.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "adtext.bn"));
    // A text the stroke font writes nothing of is not placed either.
    EXPECT_FALSE(e.ApplyText(form(u"   "), 4));
    EXPECT_TRUE(placed.empty());
}

TEST(AddTextSlotFile, ReadsFieldsUpToTheirFirstZero) {
    add_text_slot_file s{u"123456789012345", u"0.1", std::u16string(40, u'F'), u"abc"};
    std::string bytes = WriteAddTextSlotBytes(s);
    // 256 bytes precede the text. Three UTF-16 characters and a zero take 8 bytes, counted twice,
    // for 272 in all.
    EXPECT_EQ(bytes.size(), 256u + 2 * (2 * 3 + 2));
    const add_text_slot_file back =
        ReadAddTextSlotBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Fifteen characters went in and eleven come back, leaving room for a closing zero; the face
    // below fills its 32 places without one.
    EXPECT_EQ(back.height_text, u"12345678901");
    EXPECT_EQ(back.width_text, u"0.1");
    EXPECT_EQ(back.face, std::u16string(32, u'F'));  // the whole field, no zero in it
    EXPECT_EQ(back.text, u"abc");
    // Cut files give what they hold.
    for (std::size_t cut : {0u, 5u, 100u, 257u, 259u}) {
        // 0, 5 and 100 end before the text begins, while 257 and 259 leave one and three bytes of
        // it, splitting a character in half. The reader must stay within the span it is given.
        const add_text_slot_file part =
            ReadAddTextSlotBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), cut));
        EXPECT_LE(part.text.size(), 3u);
    }
}

}  // namespace
