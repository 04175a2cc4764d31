// The clearance check against polycalc with probes
// (tests/boardcore/output/probing_polycalc.cpp): a pair search that fails
// is never taken for a clean board, and no check leaves a file behind in
// the program or user-files folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "document/bindings/polycalc_binding.h"
#include "dynlib/dynlib.h"
#include "fs/fs.h"
#include "net_board.h"
#include "test_support.h"

using namespace dova::boardcore;
using dova::test::mm;
using dova::test::net_board;

namespace {

struct probes {
    dova::platform::dynamic_library lib;
    void (*set_failing)(bool, bool, bool) = nullptr;
    probes() {
        const auto path = dova::test::test_module("probing_polycalc.so");
        if (bind_polycalc_file(path.string()) != 0 || !lib.open(path)) return;
        set_failing = reinterpret_cast<void (*)(bool, bool, bool)>(lib.symbol("probe_set_failing"));
    }
};

std::set<std::filesystem::path> listing(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) out.insert(e.path());
    return out;
}

TEST(ClearanceProbe, FailedPairSearchAddsNothingAndLeavesNoFile) {
    static probes p;
    ASSERT_TRUE(p.set_failing);
    const auto program = dova::platform::program_folder();
    const auto user = dova::platform::user_files_folder();
    const auto program_before = listing(program);
    const auto user_before = listing(user);

    net_board b;
    gbr_layer& top = b.layer(11, "top");
    gbr_layer& other = b.layer(11, "other");
    net_board::pad(top, 0, 0);
    net_board::pad(top, 1.6, 0);
    net_board::pad(other, 0, 1.7);
    p.set_failing(true, false, false);
    EXPECT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), 0);
    EXPECT_EQ(b.w->check_clearance_ex(1, nullptr, mm(0.25)), 0);
    EXPECT_EQ(b.w->check_clearance_two_layers(0, 1, mm(0.25), 1, 1), 0);
    EXPECT_EQ(b.w->layer_count(), 2);
    // The same board checks once the search works.
    p.set_failing(false, false, false);
    EXPECT_EQ(b.w->check_clearance(0, nullptr, mm(0.25)), 1);
    EXPECT_EQ(b.w->check_clearance_two_layers(0, 1, mm(0.25), 1, 1), 1);
    EXPECT_EQ(b.w->layer_count(), 6);

    EXPECT_EQ(listing(program), program_before);
    EXPECT_EQ(listing(user), user_before);
}

}  // namespace
