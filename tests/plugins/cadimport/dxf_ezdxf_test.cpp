// Our reader against ezdxf on real drawings: the same entities per kind and
// layer, in model space and per block, and every field the importer reads
// equal within 1e-9; ezdxf's binary copies give the same records as their
// text originals.

#include <gtest/gtest.h>

#include <map>

#include "dxf_dump.h"
#include "test_support.h"

namespace dova::dxf {
namespace {

constexpr double field_tolerance = 1e-9;  // relative to the field's size, at least 1

const char* const fixtures[] = {
    "dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf",
    "dxf/minnowboard-turbot-b-f400/TurbotB_F400.dxf",
    "dxf/minnowboard-turbot-a-library/female.dxf",
};

class DxfAgainstEzdxf : public ::testing::TestWithParam<const char*> {};

std::vector<std::string> ezdxf_dump(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto out = folder / "ezdxf.txt";
    std::string message;
    EXPECT_TRUE(test::run_ezdxf({"dump", file.string(), out.string()}, message)) << message;
    return test::file_lines(out);
}

std::vector<std::string> our_dump(const std::filesystem::path& file, dxf_format format) {
    const auto read = test::read_file(file);
    EXPECT_TRUE(read.result.ok) << read.result.message << " at " << read.result.error_offset;
    EXPECT_EQ(read.result.format, format);
    return test::dump_lines(read.doc);
}

// The entity and block lines of a dump by space ("*" or a block's name).
std::map<std::string, std::vector<std::string>> by_space(const std::vector<std::string>& dump) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& line : dump) {
        const auto first_tab = line.find('\t');
        const auto kind = line.substr(0, first_tab);
        if (kind != "E" && kind != "BLOCK") continue;
        const auto second_tab = line.find('\t', first_tab + 1);
        out[line.substr(first_tab + 1, second_tab - first_tab - 1)].push_back(line);
    }
    return out;
}

// Text and binary: ours against ezdxf's for each, and the binary copy's
// records equal to the text original's (ezdxf adds blocks of its own to
// the copy, so only the original's spaces are compared).
void compare_with_ezdxf(const std::filesystem::path& text, const std::filesystem::path& folder) {
    const auto theirs = ezdxf_dump(text, folder);
    ASSERT_GT(theirs.size(), 10u);
    const auto ours = our_dump(text, dxf_format::text);
    EXPECT_EQ(test::first_difference(ours, theirs, field_tolerance), "");

    const auto binary = folder / "copy.dxf";
    std::string message;
    ASSERT_TRUE(test::run_ezdxf({"binary", text.string(), binary.string()}, message)) << message;
    // ezdxf writes R12 drawings with one-byte group codes, later ones with
    // two: after the sentinel, code 0 is one zero byte or two.
    const auto bytes = platform::read_file(binary);
    ASSERT_TRUE(bytes && bytes->size() > 24);
    const bool r12 = test::read_file(text).result.version <= "AC1009";
    EXPECT_EQ((*bytes)[23], r12 ? 'S' : '\0');

    const auto ours_binary = our_dump(binary, dxf_format::binary);
    EXPECT_EQ(test::first_difference(ours_binary, ezdxf_dump(binary, folder), field_tolerance), "");
    const auto binary_spaces = by_space(ours_binary);
    for (const auto& [space, lines] : by_space(ours)) {
        SCOPED_TRACE(space);
        const auto found = binary_spaces.find(space);
        ASSERT_NE(found, binary_spaces.end());
        EXPECT_EQ(test::first_difference(found->second, lines, 0.0), "");
    }
}

TEST_P(DxfAgainstEzdxf, TextAndBinaryGiveWhatEzdxfReads) {
    const auto folder = dova::test::make_test_folder();
    compare_with_ezdxf(dova::test::fixture(GetParam()), folder.path());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfAgainstEzdxf, ::testing::ValuesIn(fixtures));

TEST(DxfAgainstEzdxf, SampleOfEveryKindTheImporterReads) {
    const auto folder = dova::test::make_test_folder();
    const auto text = folder.path() / "sample.dxf";
    std::string message;
    ASSERT_TRUE(test::run_ezdxf({"sample", text.string()}, message)) << message;
    compare_with_ezdxf(text, folder.path());
}

TEST(DxfAgainstEzdxf, MinnowMaxCounts) {
    const auto read = test::read_file(dova::test::fixture("dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf"));
    ASSERT_TRUE(read.result.ok);
    EXPECT_EQ(read.result.version, "AC1009");
    std::map<std::string_view, int> kinds;
    for (const auto& e : read.doc.entities) ++kinds[entity_kind(e)];
    EXPECT_EQ(kinds, (std::map<std::string_view, int>{{"CIRCLE", 1561}, {"POLYLINE", 1331}, {"TEXT", 14}, {"INSERT", 1}}));
    EXPECT_EQ(read.doc.blocks.size(), 8u);
}

}  // namespace
}  // namespace dova::dxf
