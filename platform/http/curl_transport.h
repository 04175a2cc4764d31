#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "http/http_transport.h"

namespace dova::http {

// Requests over libcurl, HTTPS only: "https" is the one protocol allowed,
// also for redirects, which are not followed anyway; the peer's certificate
// and host name are always verified; no proxy is used, whatever the
// environment says. A connection must be made within 5 s, and a transfer
// slower than 1 byte/s for 5 s is dropped, and every request ends at its
// overall time limit however it trickles: a server sending 2 bytes a
// second would otherwise hold it for ever. The go-on check, when given, is
// asked with the transfer's percentage many times a second while a request
// runs; false ends the request at once (the user's Cancel).
// libcurl ignores SIGPIPE while a request runs, so a server that hangs up
// in mid-send ends the request, not the program.
class curl_transport final : public http_transport {
public:
    // The overall time limit of one request, set up to answer.
    static constexpr std::chrono::milliseconds default_time_limit{std::chrono::seconds(60)};

    // ca_file: the only certificates trusted; empty trusts the system's store.
    using go_on_check = std::function<bool(int percent)>;

    explicit curl_transport(std::filesystem::path ca_file = {},
                            std::chrono::milliseconds time_limit = default_time_limit, go_on_check go_on = {});

    http_result get(const std::string& url, std::size_t capacity) override;
    http_result post(const std::string& url, std::string_view content_type, std::string_view body) override;

private:
    std::filesystem::path ca_file_;
    std::chrono::milliseconds time_limit_;
    go_on_check go_on_;
};

}  // namespace dova::http
