#pragma once

#include <string>

#include "common/pdfwriter_api.h"

namespace dova::boardcore {

// pdfwriter's seven flat entries as boardcore's PDF output calls them.
struct pdfwriter_table {
    pdfwriter_api::expfun_fn expfun = nullptr;  // bound because it is required; never called
    pdfwriter_api::create_fn create = nullptr;
    pdfwriter_api::setcolor_fn setcolor = nullptr;
    pdfwriter_api::line_fn line = nullptr;
    pdfwriter_api::round_fn round = nullptr;
    pdfwriter_api::poly_fn poly = nullptr;
    pdfwriter_api::save_fn save = nullptr;
};

// The table in use: the one bound last, or the stand-in a test installed.
// Every slot is null until a binding succeeded.
const pdfwriter_table& pdfwriter_entries();

// Binds pdfwriter.so from the program folder (never the working folder or
// a search path). Once every entry is bound a later call is true at once:
// the library is never unloaded. True when all seven are bound.
bool bind_pdfwriter();
// The same for another file (an absolute path for tests' stand-ins): loads
// and binds into a fresh table, published only when all seven are bound;
// otherwise false and the earlier table stays in use.
bool bind_pdfwriter_file(const std::string& file_name);

// Puts a table in place of the bound one (tests' recording stand-ins);
// returns the table it replaced.
pdfwriter_table install_pdfwriter_entries(const pdfwriter_table& table);

}  // namespace dova::boardcore
