#pragma once

#include <QLocalServer>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

// Where other programs of the same user send shapes to the main window: a
// local socket in the user's runtime folder, "dova/copydata" (a second
// running program adds "-<pid>"). Only peers of the user's own uid are
// heard; each message is a frame of copy_data_frames.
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
    QString SocketPath() const { return server_.fullServerName(); }

private:
    void accept_pending();

    handler on_message_;
    QLocalServer server_;
};

// The user's runtime folder ($XDG_RUNTIME_DIR), empty when unset.
std::filesystem::path UserRuntimeFolder();
