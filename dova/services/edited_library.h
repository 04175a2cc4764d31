#pragma once

#include <string>

// The library file whose template the edit centre has open: written by the
// shape library window when it opens a template for editing, read by the
// edit centre when it saves the edited outline back. Empty while no
// template is open. One value for the whole program.
std::u16string& EditedLibraryPath();
