#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

class QSocketNotifier;
class copy_data_frames;

// Where other programs of the same user send shapes to the main window: a
// local socket in the user's runtime folder, "dova/copydata" (a second
// running program adds "-<pid>"). Only peers of the user's own uid are
// heard; each message is a frame of copy_data_frames. Plain sockets watched
// by the event loop: the program needs no network library for this.
class copy_data_server : public QObject {
    Q_OBJECT
public:
    using handler = std::function<void(int64_t kind, std::span<const std::byte> bytes)>;
    explicit copy_data_server(handler on_message, QObject* parent = nullptr);
    ~copy_data_server() override;

    // Listens below the runtime folder, whose "dova" folder is made
    // private (0700). False, and nothing listens, when the folder is empty
    // or unusable.
    bool Listen(const std::filesystem::path& runtime_folder);
    QString SocketPath() const { return QString::fromStdString(path_); }

private:
    struct connection;
    void accept_pending();
    void read_from(int fd);
    void drop(int fd);

    handler on_message_;
    int listen_fd_ = -1;
    std::string path_;
    QSocketNotifier* accept_notifier_ = nullptr;  // a child of this object
    std::map<int, std::unique_ptr<connection>> connections_;
};

// The user's runtime folder ($XDG_RUNTIME_DIR), empty when unset.
std::filesystem::path UserRuntimeFolder();
