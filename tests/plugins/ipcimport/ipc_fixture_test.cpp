// Real IPC-2581 files against an independent count of what they hold.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>
#include <sstream>

#include "fake_host.h"
#include "fs/fs.h"
#include "ipc_document.h"
#include "process/process.h"
#include "test_painter.h"
#include "test_support.h"

namespace {

using namespace dova;
using test::fake_host;
using kind = test::host_item::kind;

constexpr const char* testcase11 = "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-fabrication.xml";
constexpr const char* stackup = "ipc2581/allegro-testcase11-rigidflex/testcase11-rdgflx-revc-stackup.xml";

// The counts of ipc_counts.py, which reads the XML with Python's own parser.
std::map<std::string, int> python_counts(const std::filesystem::path& file) {
    platform::process_options opt;
    opt.capture_output = true;
    const auto r = platform::run_program("python3", {DOVA_IPC_COUNTS_SCRIPT, file.string()}, opt);
    std::map<std::string, int> counts;
    if (!r.started || r.exit_code != 0) return counts;
    std::istringstream lines(r.output);
    std::string key;
    int value = 0;
    while (lines >> key >> value) counts[key] = value;
    return counts;
}

int32_t read(fake_host& host, const std::filesystem::path& file) {
    return ipc::ipc_read_file(platform::gbk_from_path(file), host.callbacks(), host.work());
}

TEST(IpcFixture, Testcase11AsPythonCountsIt) {
    const auto file = test::fixture(testcase11);
    const auto expected = python_counts(file);
    if (expected.empty()) GTEST_SKIP() << "python3 could not count the file";
    fake_host host;
    ASSERT_EQ(read(host, file), 1);

    EXPECT_EQ(host.board_layer_count(), expected.at("layers") + 1);  // and "Profile"
    EXPECT_EQ(host.layers.at(0).name, "Profile");
    EXPECT_EQ(host.count(kind::flash), expected.at("pads"));
    EXPECT_EQ(host.count(kind::trace), expected.at("polylines") + expected.at("lines") + expected.at("arcs"));
    EXPECT_EQ(host.regions_begun, expected.at("contours"));
    EXPECT_EQ(host.calls_out_of_order, 0);

    // Every item names an aperture the host has; the 0.010 inch line
    // description draws exactly the features that refer to it.
    int ten_mil = 0;
    for (const auto& item : host.items) {
        if (item.type == kind::region) continue;
        const auto* a = host.aperture(item.dcode);
        ASSERT_NE(a, nullptr) << "D" << item.dcode;
        if (item.type == kind::trace && a->primitives.size() == 1 &&
            std::abs(a->primitives[0].size - 0.010) < 1e-9)
            ++ten_mil;
    }
    EXPECT_EQ(ten_mil, expected.at("width:ROUND_10000"));

    // A picture of everything received, to look at.
    const QImage picture = test::paint_host(host, test::window_around(host.bounds(), 1600, 300));
    std::filesystem::create_directories(DOVA_SCREENSHOTS_DIR);
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(DOVA_SCREENSHOTS_DIR) + "/ipc2581-testcase11.png")));
}

TEST(IpcFixture, StackupGivesLayersAndNothingElse) {
    const auto file = test::fixture(stackup);
    fake_host host;
    ASSERT_EQ(read(host, file), 1);
    EXPECT_EQ(host.board_layer_count(), 28 + 1);
    EXPECT_EQ(host.layers.at(0).name, "Profile");
    EXPECT_TRUE(host.items.empty());
    EXPECT_TRUE(host.apertures.empty());
}

}  // namespace
