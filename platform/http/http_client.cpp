/*
 * Builds the two requests of the settings exchange and judges their answers, while the transport
 * passed in only moves bytes. A GET looks at the transport's failure first and at the HTTP status
 * second, as a status means something only once a server has answered. A POST wraps the data in a
 * multipart form, whose header and body must be given the same boundary.
 */
#include "http/http_client.h"

namespace dova::http {

namespace {

bool status_ok(long status) { return status >= 200 && status <= 299; }

std::string error_text(std::string_view what, long code) {
    return std::string(what) + " error. ErrCode=[" + std::to_string(code) + "]";
}

}  // namespace

std::string user_agent() { return std::string("DOVA/") + DOVA_VERSION; }

std::string multipart_content_type(std::string_view boundary) {
    return "Content-Type: multipart/form-data; boundary=" + std::string(boundary);
}

std::string multipart_body(std::string_view boundary, std::string_view data) {
    const std::string b(boundary);
    std::string body = "--" + b + "\r\n" +
                       "Content-Disposition: form-data; name=\"uvxdd\"; filename=\"a.jpg\"\r\n"
                       "Content-Type: vcmba/cmba\r\n\r\n";
    // The data goes in by its length and unescaped, zero bytes included, so the boundary must not
    // occur inside it.
    body.append(data);
    body += "\r\n--" + b + "\r\n" +
            "Content-Disposition: form-data; name=\"uvxdd\"\r\n\r\n"
            "hello\r\n--" + b + "--\r\n";
    return body;
}

std::size_t HttpGet(http_transport& transport, const std::string& url, std::size_t capacity, std::string& reply) {
    http_result r = transport.get(url, capacity);
    if (r.failure == http_failure::open) {
        reply = error_text("Open link", r.code);
        return 0;
    }
    if (r.failure != http_failure::none) {
        reply = error_text("Send request", r.code);
        return 0;
    }
    if (!status_ok(r.status)) {
        reply = error_text("Send request", r.status);
        return 0;
    }
    // A transport that ignored the capacity is held to it here.
    if (r.body.size() > capacity) r.body.resize(capacity);
    reply = std::move(r.body);
    // An empty 2xx answer also gives 0, but with reply empty instead of an error text.
    return reply.size();
}

bool PostDataToServer(http_transport& transport, const std::string& url, std::string_view boundary,
                      std::string_view data) {
    const std::string body = multipart_body(boundary, data);
    const http_result r = transport.post(url, multipart_content_type(boundary), body);
    // sent is held against the whole form, not against data alone.
    return r.failure == http_failure::none && r.sent == body.size() && status_ok(r.status);
}

}  // namespace dova::http
