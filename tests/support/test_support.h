#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "fs/fs.h"

namespace dova::test {

// The repository's fixtures folder, tests/fixtures: real files made by other tools.
std::filesystem::path fixtures_dir();
// A fixture file by its path below fixtures_dir(); the test fails when it is missing.
std::filesystem::path fixture(std::string_view relative);

// A module built only for tests, by file name: an absolute path into the
// test modules folder, which lies outside the program folder.
std::filesystem::path test_module(std::string_view file_name);

// A private temporary folder for one test, removed when it goes out of scope.
platform::temp_folder make_test_folder();

// Runs the code with writes beyond max_bytes of any file failing, as on a
// full disk (SIGXFSZ ignored meanwhile); the limit and the signal's handler
// are restored after it.
void with_file_size_limit(unsigned long max_bytes, const std::function<void()>& code);

}  // namespace dova::test
