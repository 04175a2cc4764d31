#include "http/curl_transport.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "http/curl_library.h"
#include "http/http_client.h"

namespace dova::http {

namespace {

constexpr long connect_timeout_s = 5;
constexpr long low_speed_limit = 1;     // [bytes/s]
constexpr long low_speed_time_s = 5;    // below the limit this long ends the transfer
constexpr std::size_t post_reply_capacity = 64 * 1024;  // what a POST's answer may hold [bytes]

// The library is bound before any handle or list exists.
const curl_entries& api() { return *curl_library(); }

struct easy_cleanup {
    void operator()(CURL* c) const { api().easy_cleanup(c); }
};
using easy_handle = std::unique_ptr<CURL, easy_cleanup>;

struct slist_cleanup {
    void operator()(curl_slist* l) const { api().slist_free_all(l); }
};
using header_list = std::unique_ptr<curl_slist, slist_cleanup>;

// Loads libcurl at the first request; its global set-up is not safe to
// run twice at once.
bool global_init() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] {
        if (curl_library()) result = api().global_init(CURL_GLOBAL_DEFAULT);
    });
    return result == CURLE_OK;
}

// Appends lines to a header list; false (list kept as it was) when out of memory.
bool append(header_list& list, const std::string& line) {
    curl_slist* grown = api().slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
}

// The reply body, cut at the capacity. Once full, the transfer is ended
// (libcurl then reports a write error, which full tells apart).
struct capped_sink {
    std::string body;
    std::size_t capacity = 0;
    bool full = false;
};

std::size_t write_capped(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& sink = *static_cast<capped_sink*>(user);
    const std::size_t bytes = size * count;
    const std::size_t take = std::min(bytes, sink.capacity - sink.body.size());
    try {
        sink.body.append(data, take);
    } catch (...) {
        return 0;  // ends the transfer as a failure
    }
    if (take < bytes) {
        sink.full = true;
        return 0;
    }
    return bytes;
}

// libcurl asks this often while a request runs; non-zero ends it.
int check_go_on(void* check, curl_off_t down_total, curl_off_t down_now, curl_off_t up_total,
                curl_off_t up_now) noexcept {
    const auto* go_on = static_cast<const curl_transport::go_on_check*>(check);
    if (!go_on || !*go_on) return 0;
    const curl_off_t total = down_total + up_total, now = down_now + up_now;
    const int percent = total > 0 ? static_cast<int>(std::min<curl_off_t>(100, now * 100 / total)) : 0;
    try {
        return (*go_on)(percent) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// The options both requests share; false when libcurl refused one.
bool set_common(CURL* c, const std::string& url, const std::filesystem::path& ca_file, capped_sink& sink,
                const header_list& headers, std::chrono::milliseconds time_limit,
                const curl_transport::go_on_check& go_on) {
    static const std::string agent = user_agent();
    bool ok = api().easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_CONNECTTIMEOUT, connect_timeout_s) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, low_speed_limit) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_LOW_SPEED_TIME, low_speed_time_s) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count())) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &check_go_on) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<curl_transport::go_on_check*>(&go_on)) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_WRITEFUNCTION, &write_capped) == CURLE_OK &&
              api().easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (ok && !ca_file.empty()) {
        // The given file is the only trust: the system's folder of
        // certificates is switched off with it.
        ok = api().easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str()) == CURLE_OK &&
             api().easy_setopt(c, CURLOPT_CAPATH, static_cast<char*>(nullptr)) == CURLE_OK;
    }
    return ok;
}

http_result open_failure(CURLcode code) {
    http_result r;
    r.failure = http_failure::open;
    r.code = static_cast<int>(code);
    return r;
}

// Runs the request; the body of the answer is in sink.
http_result perform(CURL* c, capped_sink& sink) {
    http_result r;
    const CURLcode code = api().easy_perform(c);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.full)) {
        r.failure = http_failure::send;
        r.code = static_cast<int>(code);
        return r;
    }
    api().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t sent = 0;
    if (api().easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent) == CURLE_OK && sent > 0)
        r.sent = static_cast<std::uint64_t>(sent);
    r.body = std::move(sink.body);
    return r;
}

}  // namespace

curl_transport::curl_transport(std::filesystem::path ca_file, std::chrono::milliseconds time_limit,
                               go_on_check go_on)
    : ca_file_(std::move(ca_file)), time_limit_(time_limit), go_on_(std::move(go_on)) {}

http_result curl_transport::get(const std::string& url, std::size_t capacity) {
    if (!global_init()) return open_failure(CURLE_FAILED_INIT);
    easy_handle c(api().easy_init());
    if (!c) return open_failure(CURLE_FAILED_INIT);
    header_list headers;
    capped_sink sink;
    sink.capacity = capacity;
    if (!append(headers, "Content-Type: application/x-www-form-urlencoded") ||
        !append(headers, "Accept: text/html, */*"))
        return open_failure(CURLE_OUT_OF_MEMORY);
    if (!set_common(c.get(), url, ca_file_, sink, headers, time_limit_, go_on_) ||
        api().easy_setopt(c.get(), CURLOPT_HTTPGET, 1L) != CURLE_OK)
        return open_failure(CURLE_FAILED_INIT);
    return perform(c.get(), sink);
}

http_result curl_transport::post(const std::string& url, std::string_view content_type, std::string_view body) {
    if (!global_init()) return open_failure(CURLE_FAILED_INIT);
    easy_handle c(api().easy_init());
    if (!c) return open_failure(CURLE_FAILED_INIT);
    header_list headers;
    capped_sink sink;  // the answer is not used; only its status counts
    sink.capacity = post_reply_capacity;
    // The server reads the form as this header and body give it, byte for
    // byte; "Expect:" keeps libcurl from adding its own line.
    if (!append(headers, std::string(content_type)) || !append(headers, "Expect:"))
        return open_failure(CURLE_OUT_OF_MEMORY);
    if (!set_common(c.get(), url, ca_file_, sink, headers, time_limit_, go_on_) ||
        api().easy_setopt(c.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) != CURLE_OK ||
        api().easy_setopt(c.get(), CURLOPT_POST, 1L) != CURLE_OK ||
        api().easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK ||
        api().easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.data()) != CURLE_OK)
        return open_failure(CURLE_FAILED_INIT);
    return perform(c.get(), sink);
}

}  // namespace dova::http
