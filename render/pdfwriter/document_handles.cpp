/*
 * Keeps each live document in one mutex-guarded map keyed by its own address, which doubles as the
 * opaque handle, so checking a handle never dereferences it.
 */
#include "document_handles.h"

#include <mutex>
#include <unordered_map>

namespace dova::pdfwriter {

namespace {

struct handle_table {
    std::mutex lock;
    std::unordered_map<const void*, std::unique_ptr<pdf_document>> live;
};

handle_table& handles() {
    static handle_table table;
    return table;
}

}  // namespace

void* adopt_document(std::unique_ptr<pdf_document> document) {
    handle_table& t = handles();
    std::lock_guard guard(t.lock);
    // Read before the move below, which leaves `document` null.
    void* handle = document.get();
    t.live.emplace(handle, std::move(document));
    return handle;
}

// The lock ends on return, so the caller must not release this handle while using the pointer.
pdf_document* find_document(const void* handle) {
    handle_table& t = handles();
    std::lock_guard guard(t.lock);
    const auto it = t.live.find(handle);
    return it == t.live.end() ? nullptr : it->second.get();
}

std::unique_ptr<pdf_document> release_document(const void* handle) {
    handle_table& t = handles();
    std::lock_guard guard(t.lock);
    const auto it = t.live.find(handle);
    if (it == t.live.end()) return nullptr;
    // Moved out first, because erasing the entry would otherwise destroy the document.
    std::unique_ptr<pdf_document> document = std::move(it->second);
    t.live.erase(it);
    return document;
}

}  // namespace dova::pdfwriter
