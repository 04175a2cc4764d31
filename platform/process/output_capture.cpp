/*
 * Puts a file in memory in the place of descriptor 1, later restores the old descriptor and copies
 * the file out to it, keeping the tail for the caller. Working on the descriptor catches printf
 * and direct writes alike, but stdio's buffer must be flushed before each swap, or text would land
 * on the wrong side. A separate function picks prefixed lines out of a text.
 */
#include "process/output_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>

namespace dova::platform {

namespace {

// write may take only part of the bytes, so the remainder is offered again until none is left.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

output_capture::output_capture() {
    std::fflush(stdout);
    captured_ = ::memfd_create("dova-output", MFD_CLOEXEC);
    if (captured_ < 0) return;
    saved_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(captured_, STDOUT_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(captured_);
        // With both at -1, finish returns at once and leaves descriptor 1 alone.
        saved_ = captured_ = -1;
    }
}

output_capture::~output_capture() { finish(); }

std::string output_capture::finish(std::size_t max_kept) {
    if (captured_ < 0) return {};
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::string kept;
    const off_t size = ::lseek(captured_, 0, SEEK_END);
    off_t at = 0;
    char buffer[1 << 14];
    while (size > 0 && at < size) {
        // pread brings its own offset, so it does not matter that lseek left the file position at
        // the end.
        const ssize_t n = ::pread(captured_, buffer, sizeof buffer, at);
        if (n <= 0) break;
        write_all(STDOUT_FILENO, buffer, static_cast<std::size_t>(n));
        kept.append(buffer, static_cast<std::size_t>(n));
        // Cutting only past twice max_kept saves moving the text for every block: keeping 64 KB
        // with full 16 KB blocks, the first cut comes at 144 KB.
        if (kept.size() > 2 * max_kept) kept.erase(0, kept.size() - max_kept);
        at += n;
    }
    if (kept.size() > max_kept) kept.erase(0, kept.size() - max_kept);
    ::close(captured_);
    captured_ = -1;
    return kept;
}

std::string lines_with_prefix(const std::string& text, std::initializer_list<const char*> prefixes,
                              std::size_t max_lines) {
    // The views point into text, so nothing is copied until the lines are joined.
    std::deque<std::string_view> found;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (const char* prefix : prefixes) {
            const std::string_view p(prefix);
            if (line.substr(0, p.size()) != p) continue;
            std::string_view said = line.substr(p.size());
            while (!said.empty() && said.front() == ' ') said.remove_prefix(1);
            found.push_back(said);
            // With max_lines 5, a sixth match pushes out the first.
            if (found.size() > max_lines) found.pop_front();
            break;
        }
    }
    std::string out;
    for (const std::string_view line : found) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

}  // namespace dova::platform
