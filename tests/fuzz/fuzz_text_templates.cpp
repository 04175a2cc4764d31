#include <cstdint>
#include <cstdlib>
#include <span>

#include "dialogs/annotation/text_template_set.h"

// Hostile bytes as the text template file: the reader never reads past the
// bytes nor keeps more than they can hold, and a file read whole writes
// back the same set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const text_template_read r = ReadTextTemplateBytes(std::span(data, size));
    std::size_t units = 0;
    for (const auto& s : r.set.own_texts) units += s.size();
    for (const auto& s : r.set.template_names) units += s.size();
    for (const auto& s : r.set.template_texts) units += s.size();
    if (units > size / 2) std::abort();
    if (r.set.own_texts.size() + r.set.template_names.size() > size / 4) std::abort();
    if (r.set.template_names.size() != r.set.template_texts.size()) std::abort();
    if (r.error.empty()) {
        const std::string again = WriteTextTemplateBytes(r.set);
        const text_template_read back =
            ReadTextTemplateBytes(std::span(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
        if (!back.error.empty() || !(back.set == r.set)) std::abort();
    }
    return 0;
}
