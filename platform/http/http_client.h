#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "http/http_transport.h"

namespace dova::http {

// The agent text both requests send: "DOVA/<version>".
std::string user_agent();

// The header line and body of a POST carrying data as the file field
// "uvxdd" (named "a.jpg", type "vcmba/cmba"), followed by a plain field
// "uvxdd" with the value "hello". The settings server reads this form.
std::string multipart_content_type(std::string_view boundary);
std::string multipart_body(std::string_view boundary, std::string_view data);

// GETs url into reply, keeping at most capacity bytes; gives their count.
// Failure gives 0 and leaves "Open link error. ErrCode=[n]" or "Send request
// error. ErrCode=[n]" in reply, n the transport's code or, for an answer
// whose status is not 2xx, that status.
std::size_t HttpGet(http_transport& transport, const std::string& url, std::size_t capacity, std::string& reply);

// POSTs data as the multipart form above; true when the whole body went out
// and the server answered with a 2xx status.
bool PostDataToServer(http_transport& transport, const std::string& url, std::string_view boundary,
                      std::string_view data);

}  // namespace dova::http
