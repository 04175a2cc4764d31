#include "shell/files/copy_data_server.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include "shell/files/copy_data.h"

namespace {

constexpr char socket_folder[] = "dova";
constexpr char socket_name[] = "copydata";
constexpr int liveness_wait_ms = 200;

// The peer runs as this user.
bool own_peer(const QLocalSocket& socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return false;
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

// Somebody answers at the path.
bool live_server(const QString& path) {
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(liveness_wait_ms);
    probe.abort();
    return live;
}

}  // namespace

std::filesystem::path UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::path();
}

copy_data_server::copy_data_server(handler on_message, QObject* parent)
    : QObject(parent), on_message_(std::move(on_message)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &copy_data_server::accept_pending);
}

copy_data_server::~copy_data_server() { server_.close(); }

bool copy_data_server::Listen(const std::filesystem::path& runtime_folder) {
    if (runtime_folder.empty()) return false;
    const std::filesystem::path folder = runtime_folder / socket_folder;
    if (!private_folder(folder)) return false;
    const QString own = QString::fromStdString((folder / socket_name).string());
    QString path = own;
    if (live_server(own)) path = own + QStringLiteral("-%1").arg(getpid());
    // A socket file nobody answers at is left over from an ended run.
    QLocalServer::removeServer(path);
    if (server_.listen(path)) return true;
    std::fprintf(stderr, "copied data: cannot listen at %s\n", path.toLocal8Bit().constData());
    return false;
}

void copy_data_server::accept_pending() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!own_peer(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto frames = std::make_shared<copy_data_frames>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, frames] {
            const QByteArray data = socket->readAll();
            frames->feed(std::as_bytes(std::span(data.constData(), static_cast<std::size_t>(data.size()))));
            while (auto frame = frames->take())
                if (on_message_) on_message_(frame->kind, frame->bytes);
            if (frames->broken()) socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}
