#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "memory_stream.h"
#include "services/base64.h"
#include "services/bom_user_section.h"
#include "services/expression.h"
#include "services/section_strings.h"
#include "services/text_line_table.h"

// Hostile bytes as the body of a project's "BOMu" section, as the start-up
// text line table, as Base64 text and as a typed expression. Nothing may
// crash, hang or read past the bytes; what decodes must encode back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    SectionReadCallback = read_memory;
    memory_stream section{bytes};
    bom_match_data bom;
    if (ReadBomUserSection(bom, &section) > 4 || section.read_pos > bytes.size()) std::abort();
    SectionReadCallback = nullptr;

    const TextLineTable table = parse_text_line_table(bytes);
    for (const auto& row : table.rows)
        for (const auto& list : row.lists)
            if (list.count < 0 || list.count > TextLineList::max_entries) std::abort();

    std::size_t counter = 0;
    if (const auto decoded = Base64Decode(bytes, counter)) {
        std::size_t again = 0;
        if (counter != decoded->size() || Base64Decode(Base64Encode(*decoded), again) != decoded) std::abort();
    }

    double value = 0.0;
    const int code = EvaluateExpression(bytes.data(), static_cast<int>(bytes.size()), &value);
    if (code < expression_ok || code > expression_not_finite) std::abort();
    if (code == expression_ok && !std::isfinite(value)) std::abort();
    return 0;
}
