#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dova::test {

// A certificate and its key in PEM files.
struct test_certificate {
    std::filesystem::path cert;
    std::filesystem::path key;
};

// Makes a self-signed certificate for 127.0.0.1 (it is its own authority)
// with the openssl program, as <stem>.crt and <stem>.key in folder. The test
// fails when openssl cannot make it.
test_certificate make_loopback_certificate(const std::filesystem::path& folder, const std::string& stem);

// One request as it arrived: request line and header lines, and the body.
struct received_request {
    std::string head;
    std::string body;
};

// An HTTPS server on 127.0.0.1 on a thread of the test. Each connection
// gets one request read (its body by Content-Length) and the handler's bytes
// written back whole, then it is closed. Sockets time out after 5 s, so a
// client that stalls cannot hold the server.
class tls_test_server {
public:
    using handler = std::function<std::string(const received_request&)>;

    tls_test_server(const test_certificate& certificate, handler answer);
    ~tls_test_server();
    tls_test_server(const tls_test_server&) = delete;
    tls_test_server& operator=(const tls_test_server&) = delete;

    int port() const { return port_; }
    std::vector<received_request> requests() const;
    // Writes the answers one byte at a time with this gap between bytes
    // (a server that trickles); 0 writes them whole. Set before a request.
    void set_byte_gap(std::chrono::milliseconds gap) { byte_gap_ = gap; }
    // When the last connection's writing ended: the client dropped it, or
    // the answer was out.
    std::chrono::steady_clock::time_point last_write_end() const;
    // Connections whose TLS handshake failed (a client refusing the certificate).
    int failed_handshakes() const { return failed_handshakes_; }

private:
    void serve();
    void serve_one(int fd);

    struct tls_context;
    std::unique_ptr<tls_context> tls_;
    handler answer_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::milliseconds> byte_gap_{std::chrono::milliseconds(0)};
    std::chrono::steady_clock::time_point last_write_end_;
    std::atomic<int> failed_handshakes_{0};
    mutable std::mutex mutex_;
    std::vector<received_request> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that listens but never accepts: tells whether a
// client connected at all.
class silent_listener {
public:
    silent_listener();
    ~silent_listener();
    silent_listener(const silent_listener&) = delete;
    silent_listener& operator=(const silent_listener&) = delete;

    int port() const { return port_; }
    bool connected() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

// An answer with the status line and body, and the body's Content-Length.
std::string http_answer(const std::string& status_line, const std::string& body,
                        const std::string& more_headers = {});

}  // namespace dova::test
