#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "document/files/clipboard_file.h"
#include "document/files/outline_libraries.h"

using namespace dova::boardcore;

// Run open-ended with: scripts/fuzz.sh document_files 600 (seeds in
// corpus/document_files/: files our writers made, each behind its selector
// byte).
// The first byte chooses the reader: 0 the clipboard file, 1 the glyph
// library, 2 named objects, 3 part templates; the rest is the file.
// A library reader starts from a library of one entry. When it fails, that
// entry must still be there, unless the tag was short or wrong, which
// empties it; when it succeeds, what it read must write and read back to the
// same bytes. A clipboard load keeps whole sections only: each must write
// and read back.

namespace {

// A broken promise names its line before the abort the fuzzer reports.
void check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

template <class Library>
std::string write_all(bool (*write)(std::ostream&, const Library&), const Library& lib) {
    std::ostringstream out(std::ios::binary);
    check(write(out, lib));
    return out.str();
}

template <class Library>
void fuzz_library(const std::string& input, const char* tag, bool (*read)(std::istream&, Library&),
                  bool (*write)(std::ostream&, const Library&), Library start) {
    const std::string before = write_all(write, start);
    Library lib = std::move(start);
    std::istringstream in(input, std::ios::binary);
    if (!read(in, lib)) {
        const bool tag_good = input.size() >= 4 && input.compare(0, 4, tag) == 0;
        check(tag_good ? write_all(write, lib) == before : lib.empty());
        return;
    }
    const std::string once = write_all(write, lib);
    Library again;
    std::istringstream in2(once, std::ios::binary);
    check(read(in2, again));
    check(write_all(write, again) == once);
}

void fuzz_clipboard(const std::string& input) {
    clipboard_store store;
    store.names.push_back("old");
    double rect[4] = {};
    double ref[2] = {};
    const bool ok = read_clipboard_image(input, store, rect, ref);
    check(ok == (store.size() > 0));
    check(store.outlines.size() == store.size() && store.colours.size() == 2 * store.size());
    // Compared as bytes: a NaN read from the file never equals itself.
    for (const Tbase_shapeEx& outline : store.outlines) {
        std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
        check(outline.write(s));
        const std::string once = s.str();
        Tbase_shapeEx back;
        check(back.read(s));
        std::ostringstream again(std::ios::binary);
        check(back.write(again));
        check(again.str() == once);
    }
}

glyph_library one_glyph() {
    glyph_library lib(1);
    lib[0].name = "A";
    lib[0].outline.add_circle({0, 0}, 1);
    return lib;
}

named_object_library one_object() {
    named_object_library lib(1);
    lib[0].name = "kept";
    return lib;
}

part_template_library one_template() {
    part_template_library lib(1);
    lib[0].name = "kept";
    lib[0].outline_a = std::make_shared<Tbase_shapeEx>();
    lib[0].outline_b = std::make_shared<Tbase_shapeEx>();
    return lib;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: fuzz_clipboard(input); break;
    case 1: fuzz_library(input, "GCHA", read_glyph_library, write_glyph_library, one_glyph()); break;
    case 2: fuzz_library(input, "GOBJ", read_named_objects, write_named_objects, one_object()); break;
    default: fuzz_library(input, "PART", read_part_templates, write_part_templates, one_template()); break;
    }
    return 0;
}
