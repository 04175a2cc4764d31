/*
 * Provides the peers for the transport tests: a TLS server that records requests and sends a
 * scripted answer, a listener that never accepts, and a port with nobody on it. The server's
 * thread polls for a connection, then reads, records and answers it before taking the next. The
 * recorded requests and the time of the last write are shared with the test thread under a mutex,
 * and a stop flag ends the loops.
 */
#include "tls_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>

#include <gtest/gtest.h>

#include "process/process.h"

namespace dova::test {

namespace {

constexpr int socket_timeout_s = 5;
// Checked before each read, so a request can pass this limit by less than one buffer.
constexpr std::size_t max_request_bytes = 1 << 20;
// Bounds how long an idle server takes to notice the stop flag.
constexpr int accept_poll_ms = 50;

// A socket on 127.0.0.1 with a port of the system's choice, listening.
int listen_loopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at zero, so bind picks a free one and getsockname writes it back into
    // address. The listen queue completes connections without an accept, which silent_listener
    // relies on.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Finds the header in any letter case and returns 0 without one, as for a GET, so the request ends
// with its head.
std::size_t content_length(const std::string& head) {
    std::string lower(head);
    // The unsigned char parameter matters, since tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    // 17 is the length of the searched text, CR LF plus 15 characters. strtoul skips the space and
    // stops at the CR, so "Content-Length: 42" gives 42.
    return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

}  // namespace

// Makes a self-signed certificate, so the same file serves as the server's identity and as the
// client's trusted authority. The key is left unencrypted, so loading it asks for no passphrase. A
// failed run is reported as a test failure, and the paths are returned all the same.
test_certificate make_loopback_certificate(const std::filesystem::path& folder, const std::string& stem) {
    test_certificate c{folder / (stem + ".crt"), folder / (stem + ".key")};
    platform::process_options options;
    options.capture_output = true;
    options.time_limit = std::chrono::seconds(30);
    const platform::process_result r = platform::run_program(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", c.key.string(), "-out",
         c.cert.string()},
        options);
    EXPECT_TRUE(r.started && r.exit_code == 0) << "openssl req failed: " << r.output;
    return c;
}

// Frees the context with its owner; SSL_CTX_free accepts null, so a failed creation needs no
// special case.
struct tls_test_server::tls_context {
    SSL_CTX* ctx = nullptr;
    ~tls_context() { SSL_CTX_free(ctx); }
};

tls_test_server::tls_test_server(const test_certificate& certificate, handler answer)
    : tls_(std::make_unique<tls_context>()), answer_(std::move(answer)) {
    // A client that hangs up while the answer is written must not end the
    // test program.
    std::signal(SIGPIPE, SIG_IGN);
    tls_->ctx = SSL_CTX_new(TLS_server_method());
    if (!tls_->ctx || SSL_CTX_use_certificate_file(tls_->ctx, certificate.cert.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_->ctx, certificate.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        ADD_FAILURE() << "the test server cannot use " << certificate.cert;
        return;
    }
    listen_fd_ = listen_loopback(port_);
    if (listen_fd_ < 0) {
        ADD_FAILURE() << "the test server cannot listen";
        return;
    }
    // Started last, because serve() uses the context and the listening socket at once. The early
    // returns above leave no thread, which the destructor allows for.
    thread_ = std::thread([this] { serve(); });
}

// The socket is closed only after the join, as the thread may still be polling it. The wait is
// short when idle, but a read in progress can hold it until the socket time-out.
tls_test_server::~tls_test_server() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
}

std::chrono::steady_clock::time_point tls_test_server::last_write_end() const {
    std::lock_guard lock(mutex_);
    return last_write_end_;
}

std::vector<received_request> tls_test_server::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void tls_test_server::serve() {
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // A time-out or an error goes back to the loop condition, where the stop flag is seen.
        if (poll(&p, 1, accept_poll_ms) <= 0) continue;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const timeval timeout{socket_timeout_s, 0};
        // Without these limits a silent client would block the only serving thread, and with it
        // the destructor.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        serve_one(fd);
        close(fd);
    }
}

void tls_test_server::serve_one(int fd) {
    SSL* ssl = SSL_new(tls_->ctx);
    if (!ssl) return;
    SSL_set_fd(ssl, fd);
    // A failed handshake is counted but leaves no entry in requests_, which is how tests see that
    // nothing was sent.
    if (SSL_accept(ssl) != 1) {
        ++failed_handshakes_;
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    std::string in;
    char buffer[4096];
    std::size_t head_end = std::string::npos;
    while (in.size() < max_request_bytes) {
        if (head_end == std::string::npos) {
            head_end = in.find("\r\n\r\n");
            if (head_end != std::string::npos) head_end += 4;
        }
        // Stops once head and body are complete: a head of 120 bytes announcing 40 more ends at
        // 160. Waiting for the client to close instead would stall, as it is waiting for the
        // answer.
        if (head_end != std::string::npos && in.size() >= head_end + content_length(in.substr(0, head_end))) break;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        // Covers a close, an error and a time-out alike; whatever has arrived is still recorded.
        if (n <= 0) break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    received_request request;
    if (head_end == std::string::npos) {
        request.head = in;
    } else {
        request.head = in.substr(0, head_end);
        request.body = in.substr(head_end);
    }
    {
        // Recorded before answering, so a client that has its answer finds its request here. The
        // lock is dropped before the slow writing starts.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const std::string out = answer_(request);
    const std::chrono::milliseconds gap = byte_gap_;
    // With a gap set, bytes go out singly with a pause after each; otherwise in large pieces.
    const std::size_t piece = gap.count() > 0 ? 1 : 16384;
    std::size_t done = 0;
    while (done < out.size() && !stop_) {
        const int n = SSL_write(ssl, out.data() + done, static_cast<int>(std::min<std::size_t>(out.size() - done, piece)));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
    }
    {
        // Stamped whether the answer was finished, stopped or broken off by the client.
        std::lock_guard lock(mutex_);
        last_write_end_ = std::chrono::steady_clock::now();
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
}

silent_listener::silent_listener() {
    fd_ = listen_loopback(port_);
    EXPECT_GE(fd_, 0) << "cannot listen";
}

silent_listener::~silent_listener() {
    if (fd_ >= 0) close(fd_);
}

// Polls with no wait: a connection in the queue makes the listening socket readable, and it stays
// so because nothing accepts it.
bool silent_listener::connected() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

// Takes a port from the system and releases it at once; returns 0 if listening failed.
int closed_port() {
    int port = 0;
    const int fd = listen_loopback(port);
    if (fd >= 0) close(fd);
    return port;
}

// Each line in more_headers must bring its own CR LF, because the blank line that ends the head
// follows directly. The length comes from the body, so "ok" announces 2.
std::string http_answer(const std::string& status_line, const std::string& body, const std::string& more_headers) {
    return status_line + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           more_headers + "\r\n" + body;
}

}  // namespace dova::test
