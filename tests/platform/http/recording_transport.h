#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/http_transport.h"

namespace dova::test {

// A transport that records each request and answers every one with the
// same scripted result. Like the real one, it keeps a GET's body within the
// capacity asked for; a POST reports its whole body sent unless told.
class recording_transport final : public http::http_transport {
public:
    struct request {
        std::string method;  // "GET" or "POST"
        std::string url;
        std::size_t capacity = 0;  // GET
        std::string content_type;  // POST
        std::string body;          // POST
    };

    std::vector<request> requests;
    http::http_result answer;
    std::optional<std::uint64_t> sent;  // POST: bytes reported sent, else all

    http::http_result get(const std::string& url, std::size_t capacity) override {
        requests.push_back({"GET", url, capacity, {}, {}});
        http::http_result r = answer;
        if (r.body.size() > capacity) r.body.resize(capacity);
        return r;
    }

    http::http_result post(const std::string& url, std::string_view content_type, std::string_view body) override {
        requests.push_back({"POST", url, 0, std::string(content_type), std::string(body)});
        http::http_result r = answer;
        r.body.clear();
        r.sent = sent.value_or(body.size());
        return r;
    }
};

}  // namespace dova::test
