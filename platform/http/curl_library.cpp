/*
 * Opens libcurl at run time and fills a static table of function pointers by name, which
 * curl_library hands out to its callers.
 */
#include "http/curl_library.h"

#include <mutex>

#include "dynlib/dynlib.h"

namespace dova::http {

namespace {

const curl_entries* load() {
    // Never closed: the entries are used until the process ends.
    static auto& library = *new platform::dynamic_library;
    static curl_entries entries;
    if (!library.open_system_library("libcurl.so.4")) return nullptr;
    using platform::bind_slot;
    const platform::entry_binding table[] = {
        bind_slot("curl_global_init", entries.global_init),   bind_slot("curl_easy_init", entries.easy_init),
        bind_slot("curl_easy_cleanup", entries.easy_cleanup), bind_slot("curl_easy_setopt", entries.easy_setopt),
        bind_slot("curl_easy_perform", entries.easy_perform), bind_slot("curl_easy_getinfo", entries.easy_getinfo),
        bind_slot("curl_slist_append", entries.slist_append), bind_slot("curl_slist_free_all", entries.slist_free_all)};
    // Any result but bind_ok gives up the whole table, so a caller with a non-null pointer need
    // not check single entries.
    if (platform::bind_entries(library, table) != platform::bind_ok) {
        library.close();
        return nullptr;
    }
    library.pin();
    return &entries;
}

}  // namespace

const curl_entries* curl_library() {
    static std::once_flag once;
    static const curl_entries* entries = nullptr;
    // Threads that arrive during the first load wait here; a null result is kept too, so a failed
    // load is not tried again.
    std::call_once(once, [] { entries = load(); });
    return entries;
}

}  // namespace dova::http
