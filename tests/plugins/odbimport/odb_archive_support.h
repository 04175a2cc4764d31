#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dova::odb::test {

// Writes a ustar archive entry by entry, names and link targets exactly as
// given, so a test can build archives no honest tool would make.
class tar_writer {
public:
    void add_file(std::string_view name, std::string_view content);
    void add_folder(std::string_view name);
    void add_symlink(std::string_view name, std::string_view target);
    void add_hardlink(std::string_view name, std::string_view target);
    // The archive with its two closing zero blocks.
    void save(const std::filesystem::path& path) const;

private:
    void add(std::string_view name, char type, std::string_view link, std::string_view content);
    std::string bytes_;
};

// PATH set to folder (first, or alone) for the life of the object.
class path_override {
public:
    path_override(const std::filesystem::path& folder, bool keep_rest);
    ~path_override();
    path_override(const path_override&) = delete;
    path_override& operator=(const path_override&) = delete;

private:
    std::string old_;
};

// Writes an executable shell script named name into folder.
void write_script(const std::filesystem::path& folder, std::string_view name, std::string_view body);

// Every entry below folder (links not followed) with its kind and size, to
// compare a folder before and after.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

// Runs a program in folder and checks that it ended with code 0.
void run_in(const std::filesystem::path& folder, const std::string& program, const std::vector<std::string>& args);

}  // namespace dova::odb::test
