#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "feature_host.h"
#include "fs/fs.h"
#include "odb_step_layers.h"
#include "test_support.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;
using kind = test::host_item::kind;

void write(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::save_file_atomically(path, bytes));
}

// A job tree made here: folders in lower case under upper-case matrix
// names, a features file left compressed, a layer without features and one
// without a folder, user symbols with and without a features file, and
// only a bottom components file.
TEST(OdbStepLayers, ReadsTheStepsFilesFromTheJobTree) {
    const platform::temp_folder folder = dova::test::make_test_folder();
    const fs::path job = folder.path() / "job";
    const fs::path layers = job / "steps/pcb/layers";
    fs::create_directories(layers / "top_layer");
    fs::copy_file(dova::test::fixture("odb/made/top_layer-features.Z"), layers / "top_layer/features.Z");
    fs::create_directories(layers / "empty");
    write(layers / "comp_+_bot/components", "UNITS=MM\nCMP 0 25.4 50.8 90 N U1 P1 ;0=1\n");
    write(job / "symbols/Sym1/features", "$0 r50\nP 1 0 0 P 0 0\n");
    fs::create_directories(job / "symbols/nofeatures");
    // A symbol's features compressed alone are unpacked as a layer's are;
    // one that is no compressed file gives no symbol.
    fs::create_directories(job / "symbols/zipped");
    fs::copy_file(dova::test::fixture("odb/made/top_layer-features.Z"), job / "symbols/zipped/features.Z");
    write(job / "symbols/broken/features.Z", "not a compressed file");

    feature_host h;
    odb_reader reader;
    reader.temp_folder = folder.path().string();
    reader.job_folder = job.string();
    reader.step_name = "PCB";
    for (const char* name : {"TOP_LAYER", "EMPTY", "GONE"}) reader.matrix_layers.emplace_back().name = name;

    read_user_symbols(h.state, reader);
    ASSERT_EQ(reader.user_symbols.symbols().size(), 2u);
    const odb_user_symbol* sym = reader.user_symbols.find("Sym1");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->primitives.size(), 1u);
    const odb_user_symbol* zipped = reader.user_symbols.find("zipped");
    ASSERT_NE(zipped, nullptr);
    odb_user_symbol plain;
    odb_read_user_symbol(plain, "zipped", job / "symbols/zipped/features");
    EXPECT_GT(plain.primitives.size(), 100u);
    EXPECT_EQ(zipped->primitives.size(), plain.primitives.size());
    EXPECT_EQ(reader.user_symbols.find("broken"), nullptr);
    const int32_t progress_after_symbols = h.state.odb_progress;

    read_components(h.state, reader);
    EXPECT_TRUE(reader.components.top.empty());
    ASSERT_EQ(reader.components.bottom.size(), 1u);
    EXPECT_EQ(reader.components.bottom[0].name, "U1");
    EXPECT_NEAR(reader.components.bottom[0].x, 1, 1e-12);

    read_layer_features(h.state, reader);
    EXPECT_TRUE(fs::is_regular_file(layers / "top_layer/features"));
    EXPECT_EQ(h.state.odb_progress, progress_after_symbols + 5);  // one run of 7z
    EXPECT_EQ(h.host.board_layer_count(), 3 + 13);
    EXPECT_EQ(h.items_on("TOP_LAYER").size(), 80u + 101u);
    EXPECT_EQ(h.host.count(kind::arc_region), 137);
    EXPECT_TRUE(h.items_on("EMPTY").empty());
    EXPECT_TRUE(h.items_on("GONE").empty());
    EXPECT_EQ(h.host.layers.back().name, "GONE");
}

}  // namespace
}  // namespace dova::odb
