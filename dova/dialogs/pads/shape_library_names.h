#pragma once

#include <string_view>

#include "dialogs/pads/shape_libraries.h"

class QWidget;

// The window program's side of the library names: the user's collation
// and the box for a refused name.

// Library names in the user's locale order, ties by code point.
library_collation LocaleLibraryCollation();

// True for a name the libraries take; otherwise a box says which names
// they take, and false.
bool CheckLibraryNameOrTell(QWidget* parent, std::u16string_view name);
