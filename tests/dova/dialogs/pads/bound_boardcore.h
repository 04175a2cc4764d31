#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dynlib/dynlib.h"
#include "services/gbk_text.h"
#include "services/library_bindings.h"

// The built boardcore.so and its siblings, bound once from the program
// folder as the program binds them.
inline const BoardcoreExportTable& real_core() {
    struct bound_libraries {
        std::string folder = WideToGbk(dova::platform::program_folder().u16string());
        LibraryBindings bindings{folder, [](std::string_view) {}};
        boardcore_bind_result bound = bindings.BindBoardcoreLibrary({});
    };
    static bound_libraries libraries;
    EXPECT_TRUE(libraries.bound.library_error.empty()) << libraries.bound.library_error;
    return libraries.bindings.boardcore();
}
