#pragma once

#include <curl/curl.h>

namespace dova::http {

// The libcurl entries the transport calls. libcurl, and everything TLS
// pulls in with it, is loaded at the first request instead of at start-up:
// only the settings exchange talks to a server.
struct curl_entries {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The bound entries, loaded once and kept for the life of the process; null
// when the library or one of its entries is missing. Safe from any thread.
const curl_entries* curl_library();

}  // namespace dova::http
