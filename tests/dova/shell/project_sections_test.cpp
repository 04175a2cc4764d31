// The main program's section of the project file, written and read through
// boardcore's block functions over an in-memory stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "services/bom_user_section.h"
#include "shell/files/project_sections.h"

namespace {

// Writing appends at the end, while reading moves on from its own position.
struct memory_stream {
    std::string bytes;
    std::size_t at = 0;
};

std::size_t write_block(const void* data, std::size_t size, std::size_t count, void* file) {
    auto& s = *static_cast<memory_stream*>(file);
    s.bytes.append(static_cast<const char*>(data), size * count);
    return count;
}

std::size_t read_block(void* data, std::size_t size, std::size_t count, void* file) {
    auto& s = *static_cast<memory_stream*>(file);
    // Only whole items are read, as fread counts them: with 2 bytes left, one item of 4 bytes
    // gives 0 and the position stays. A size of 0 is caught before the division.
    const std::size_t whole = std::min(count, size ? (s.bytes.size() - s.at) / size : 0);
    std::memcpy(data, s.bytes.data() + s.at, whole * size);
    s.at += whole * size;
    return whole;
}

class ProjectSections : public ::testing::Test {
protected:
    // The text settings are shared by the whole program, so they are reset before and after each
    // test.
    ProjectSections() { AddTextSettings().reset(); }
    ~ProjectSections() override { AddTextSettings().reset(); }

    static std::string written() {
        memory_stream s;
        WriteTextSettingsSection(&s, write_block);
        return s.bytes;
    }
    static void read(const std::string& bytes) {
        memory_stream s{bytes, 0};
        ReadBomOrTextSection(&s, read_block);
    }
    static add_text_values sample() {
        return {u"1.5", u"0.2", 3, 1, u"板 A1"};
    }
};

TEST_F(ProjectSections, NothingIsWrittenBeforeThePanelExists) {
    EXPECT_EQ(written(), "");
    AddTextSettings().create();
    EXPECT_EQ(written().substr(0, 4), "TXTS");
}

TEST_F(ProjectSections, TheFiveValuesReadBackAsWritten) {
    AddTextSettings().create() = sample();
    const std::string bytes = written();
    // Tag, two strings, two ints, a string: "板" is two bytes in code page 936.
    EXPECT_EQ(bytes.size(), 4u + (4 + 3) + (4 + 3) + 4 + 4 + (4 + 5));
    AddTextSettings().reset();
    read(bytes);
    ASSERT_TRUE(AddTextSettings().exists());
    EXPECT_EQ(AddTextSettings().values(), sample());
}

TEST_F(ProjectSections, OtherTagsAndShortSectionsLeaveThePanelAlone) {
    // The length 9 is given because the text holds zero bytes, at which a plain literal would end.
    for (const std::string& bytes : {std::string(), std::string("TX"), std::string("ABCD\x01\x00\x00\x00z", 9)}) {
        read(bytes);
        EXPECT_FALSE(AddTextSettings().exists());
    }
    // A cut section: what is whole is kept, the rest is empty or unchanged.
    AddTextSettings().create() = sample();
    std::string bytes = written();
    AddTextSettings().reset();
    // These 13 bytes hold the tag, the whole height and half the length of the next string. The
    // line width therefore stays empty and the font row keeps its -1.
    read(bytes.substr(0, 4 + 7 + 2));
    EXPECT_EQ(AddTextSettings().values().height, u"1.5");
    EXPECT_EQ(AddTextSettings().values().line_width, u"");
    EXPECT_EQ(AddTextSettings().values().font_row, -1);
    // A damaged count is refused, not allocated.
    AddTextSettings().reset();
    // The four bytes after the tag are the length 2147483647 in little-endian order, far more than
    // the stream holds.
    read(std::string("TXTS\xff\xff\xff\x7f", 8));
    EXPECT_EQ(AddTextSettings().values().height, u"");
}

TEST_F(ProjectSections, PlacementDataGoesToItsOwnReader) {
    ClearPlacementRows();
    // The flags are shared data and start at 0 here, so the 7 can only come from the byte after
    // the tag.
    BomMatchData().flags = 0;
    read(std::string("BOMu\x07", 5));
    EXPECT_EQ(BomMatchData().flags, 7);
    EXPECT_FALSE(AddTextSettings().exists());
}

}  // namespace
