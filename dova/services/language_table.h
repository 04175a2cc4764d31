#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "services/ini_store.h"

// Every visible text is looked up by section, key and built-in default. A
// text the files lack is added with its default the first time it is asked
// for, so a language file fills itself with the program's wording.
//
// The shipped language file may lie in a folder the user cannot write (an
// installed copy). It is then only read, and the texts it lacks go to the
// user's own copy, which is read over it.
class language_table {
public:
    // The language file is read and written in place.
    void Load(const std::filesystem::path& file);
    // The shipped file is only read; the user's copy is read over it and
    // takes the added texts (its folder is made at the first save).
    void Load(const std::filesystem::path& shipped, const std::filesystem::path& user_copy);

    // The text stored for the key, the user's copy first; when neither file
    // holds a non-empty one, the default, which is stored and saved.
    std::u16string GetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view default_text);

private:
    CIni_utf8 shipped_;
    CIni_utf8 user_;
};
