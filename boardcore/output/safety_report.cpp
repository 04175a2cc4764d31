#include "output/safety_report.h"

#include <string>

namespace dova::boardcore {

std::FILE* safety_report::open() {
    const std::string base = safety_report_base_name;
    text_path = folder / (base + ".rep");
    binary_path = folder / (base + ".pbn");
    text = std::make_unique<dova::platform::atomic_file>(text_path);
    binary = std::make_unique<dova::platform::atomic_file>(binary_path);
    return binary_stream();
}

bool safety_report::close() {
    // Both are committed even when one fails, so that whatever could be
    // written is in place.
    const bool text_ok = text && text->ok() && text->commit();
    const bool binary_ok = binary && binary->ok() && binary->commit();
    text.reset();
    binary.reset();
    return text_ok && binary_ok;
}

}  // namespace dova::boardcore
