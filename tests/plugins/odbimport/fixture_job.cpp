/*
 * Unpacks the zipped fixture job with the program path and arguments that a default reader
 * supplies, and returns the "odb" folder below the target.
 */
#include "fixture_job.h"

#include <gtest/gtest.h>

#include "odb_state.h"
#include "process/process.h"
#include "test_support.h"

namespace dova::odb {

std::filesystem::path unpack_fixture_job(const platform::temp_folder& folder) {
    const auto archive = dova::test::fixture("odb/switch-board-altium26/Switch_Board_ODB.zip");
    const odb_reader reader;
    const auto run =
        platform::run_program(reader.sevenzip_path, unpack_arguments(reader, archive.string(), folder.path().string()));
    // EXPECT records a failure and goes on, as gtest's ASSERT forms cannot be used in a function
    // that returns a value; the returned path may then not exist.
    EXPECT_TRUE(run.started) << "7z is missing (scripts/deps.sh installs p7zip-full)";
    EXPECT_EQ(run.exit_code, 0);
    const std::filesystem::path job = folder.path() / "odb";
    EXPECT_TRUE(std::filesystem::is_directory(job));
    return job;
}

}  // namespace dova::odb
