/*
 * Checks shared by the reader tests: one turns recorded flashes into a list of holes, the other
 * feeds a reader truncated copies of a file and compares its memory entry with its path entry. The
 * reader comes in as two callables, so the same check serves any format.
 */
#include "reader_checks.h"

#include <gtest/gtest.h>

#include <random>

#include "fs/fs.h"
#include "test_support.h"

namespace dova::test {

std::vector<drill_hole> flashed_holes(const fake_host& host) {
    std::vector<drill_hole> out;
    for (const host_item& it : host.items) {
        if (it.type != host_item::kind::flash) continue;
        const host_aperture* a = host.aperture(it.dcode);
        // An unknown aperture number also ends up as -1.
        const bool round = a && a->primitives.size() == 1 && a->primitives[0].type == host_primitive::shape::circle;
        out.push_back({it.x, it.y, round ? a->primitives[0].size : -1});
    }
    return out;
}

void check_random_cuts(const std::filesystem::path& file, unsigned seed, int cuts,
                       const std::function<read_outcome(std::string_view bytes)>& read_bytes,
                       const std::function<int32_t(const std::filesystem::path& part_file)>& read_path) {
    const auto bytes = platform::read_file(file);
    // An empty file would make the upper limit below wrap around.
    ASSERT_TRUE(bytes && !bytes->empty()) << file;
    const auto folder = make_test_folder();
    // The part keeps the original file name, so a reader that looks at the extension sees the same
    // one.
    const std::filesystem::path part_file = folder.path() / file.filename();
    std::mt19937 random(seed);
    for (int k = 0; k < cuts; ++k) {
        // The cut is at most size - 1, so a part always lacks at least one byte and may be empty.
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, bytes->size() - 1)(random);
        SCOPED_TRACE(file.filename().string() + " cut at " + std::to_string(cut));
        const std::string part = bytes->substr(0, cut);
        const read_outcome r = read_bytes(part);
        EXPECT_TRUE(r.complete || !r.error.empty());
        ASSERT_TRUE(platform::save_file_atomically(part_file, part));
        EXPECT_EQ(read_path(part_file), r.recognised && r.complete ? 1 : 0);
    }
}

}  // namespace dova::test
