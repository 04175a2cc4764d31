/*
 * Checks HttpGet and PostDataToServer without a network. Each test scripts an answer in a
 * recording_transport, makes the call, then compares the result and, where it matters, the
 * recorded request. The tables pair a transport outcome with what the caller must see.
 */
#include "http/http_client.h"

#include <gtest/gtest.h>

#include "recording_transport.h"

namespace {

using dova::http::http_failure;
using dova::test::recording_transport;
using namespace std::string_literals;

// Spells the form out without calling multipart_body, so a changed byte in the real layout fails
// the comparison. The data sits in the first part, a fixed "hello" in the second, and the last
// boundary ends with two more dashes.
std::string expected_body(const std::string& b, const std::string& data) {
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"uvxdd\"; filename=\"a.jpg\"\r\n" +
           "Content-Type: vcmba/cmba\r\n\r\n" + data + "\r\n--" + b +
           "\r\nContent-Disposition: form-data; name=\"uvxdd\"\r\n\r\nhello\r\n--" + b + "--\r\n";
}

TEST(HttpClient, PostSendsTheFormByteForByte) {
    const std::string boundary = "---------------------------6rq10e4963626";
    // Binary data with a NUL and CR LF survives as it stands; empty data
    // still sends head and tail.
    for (const std::string& data : {std::string("ab\0\r\n--x", 8), std::string()}) {
        SCOPED_TRACE(data.size());
        recording_transport t;
        t.answer.status = 200;
        EXPECT_TRUE(dova::http::PostDataToServer(t, "https://s/p", boundary, data));
        // An assertion that stops the test, since the lines below index the first request.
        ASSERT_EQ(t.requests.size(), 1u);
        EXPECT_EQ(t.requests[0].method, "POST");
        EXPECT_EQ(t.requests[0].url, "https://s/p");
        // The transport is given the whole header line, name included, not just its value.
        EXPECT_EQ(t.requests[0].content_type, "Content-Type: multipart/form-data; boundary=" + boundary);
        EXPECT_EQ(t.requests[0].body, expected_body(boundary, data));
    }
}

TEST(HttpClient, PostNeedsTheWholeBodySentAndA2xx) {
    struct row {
        const char* name;
        http_failure failure;
        long status;
        bool short_send;
        bool ok;
    };
    // Success takes all three: no transport failure, a 2xx status and a full send. Each failing
    // row breaks just one of them or has no answer at all.
    const row rows[] = {
        {"200", http_failure::none, 200, false, true},
        {"204", http_failure::none, 204, false, true},
        {"500", http_failure::none, 500, false, false},
        {"302", http_failure::none, 302, false, false},
        {"body cut short", http_failure::none, 200, true, false},
        {"no connection", http_failure::send, 0, false, false},
        {"not set up", http_failure::open, 0, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_transport t;
        t.answer.failure = r.failure;
        t.answer.status = r.status;
        // Ten bytes is less than the fixed text of the form, so this is a short send whatever the
        // data. Left unset, the transport reports the full size.
        if (r.short_send) t.sent = 10;
        EXPECT_EQ(dova::http::PostDataToServer(t, "https://s/p", "B", "data"), r.ok);
    }
}

TEST(HttpClient, GetKeepsA2xxReplyWithinTheCapacityAndNamesEveryFailure) {
    struct row {
        const char* name;
        http_failure failure;
        int code;
        long status;
        std::string body;
        std::size_t capacity;
        std::string reply;
    };
    const std::string big(300, 'x');
    // A bad status puts the status in the message, while a transport failure puts its own code
    // there, and a failed open has a different wording. The s suffix keeps the NUL, so "pkg\0data"
    // is 8 bytes.
    const row rows[] = {
        {"whole reply", http_failure::none, 0, 200, "pkg\0data"s, 100, "pkg\0data"s},
        {"cut at capacity", http_failure::none, 0, 200, big, 100, big.substr(0, 100)},
        {"404 with a body", http_failure::none, 0, 404, "pkg", 100, "Send request error. ErrCode=[404]"},
        {"500 with a body", http_failure::none, 0, 500, "pkg", 100, "Send request error. ErrCode=[500]"},
        {"redirect", http_failure::none, 0, 302, "", 100, "Send request error. ErrCode=[302]"},
        {"refused", http_failure::send, 7, 0, "", 100, "Send request error. ErrCode=[7]"},
        {"not set up", http_failure::open, 2, 0, "", 100, "Open link error. ErrCode=[2]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        recording_transport t;
        t.answer.failure = r.failure;
        t.answer.code = r.code;
        t.answer.status = r.status;
        t.answer.body = r.body;
        // Old content shows that the reply is replaced, not appended to, on failure as well.
        std::string reply = "old";
        const std::size_t n = dova::http::HttpGet(t, "https://s/g", r.capacity, reply);
        EXPECT_EQ(reply, r.reply);
        // On failure the count is 0 although reply holds a message, so callers must go by the
        // count. The cut row expects 100.
        EXPECT_EQ(n, r.failure == http_failure::none && r.status == 200 ? r.reply.size() : 0u);
        ASSERT_EQ(t.requests.size(), 1u);
        EXPECT_EQ(t.requests[0].capacity, r.capacity);
    }
}

}  // namespace
