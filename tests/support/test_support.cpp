/*
 * Gives tests their fixture and module paths, a temporary folder and a way to make writes fail. A
 * missing file or folder is recorded with EXPECT, so the test fails but runs on with the value
 * returned.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace dova::test {

std::filesystem::path fixtures_dir() { return std::filesystem::path(DOVA_FIXTURES_DIR); }

std::filesystem::path fixture(std::string_view relative) {
    auto path = fixtures_dir() / std::filesystem::path(std::string(relative));
    EXPECT_TRUE(std::filesystem::exists(path)) << "missing fixture " << path;
    return path;
}

std::filesystem::path test_module(std::string_view file_name) {
    auto path = std::filesystem::path(DOVA_TEST_MODULES_DIR) / std::filesystem::path(std::string(file_name));
    EXPECT_TRUE(std::filesystem::exists(path)) << "missing test module " << path;
    return path;
}

platform::temp_folder make_test_folder() {
    platform::temp_folder folder;
    EXPECT_TRUE(folder.ok()) << "cannot make a temporary folder";
    return folder;
}

void with_file_size_limit(unsigned long max_bytes, const std::function<void()>& code) {
    rlimit before{};
    // ASSERT leaves the function here, before anything has been changed.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process; ignored, the write itself fails with EFBIG.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again.
    limited.rlim_cur = max_bytes;
    const bool limit_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    EXPECT_TRUE(limit_set);
    if (limit_set) code();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
}

}  // namespace dova::test
