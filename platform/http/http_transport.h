#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dova::http {

// Where a request stopped short of an answer.
enum class http_failure {
    none,  // the server answered (any status)
    open,  // the request could not be set up
    send,  // no answer: refused address, connection, certificate, time-out
};

// What one request gave back.
struct http_result {
    http_failure failure = http_failure::none;
    int code = 0;           // the transport's error code when it failed
    long status = 0;        // the server's HTTP status
    std::string body;       // GET: the reply, at most the capacity asked for
    std::uint64_t sent = 0; // POST: the body bytes that went out [bytes]
};

// Carries the two requests of the settings exchange. The program's is
// curl_transport; tests record the requests with a fake. A transport only
// moves bytes: what counts as success is decided in http_client.h, the same
// whichever transport runs.
class http_transport {
public:
    virtual ~http_transport() = default;

    // A GET of url; the reply is read until it ends or capacity bytes are
    // in (the rest is not read).
    virtual http_result get(const std::string& url, std::size_t capacity) = 0;
    // A POST of body, as it stands, over HTTP/1.0 with the one header line
    // content_type ("Content-Type: ...").
    virtual http_result post(const std::string& url, std::string_view content_type, std::string_view body) = 0;
};

}  // namespace dova::http
