/*
 * Opens shared libraries and binds their entries by name, with a small built module as the
 * subject. A table pairs each name with a function pointer, and load_and_bind either fills the
 * slots or reports a code and leaves them null. The pinning test leaves the module mapped in the
 * process, so a check that expects it unloaded has to run before that.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dynlib/dynlib.h"
#include "test_support.h"

using namespace dova::platform;

namespace {
using add_fn = int32_t (*)(int32_t, int32_t);
}

// Absolute, as open() refuses relative paths.
std::string sample_module() { return dova::test::test_module("dova_sample.so").string(); }

TEST(DynLib, ProgramFolderIsTheFolderOfTheRunningProgram) {
    const auto folder = program_folder();
    ASSERT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(folder / program_invocation_short_name));
}

TEST(DynLib, BindsAnEntryOfABuiltModuleAndCallsIt) {
    dynamic_library lib;
    add_fn add = nullptr;
    const entry_binding table[] = {bind_slot("dova_sample_add", add)};
    ASSERT_EQ(load_and_bind(lib, sample_module(), table), bind_ok);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(40, 2), 42);
}

TEST(DynLib, MissingEntryGivesCodeTwoAndClearsEveryNamedSlot) {
    dynamic_library lib;
    add_fn add = nullptr;
    add_fn missing = nullptr;
    const entry_binding table[] = {bind_slot("dova_sample_add", add), bind_slot("no_such_entry", missing)};
    // The first entry exists, yet its slot must end null too: the library is closed again, and a
    // pointer into it would dangle.
    EXPECT_EQ(load_and_bind(lib, sample_module(), table), bind_entry_missing);
    EXPECT_EQ(add, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(lib.is_open());
}

TEST(DynLib, MissingFileGivesCodeOne) {
    dynamic_library lib;
    add_fn add = nullptr;
    const entry_binding table[] = {bind_slot("dova_sample_add", add)};
    EXPECT_EQ(load_and_bind(lib, "no_such_module.so", table), bind_library_missing);
    EXPECT_EQ(add, nullptr);
    // A relative name with folders in it is reported with the same code as a missing file.
    EXPECT_EQ(load_and_bind(lib, "../tests/modules/dova_sample.so", table), bind_library_missing);
    EXPECT_EQ(add, nullptr);
}

TEST(DynLib, RefusesRelativePathsAndNamesWithFolders) {
    dynamic_library lib;
    EXPECT_FALSE(lib.open("dova_sample.so"));
    EXPECT_FALSE(lib.open("./dova_sample.so"));
    EXPECT_FALSE(lib.open_in_program_folder("../tests/modules/dova_sample.so"));
    // Even a full path that open() accepts is refused here, since only a bare file name is taken.
    EXPECT_FALSE(lib.open_in_program_folder(sample_module()));
    EXPECT_FALSE(lib.is_open());
}

TEST(DynLib, MovedLibraryKeepsItsEntriesValid) {
    dynamic_library first;
    ASSERT_TRUE(first.open(sample_module()));
    // The handle passes to second, so the entry is looked up there and first no longer counts as
    // open.
    dynamic_library second = std::move(first);
    EXPECT_FALSE(first.is_open());
    auto add = reinterpret_cast<add_fn>(second.symbol("dova_sample_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(1, 2), 3);
}

// A pinned library stays mapped after its last handle is closed; an
// unpinned one goes. Nothing is pinned while closed.
TEST(DynLib, APinnedLibraryOutlivesItsHandles) {
    dynamic_library lib;
    EXPECT_FALSE(lib.pin());
    ASSERT_TRUE(lib.open(sample_module()));
    lib.close();
    // Shows that closing really unmaps the module when it is not pinned; otherwise the last check
    // would prove nothing about pin().
    ASSERT_FALSE(library_is_loaded(sample_module()));

    ASSERT_TRUE(lib.open(sample_module()));
    EXPECT_TRUE(lib.pin());
    lib.close();
    EXPECT_TRUE(library_is_loaded(sample_module()));
}
