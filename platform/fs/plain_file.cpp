#include "fs/plain_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dova::platform {

bool is_plain_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void plain_file_closer::operator()(std::FILE* f) const {
    if (f) std::fclose(f);
}

plain_file_stream open_plain_file(const std::filesystem::path& path) {
    if (!is_plain_file(path)) return nullptr;
    // O_NONBLOCK still: the path may have been swapped for a pipe since the
    // stat. The fstat decides; regular files ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    std::FILE* f = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (!f) ::close(fd);
    return plain_file_stream(f);
}

}  // namespace dova::platform
