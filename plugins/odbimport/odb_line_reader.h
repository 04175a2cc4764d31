#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace dova::odb {

// The lines of an ODB++ text file, or of bytes in memory, each without its
// line end: a line feed ends a line and a carriage return right before it
// goes with it, so CR LF and LF files read alike. A last line without a
// line end is a line all the same. Knows nothing of what the lines hold.
//
// A line longer than max_line_bytes is no record that any ODB++ writer
// makes: it is skipped whole (never cut into pieces that would read as
// records of their own) and counted, without holding more than that much of
// it in memory.
class odb_line_reader {
public:
    static constexpr std::size_t max_line_bytes = std::size_t{1} << 20;

    // A file that cannot be opened, or is not a regular file, has no lines.
    explicit odb_line_reader(const std::filesystem::path& path);
    // Lines of bytes that outlive the reader.
    static odb_line_reader from_bytes(std::string_view bytes);

    bool is_open() const { return memory_mode_ || file_ != nullptr; }
    // The next line, valid until the following call; false at the end.
    bool next(std::string_view& line);
    std::size_t skipped_lines() const { return skipped_; }
    // The number (from 1) of the line next() gave last, skipped lines counted.
    std::size_t line_number() const { return line_; }

private:
    odb_line_reader() = default;
    struct file_closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string_view unread() const;
    void refill();

    std::unique_ptr<std::FILE, file_closer> file_;
    bool memory_mode_ = false;
    std::string_view memory_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool at_end_ = false;
    bool skipping_ = false;  // inside an over-long line, dropping its bytes
    std::size_t skipped_ = 0;
    std::size_t line_ = 0;
};

}  // namespace dova::odb
