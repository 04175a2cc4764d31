#include "shell/files/copy_data_server.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "shell/files/copy_data.h"

namespace {

constexpr char socket_folder[] = "dova";
constexpr char socket_name[] = "copydata";
constexpr int listen_backlog = 16;

// The peer runs as this user.
bool own_peer(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
    return cred.uid == getuid();
}

// The folder exists as our own private folder (never followed through a
// link someone else placed).
bool private_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    return (st.st_mode & 0777) == 0700 || chmod(folder.c_str(), 0700) == 0;
}

// The socket address of a path; false when the path does not fit.
bool address_of(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Somebody answers at the path. A Unix socket's connect answers at once:
// refused when the file is left over from an ended run.
bool live_server(const std::string& path) {
    sockaddr_un address;
    if (!address_of(path, address)) return false;
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return live;
}

// A socket file at the path, left over from an ended run, goes; nothing
// else there is touched.
void remove_stale_socket(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
}

}  // namespace

struct copy_data_server::connection {
    QSocketNotifier* notifier = nullptr;  // a child of the server
    copy_data_frames frames;
};

std::filesystem::path UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::path();
}

copy_data_server::copy_data_server(handler on_message, QObject* parent)
    : QObject(parent), on_message_(std::move(on_message)) {}

copy_data_server::~copy_data_server() {
    // Each watcher goes before its socket is closed.
    for (const auto& [fd, c] : connections_) {
        delete c->notifier;
        close(fd);
    }
    delete accept_notifier_;
    if (listen_fd_ >= 0) {
        close(listen_fd_);
        unlink(path_.c_str());
    }
}

bool copy_data_server::Listen(const std::filesystem::path& runtime_folder) {
    if (runtime_folder.empty() || listen_fd_ >= 0) return false;
    const std::filesystem::path folder = runtime_folder / socket_folder;
    if (!private_folder(folder)) return false;
    const std::string own = (folder / socket_name).string();
    std::string path = own;
    if (live_server(own)) path = own + "-" + std::to_string(getpid());
    remove_stale_socket(path);
    sockaddr_un address;
    const int fd = address_of(path, address) ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) close(fd);
        std::fprintf(stderr, "copied data: cannot listen at %s\n", path.c_str());
        return false;
    }
    // Only the user may connect, whatever the folder's rights become.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, listen_backlog) != 0) {
        close(fd);
        unlink(path.c_str());
        std::fprintf(stderr, "copied data: cannot listen at %s\n", path.c_str());
        return false;
    }
    listen_fd_ = fd;
    path_ = path;
    accept_notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(accept_notifier_, &QSocketNotifier::activated, this, &copy_data_server::accept_pending);
    return true;
}

void copy_data_server::accept_pending() {
    for (;;) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // none waiting (or a connection that went before it was taken)
        }
        if (!own_peer(fd)) {
            close(fd);
            continue;
        }
        auto c = std::make_unique<connection>();
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(c->notifier, &QSocketNotifier::activated, this, [this, fd] { read_from(fd); });
        connections_[fd] = std::move(c);
    }
}

void copy_data_server::read_from(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    connection& c = *it->second;
    std::array<std::byte, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            c.frames.feed(std::span(buffer.data(), static_cast<std::size_t>(n)));
            while (auto frame = c.frames.take())
                if (on_message_) on_message_(frame->kind, frame->bytes);
            if (c.frames.broken()) return drop(fd);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        return drop(fd);  // the peer hung up, or the socket failed
    }
}

void copy_data_server::drop(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    // Called from the notifier's own signal: it goes once the signal is done.
    it->second->notifier->setEnabled(false);
    it->second->notifier->deleteLater();
    connections_.erase(it);
    close(fd);
}
