/*
 * Sends real requests through curl_transport to servers on the loopback address and checks both
 * ends: what HttpGet or PostDataToServer returns, and what the server recorded. The suite makes
 * two self-signed certificates once. A test hands one to the server and one to the transport to
 * trust, so the pair decides whether the handshake succeeds. The server answers on its own thread,
 * so whatever its handler captures by reference has to outlive the server object.
 */
#include "http/curl_transport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "http/http_client.h"
#include "test_support.h"
#include "tls_test_server.h"

namespace {

using dova::http::curl_transport;
using dova::test::http_answer;
using dova::test::received_request;
using dova::test::tls_test_server;

// One certificate for the server and one from elsewhere, made once.
class CurlTransport : public ::testing::Test {
protected:
    // Runs once for the suite, since each certificate costs a run of the openssl program. The
    // folder comes first because both certificates are written into it.
    static void SetUpTestSuite() {
        folder_ = new dova::platform::temp_folder(dova::test::make_test_folder());
        server_cert_ = dova::test::make_loopback_certificate(folder_->path(), "server");
        other_cert_ = dova::test::make_loopback_certificate(folder_->path(), "other");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::string url(const tls_test_server& server, const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    static inline dova::platform::temp_folder* folder_ = nullptr;
    static inline dova::test::test_certificate server_cert_;
    static inline dova::test::test_certificate other_cert_;
};

TEST_F(CurlTransport, GetsAPackageWithinTheCapacity) {
    std::string package;
    // The cast keeps the low byte, so i = 37 gives 259 and is stored as 3. As 7 is odd, 256 steps
    // pass through all byte values, NUL, CR and LF included.
    for (int i = 0; i < 5000; ++i) package += static_cast<char>(i * 7);
    tls_test_server server(server_cert_, [&](const received_request&) {
        return http_answer("HTTP/1.1 200 OK", package);
    });
    curl_transport transport(server_cert_.cert);

    std::string reply;
    // The capacity exceeds the 5000 bytes of the package, so nothing may be cut here.
    EXPECT_EQ(dova::http::HttpGet(transport, url(server, "/d/get.php?a=1&b=2"), 122879, reply), package.size());
    EXPECT_EQ(reply, package);
    // Only the capacity is kept of a larger reply.
    EXPECT_EQ(dova::http::HttpGet(transport, url(server, "/d/get.php?a=1&b=2"), 1000, reply), 1000u);
    EXPECT_EQ(reply, package.substr(0, 1000));

    // The server records a request before it answers, so both are present once the calls have
    // returned.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // rfind with position 0 can match at the very start only, which makes this a prefix test.
    EXPECT_EQ(requests[0].head.rfind("GET /d/get.php?a=1&b=2 HTTP/1.1\r\n", 0), 0u) << requests[0].head;
    EXPECT_NE(requests[0].head.find("\r\nUser-Agent: " + dova::http::user_agent() + "\r\n"), std::string::npos)
        << requests[0].head;
}

TEST_F(CurlTransport, PostArrivesByteForByteOverHttp10) {
    tls_test_server server(server_cert_, [](const received_request&) {
        return http_answer("HTTP/1.1 200 OK", "ok");
    });
    curl_transport transport(server_cert_.cert);
    const std::string boundary = "---------------------------6rq10e4963626";
    // The explicit length 5 keeps the NUL and what follows; built from the bare literal, the
    // string would end after "pk".
    for (const std::string& data : {std::string("pk\0\r\n", 5), std::string()}) {
        EXPECT_TRUE(dova::http::PostDataToServer(transport, url(server, "/d/set.php?a=1&b=2"), boundary, data));
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::string data = i == 0 ? std::string("pk\0\r\n", 5) : std::string();
        // This compares the wire with multipart_body itself; the layout of the form is spelled out
        // in the HttpClient tests.
        const std::string body = dova::http::multipart_body(boundary, data);
        EXPECT_EQ(requests[i].body, body);
        const std::string& head = requests[i].head;
        EXPECT_EQ(head.rfind("POST /d/set.php?a=1&b=2 HTTP/1.0\r\n", 0), 0u) << head;
        EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n"),
                  std::string::npos) << head;
        // The length counts the whole form, so it is above zero even when the data is empty.
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
            << head;
        EXPECT_NE(head.find("\r\nUser-Agent: " + dova::http::user_agent() + "\r\n"), std::string::npos) << head;
    }
}

TEST_F(CurlTransport, PostAnswered500Fails) {
    tls_test_server server(server_cert_, [](const received_request&) {
        return http_answer("HTTP/1.1 500 Internal Server Error", "no");
    });
    curl_transport transport(server_cert_.cert);
    EXPECT_FALSE(dova::http::PostDataToServer(transport, url(server, "/set"), "B", "data"));
    // The request did arrive, so the failure comes from the status, and a single entry shows that
    // it was not sent again.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlTransport, CertificateOfAnotherAuthorityIsRefused) {
    tls_test_server server(server_cert_, [](const received_request&) {
        return http_answer("HTTP/1.1 200 OK", "secret");
    });
    // The server presents server_cert_ while the transport trusts other_cert_. Both carry the same
    // subject and address, so a name check alone would not tell them apart.
    curl_transport transport(other_cert_.cert);
    std::string reply;
    EXPECT_EQ(dova::http::HttpGet(transport, url(server, "/get"), 100, reply), 0u);
    EXPECT_EQ(reply.rfind("Send request error. ErrCode=[", 0), 0u) << reply;
    EXPECT_FALSE(dova::http::PostDataToServer(transport, url(server, "/set"), "B", "data"));
    // A request is recorded only after a completed handshake, so an empty list shows that neither
    // the GET nor the form reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlTransport, PlainHttpIsRefusedWithoutAConnection) {
    dova::test::silent_listener plain;
    curl_transport transport(server_cert_.cert);
    const std::string plain_url = "http://127.0.0.1:" + std::to_string(plain.port()) + "/get";
    std::string reply;
    EXPECT_EQ(dova::http::HttpGet(transport, plain_url, 100, reply), 0u);
    EXPECT_EQ(reply.rfind("Send request error. ErrCode=[", 0), 0u) << reply;
    EXPECT_FALSE(dova::http::PostDataToServer(transport, plain_url, "B", "data"));
    // The listener never accepts, but a connection attempt would wait in its queue and be seen
    // here.
    EXPECT_FALSE(plain.connected());
}

TEST_F(CurlTransport, RedirectToHttpIsNotFollowed) {
    dova::test::silent_listener plain;
    const std::string location = "http://127.0.0.1:" + std::to_string(plain.port()) + "/get";
    tls_test_server server(server_cert_, [&](const received_request&) {
        return http_answer("HTTP/1.1 302 Found", "", "Location: " + location + "\r\n");
    });
    curl_transport transport(server_cert_.cert);
    std::string reply;
    EXPECT_EQ(dova::http::HttpGet(transport, url(server, "/get"), 100, reply), 0u);
    // The number is the HTTP status, as the exchange itself succeeded and only the answer was
    // unwanted.
    EXPECT_EQ(reply, "Send request error. ErrCode=[302]");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(plain.connected());
}

TEST_F(CurlTransport, ClosedPortFailsWithinTheConnectTimeOut) {
    curl_transport transport(server_cert_.cert);
    const std::string closed = "https://127.0.0.1:" + std::to_string(dova::test::closed_port()) + "/get";
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    // Nothing listens on the port any more, so the connection is expected to fail; the six seconds
    // below bound the wait.
    EXPECT_EQ(dova::http::HttpGet(transport, closed, 100, reply), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(reply.rfind("Send request error. ErrCode=[", 0), 0u) << reply;
    EXPECT_EQ(reply.back(), ']');
}

// A server that trickles 2 bytes a second never trips the low-speed
// guard: the overall time limit drops it, and a cancel ends a request at
// once whatever its limit.
TEST_F(CurlTransport, ATricklingServerIsDroppedAtTheTimeLimitAndACancelEndsAtOnce) {
    using namespace std::chrono_literals;
    tls_test_server server(server_cert_, [](const received_request&) {
        return http_answer("HTTP/1.1 200 OK", std::string(10000, 'x'));
    });
    // Set before the first request, because the server reads the gap once per connection. At one
    // byte per 500 ms, 10000 bytes take 5000 seconds.
    server.set_byte_gap(500ms);

    curl_transport limited(server_cert_.cert, 2s);
    std::string reply;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dova::http::HttpGet(limited, url(server, "/get"), 100000, reply), 0u);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 30s);  // the whole answer would take over an hour
    EXPECT_EQ(reply, "Send request error. ErrCode=[28]");  // libcurl's time-out
    // The server sees the connection go: its writing ends.
    const auto dropped = [&] { return server.last_write_end() > start; };
    // The server notices the closed connection only when a later write fails, so this polls for up
    // to 100 times 50 ms, or 5 seconds. It also serves one connection at a time, so the next
    // request needs this one finished.
    for (int i = 0; i < 100 && !dropped(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(dropped());

    std::atomic<bool> cancel{false};
    // The callback returns true to carry on and false to end the request. It reads a flag that
    // another thread sets, hence the atomic.
    curl_transport cancellable(server_cert_.cert, 60s, [&](int) { return !cancel; });
    // The delay lets the request get under way before the flag is set.
    std::thread user([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(dova::http::HttpGet(cancellable, url(server, "/get"), 100000, reply), 0u);
    // Ten seconds is far below the 60 second limit, so that limit cannot be what ended the
    // request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(reply, "Send request error. ErrCode=[42]");  // ended by the cancel
    // A thread still joinable at its destruction would terminate the program, and this one uses
    // cancel by reference.
    user.join();
}

}  // namespace
