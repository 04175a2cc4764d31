/*
 * Keeps a sorted list of library names in step with the .gsp files of one folder, and holds the
 * name helpers for numbering and filtering. Every path is built by LibraryPath, which passes the
 * name through CheckLibraryName first, so listing, adding and renaming obey the same rules. The
 * folder is read only while the list is empty: call Reset to have it read again, and list before
 * adding, since an added name alone already stops the reading.
 */
#include "dialogs/pads/shape_libraries.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "fs/fs.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view library_extension = ".gsp";

bool allowed_ascii(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ' ||
           c == u'-' || c == u'_' || c == u'.';
}

// Makes the file empty only when it is not there: O_EXCL never truncates.
void create_empty_once(const fs::path& path) {
    // A failure, whether the file exists or cannot be made, is not reported; the name stays in the
    // list either way.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
}

char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// at must not exceed text.size(), or the unsigned subtraction wraps. Both callers keep to that.
bool same_folded_at(std::u16string_view text, std::size_t at, std::u16string_view filter) {
    if (text.size() - at < filter.size()) return false;
    for (std::size_t k = 0; k < filter.size(); ++k)
        if (fold(text[at + k]) != fold(filter[k])) return false;
    return true;
}

// Compares UTF-16 units, which for characters of the basic plane is code point order.
int code_point_compare(const std::u16string& a, const std::u16string& b) { return a.compare(b); }

}  // namespace

library_name_check CheckLibraryName(std::u16string_view name) {
    if (name.empty()) return library_name_check::empty;
    for (const char16_t c : name)
        if (c < 0x80 && !allowed_ascii(c)) return library_name_check::bad_character;
    // The limit counts code page bytes, not characters: 32 two-byte characters make 64 and fit, 33
    // do not. The order of the checks decides which reason is given, so "..a" is reported as
    // leading_dot.
    const std::optional<std::string> gbk = dova::platform::utf16_to_gbk_exact(name);
    if (!gbk) return library_name_check::bad_character;
    if (gbk->size() > library_name_max_bytes) return library_name_check::too_long;
    if (name.front() == u'.') return library_name_check::leading_dot;
    if (name.find(u"..") != std::u16string_view::npos) return library_name_check::dot_dot;
    return library_name_check::ok;
}

ShapeLibraryList::ShapeLibraryList(fs::path folder, library_collation collate)
    : folder_(std::move(folder)), collate_(std::move(collate)) {}

std::optional<fs::path> ShapeLibraryList::LibraryPath(const std::u16string& name) const {
    if (CheckLibraryName(name) != library_name_check::ok) return std::nullopt;
    // The conversion can be dereferenced because the check above has already made it succeed.
    const std::string utf8 = dova::platform::gbk_to_utf8(*dova::platform::utf16_to_gbk_exact(name));
    return dova::platform::path_inside(folder_, utf8 + std::string(library_extension));
}

bool ShapeLibraryList::RenameLibraryFile(const std::u16string& from, const std::u16string& to) const {
    const std::optional<fs::path> old_path = LibraryPath(from);
    const std::optional<fs::path> new_path = LibraryPath(to);
    if (!old_path || !new_path) return false;
    // RENAME_NOREPLACE: the check for an existing file and the rename are
    // one step, so no file of the new name is ever replaced.
    return ::renameat2(AT_FDCWD, old_path->c_str(), AT_FDCWD, new_path->c_str(), RENAME_NOREPLACE) == 0;
}

void ShapeLibraryList::ListShapeLibraries() {
    if (!names_.empty()) return;
    std::error_code ec;
    // A folder that cannot be opened gives no entries, so the list then ends up with the default
    // name. An error from is_regular_file skips just that entry, because increment sets ec anew.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        // The size test drops a file named only ".gsp", whose library name would be empty.
        if (file.size() <= library_extension.size() || !file.ends_with(library_extension)) continue;
        const std::string stem = file.substr(0, file.size() - library_extension.size());
        // Only a name whose path is this file again: the name is what goes
        // back to the file system and to boardcore.
        const std::u16string name = dova::platform::gbk_to_utf16(dova::platform::utf8_to_gbk(stem));
        const std::optional<fs::path> back = LibraryPath(name);
        if (back && back->filename() == it->path().filename()) names_.push_back(name);
    }
    if (names_.empty()) {
        names_.push_back(default_library_name);
        if (const std::optional<fs::path> p = LibraryPath(default_library_name)) create_empty_once(*p);
    }
    SortShapeLibraries();
}

void ShapeLibraryList::SortShapeLibraries() {
    std::stable_sort(names_.begin(), names_.end(), [this](const std::u16string& a, const std::u16string& b) {
        // Without a collation c is 0 and the code unit order decides alone. As a tie-break it
        // gives names the collation calls equal a fixed order, whatever order the folder lists
        // them in.
        const int c = collate_ ? collate_(a, b) : 0;
        return c != 0 ? c < 0 : code_point_compare(a, b) < 0;
    });
}

int ShapeLibraryList::AddShapeLibrary(const std::u16string& name) {
    // Matches exactly, so names differing only in case are separate libraries.
    const auto found = [&] {
        return static_cast<int>(std::find(names_.begin(), names_.end(), name) - names_.begin());
    };
    if (const int i = found(); i < static_cast<int>(names_.size())) return i;
    const std::optional<fs::path> path = LibraryPath(name);
    if (!path) return -1;
    names_.push_back(name);
    create_empty_once(*path);
    SortShapeLibraries();
    // Sorting may have moved the new name, so its index is looked up again: adding "B" to "A", "C"
    // gives 1.
    return found();
}

std::u16string NextNumberedName(std::u16string_view name) {
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9') --start;
    std::u16string digits(name.substr(start));
    // Decimal increment on the text itself: no width limit.
    int i = static_cast<int>(digits.size()) - 1;
    // Carries from the right. "A099" turns 099 into 100. When every digit was 9, or there was
    // none, i ends at -1 and a 1 goes in front, so "A99" gives "A100".
    for (; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] != u'9') {
            ++digits[static_cast<std::size_t>(i)];
            break;
        }
        digits[static_cast<std::size_t>(i)] = u'0';
    }
    if (i < 0) digits.insert(digits.begin(), u'1');
    const std::size_t lead = std::min(digits.find_first_not_of(u'0'), digits.size() - 1);
    return std::u16string(name.substr(0, start)) + digits.substr(lead);
}

// An empty filter is found in any text, even an empty one.
bool ContainsFolded(std::u16string_view text, std::u16string_view filter) {
    if (filter.size() > text.size()) return false;
    for (std::size_t at = 0; at + filter.size() <= text.size(); ++at)
        if (same_folded_at(text, at, filter)) return true;
    return false;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) { return same_folded_at(text, 0, prefix); }

std::vector<std::u16string> NamesMatchingFilter(const std::vector<std::u16string>& names, std::u16string_view filter) {
    if (filter.empty()) return names;
    std::vector<std::u16string> rows;
    for (const std::u16string& name : names)
        if (StartsWithFolded(name, filter)) rows.push_back(name);
    // The second pass leaves out what the first one took, so no entry appears twice. Filter "sot"
    // on "PAD_SOT", "SOT23" gives "SOT23", "PAD_SOT".
    for (const std::u16string& name : names)
        if (!StartsWithFolded(name, filter) && ContainsFolded(name, filter)) rows.push_back(name);
    return rows;
}
