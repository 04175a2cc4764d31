/*
 * Binds the PDF library's entries into one shared table, which drawing code reads through
 * pdfwriter_entries(). Loading fills a local table that replaces the shared one only on success,
 * with a mutex around each replacement.
 */
#include "document/bindings/pdfwriter_binding.h"

#include <mutex>
#include <vector>

#include "document/bindings/bound_libraries.h"
#include "dynlib/dynlib.h"

namespace dova::boardcore {

using dova::platform::bind_slot;
using dova::platform::entry_binding;

namespace {

pdfwriter_table table;
std::mutex bind_mutex;

std::vector<entry_binding> entries(pdfwriter_table& t) {
    return {
        bind_slot("expfun", t.expfun), bind_slot("create", t.create), bind_slot("setcolor", t.setcolor),
        bind_slot("line", t.line),     bind_slot("round", t.round),   bind_slot("poly", t.poly),
        bind_slot("save", t.save),
    };
}

bool all_bound(pdfwriter_table& t) { return every_entry_bound(entries(t)); }

}  // namespace

const pdfwriter_table& pdfwriter_entries() { return table; }

pdfwriter_table install_pdfwriter_entries(const pdfwriter_table& replacement) {
    std::lock_guard lock(bind_mutex);
    const pdfwriter_table earlier = table;
    table = replacement;
    return earlier;
}

bool bind_pdfwriter() {
    {
        // Released before bind_pdfwriter_file() locks the same mutex again.
        std::lock_guard lock(bind_mutex);
        if (all_bound(table)) return true;
    }
    return bind_pdfwriter_file("pdfwriter.so");
}

bool bind_pdfwriter_file(const std::string& file_name) {
    std::lock_guard lock(bind_mutex);
    pdfwriter_table fresh;
    dova::platform::dynamic_library lib;
    if (dova::platform::load_and_bind(lib, file_name, entries(fresh)) != dova::platform::bind_ok) return false;
    table = fresh;
    // Keeps the library open beyond this scope, since table now points into it.
    keep_library_open(std::move(lib));
    return true;
}

}  // namespace dova::boardcore
