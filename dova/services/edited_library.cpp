/*
 * Hands out a reference to one function-local string, constructed on the first call.
 */
#include "services/edited_library.h"

std::u16string& EditedLibraryPath() {
    static std::u16string path;
    return path;
}
