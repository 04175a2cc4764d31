/*
 * Cuts a file or a block of memory into lines on demand. next() searches the unread bytes for a
 * line feed and calls refill() only when there is none and the source has not ended. Memory mode
 * starts with at_end_ set, so it never reaches refill(), which needs a file.
 */
#include "odb_line_reader.h"

#include <cstring>

#include "fs/plain_file.h"

namespace dova::odb {
namespace {

constexpr std::size_t read_chunk_bytes = std::size_t{256} << 10;

std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

odb_line_reader::odb_line_reader(const std::filesystem::path& path) {
    // A folder, pipe or device would read as an error or never end.
    file_.reset(platform::open_plain_file(path).release());
    // With the end already marked, next() returns false at once and never reads from the null
    // file.
    if (!file_) at_end_ = true;
}

odb_line_reader odb_line_reader::from_bytes(std::string_view bytes) {
    odb_line_reader reader;
    reader.memory_mode_ = true;
    reader.memory_ = bytes;
    reader.at_end_ = true;
    return reader;
}

std::string_view odb_line_reader::unread() const {
    if (memory_mode_) return memory_.substr(pos_);
    return std::string_view(buffer_).substr(pos_);
}

void odb_line_reader::refill() {
    // Consumed bytes go and a partial line moves to the front, where the next chunk completes it.
    // This is what invalidates the line handed out before.
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + read_chunk_bytes);
    const std::size_t got = std::fread(buffer_.data() + old_size, 1, read_chunk_bytes, file_.get());
    buffer_.resize(old_size + got);
    if (got < read_chunk_bytes) at_end_ = true;
}

bool odb_line_reader::next(std::string_view& line) {
    for (;;) {
        const std::string_view rest = unread();
        const std::size_t end = rest.find('\n');
        if (end != std::string_view::npos) {
            pos_ += end + 1;
            ++line_;
            // The length leaves out the line feed but counts a carriage return. While skipping,
            // this is the tail of an over-long line, counted once here.
            if (skipping_ || end > max_line_bytes) {
                skipping_ = false;
                ++skipped_;
                continue;
            }
            line = without_cr(rest.substr(0, end));
            return true;
        }
        if (at_end_) {
            pos_ += rest.size();
            if (skipping_ || rest.size() > max_line_bytes) {
                skipping_ = false;
                ++skipped_;
                ++line_;
                // Everything has been consumed by now, so the next round finds an empty rest and
                // returns false.
                continue;
            }
            if (rest.empty()) return false;
            ++line_;
            line = without_cr(rest);
            return true;
        }
        // Dropping the bytes before refilling keeps the buffer within max_line_bytes plus one
        // chunk, 1.25 MiB.
        if (rest.size() > max_line_bytes) {
            skipping_ = true;
            pos_ += rest.size();
        }
        refill();
    }
}

}  // namespace dova::odb
