#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xml_outline.h"

// Hostile text read one element at a time must give TinyXML's own tree of
// the whole text, or be refused where the parser refuses it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::min(text.size(), text.find('\0')));
    // Deeper texts are refused before either reading (the parser would
    // overflow the stack on them).
    const dova::ipc::xml_shape shape = dova::ipc::scan_xml_shape(text);
    if (!shape.readable || shape.depth > dova::ipc::xml_depth_limit) return 0;
    for (const int whole_from : {0, 1, 2, 1000}) {
        const std::string whole = dova::test::parsed(text, "r", whole_from);
        const std::string walked = dova::test::streamed(text, "r", whole_from);
        if (whole == walked) continue;
        std::fprintf(stderr, "read apart from the parser's tree:\n%s\n--\n%s\n", whole.c_str(), walked.c_str());
        std::abort();
    }
    return 0;
}
