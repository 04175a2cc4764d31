#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The shape libraries: one file "<name>.gsp" per library in the libraries'
// folder, whose content only boardcore reads and writes. The list holds
// the library names in sorted order; a list index is a position in it.

// Why a typed library name is refused; ok when it is taken.
enum class library_name_check { ok, empty, bad_character, too_long, leading_dot, dot_dot };

// Letters, digits, blank, '-', '_', '.' and characters of code page 936
// (which must keep their exact form), at most 64 bytes in code page 936,
// no leading '.' and no "..". The select-by-name and component library
// dialogs take the same names.
library_name_check CheckLibraryName(std::u16string_view name);
inline constexpr std::size_t library_name_max_bytes = 64;

// Orders two names: negative, 0 or positive. The window program uses the
// user's locale; ties (and the default) go by code point.
using library_collation = std::function<int(const std::u16string&, const std::u16string&)>;

class ShapeLibraryList {
public:
    // folder: where the library files are (user files' "userfiles").
    explicit ShapeLibraryList(std::filesystem::path folder, library_collation collate = {});

    const std::vector<std::u16string>& names() const { return names_; }
    // Forces the next ListShapeLibraries to read the folder again.
    void Reset() { names_.clear(); }

    // Fills an empty list from the folder: every regular file whose name
    // ends exactly in ".gsp" and leads back to its file. A folder without
    // one gets "defaultlib", its file made empty.
    void ListShapeLibraries();
    void SortShapeLibraries();
    // The index of the name after the call: a listed name as it is, a new
    // one added and its file made empty unless one is there already (an
    // unlisted library keeps its content). -1 for a refused name.
    int AddShapeLibrary(const std::u16string& name);

    // The library's file, inside the folder; nothing for a refused name.
    std::optional<std::filesystem::path> LibraryPath(const std::u16string& name) const;
    // Renames the library's file; never replaces a file of the new name
    // (the rename fails then). The list is left as it was: callers read
    // the folder again. False for a refused name or a failed rename.
    bool RenameLibraryFile(const std::u16string& from, const std::u16string& to) const;

private:
    std::filesystem::path folder_;
    library_collation collate_;
    std::vector<std::u16string> names_;
};

inline constexpr char16_t default_library_name[] = u"defaultlib";

// The names that hold the filter (letters A to Z in either case, every
// other character exactly): first, in list order, those that begin with
// it, then the others. An empty filter keeps every name.
std::vector<std::u16string> NamesMatchingFilter(const std::vector<std::u16string>& names, std::u16string_view filter);
// Whether text holds the filter anywhere, or begins with it, compared as
// above.
bool ContainsFolded(std::u16string_view text, std::u16string_view filter);
bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix);

// The name with its trailing decimal number one higher ("NEWPT" gives
// "NEWPT1", "A007" gives "A8"), however many digits it has.
std::u16string NextNumberedName(std::u16string_view name);
