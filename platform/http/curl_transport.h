#pragma once

#include <filesystem>

#include "http/http_transport.h"

namespace dova::http {

// Requests over libcurl, HTTPS only: "https" is the one protocol allowed,
// also for redirects, which are not followed anyway; the peer's certificate
// and host name are always verified; no proxy is used, whatever the
// environment says. A connection must be made within 5 s, and a transfer
// slower than 1 byte/s for 5 s is dropped, so no request hangs the window.
// libcurl ignores SIGPIPE while a request runs, so a server that hangs up
// in mid-send ends the request, not the program.
class curl_transport final : public http_transport {
public:
    // ca_file: the only certificates trusted; empty trusts the system's store.
    explicit curl_transport(std::filesystem::path ca_file = {});

    http_result get(const std::string& url, std::size_t capacity) override;
    http_result post(const std::string& url, std::string_view content_type, std::string_view body) override;

private:
    std::filesystem::path ca_file_;
};

}  // namespace dova::http
