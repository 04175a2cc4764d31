// Real drawings, text and their binary copies, read into the kept drawing on
// the recording host: as many entities in model space and in each block as
// ezdxf finds.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>

#include "cad_import.h"
#include "dxf_dump.h"
#include "fake_host.h"
#include "test_support.h"

namespace dova::cad {
namespace {

const char* const fixtures[] = {
    "dxf/minnowmax-a1/MinnowMax_RevA1_FAB.dxf",
    "dxf/minnowboard-turbot-b-f400/TurbotB_F400.dxf",
    "dxf/minnowboard-turbot-a-library/female.dxf",
};

// ezdxf's entity count per space ("*" model space, else the block's name),
// with every block it finds in the file present, empty or not.
std::map<std::string, std::size_t> ezdxf_counts(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto out = folder / "ezdxf.txt";
    std::string message;
    EXPECT_TRUE(dxf::test::run_ezdxf({"dump", file.string(), out.string()}, message)) << message;
    std::map<std::string, std::size_t> counts;
    for (const std::string& line : dxf::test::file_lines(out)) {
        std::istringstream in(line);
        std::string tag, space;
        std::getline(in, tag, '\t');
        std::getline(in, space, '\t');
        if (tag == "BLOCK") counts[space] += 0;
        if (tag != "COUNT") continue;
        std::string kind, layer, n;
        std::getline(in, kind, '\t');
        std::getline(in, layer, '\t');
        std::getline(in, n, '\t');
        counts[space] += std::stoul(n);
    }
    return counts;
}

// The layouts' own blocks, in any case, as the script leaves them out.
bool layout_block(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "*MODEL_SPACE" || name == "*PAPER_SPACE" || name == "$MODEL_SPACE" || name == "$PAPER_SPACE";
}

void check_file(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto theirs = ezdxf_counts(file, folder);
    ASSERT_TRUE(theirs.count("*"));

    test::fake_host host;
    cad_import import;
    import.set_callbacks(host.callbacks());
    ASSERT_EQ(import.read(file.c_str(), host.work()), 1);
    const dx_drawing* d = import.drawing();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->model_space().entities.size(), theirs.at("*"));
    std::size_t blocks = 0;
    for (const auto& b : d->blocks()) {
        if (layout_block(b->block.name)) continue;
        ++blocks;
        SCOPED_TRACE(b->block.name);
        ASSERT_TRUE(theirs.count(b->block.name));
        EXPECT_EQ(b->entities.size(), theirs.at(b->block.name));
        EXPECT_EQ(d->find_block(b->block.name), b.get());
    }
    EXPECT_EQ(blocks + 1, theirs.size());
    // After the pass every layer forgets its host layer.
    for (const dx_layer_record& l : d->layers()) EXPECT_EQ(l.host_layer, nullptr);
    EXPECT_EQ(import.end(), 1);
    EXPECT_EQ(import.drawing(), nullptr);
}

class CadFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(CadFixtures, KeepsWhatEzdxfFindsTextAndBinary) {
    const auto folder = test::make_test_folder();
    const auto text = test::fixture(GetParam());
    {
        SCOPED_TRACE("text");
        check_file(text, folder.path());
    }
    const auto binary = folder.path() / "copy.dxf";
    std::string message;
    ASSERT_TRUE(dxf::test::run_ezdxf({"binary", text.string(), binary.string()}, message)) << message;
    SCOPED_TRACE("binary");
    check_file(binary, folder.path());
}

INSTANTIATE_TEST_SUITE_P(Drawings, CadFixtures, ::testing::ValuesIn(fixtures));

}  // namespace
}  // namespace dova::cad
