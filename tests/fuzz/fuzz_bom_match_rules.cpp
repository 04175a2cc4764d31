#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/bom_match_rules.h"

// Hostile bytes as the BOM match rules file. Nothing may crash or read past
// the bytes; no text is longer than a rule keeps, and no more records come
// back than the bytes could hold (each takes at least its 25 int32 counts
// and values, but the last, cut one).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<BomMatchRecord> list = ParseBomMatchRules(bytes);
    if (list.size() > size / (25 * 4) + 1) std::abort();
    for (const BomMatchRecord& r : list)
        for (const std::u16string* t : {&r.key1_text, &r.key2_exact, &r.key2_contains, &r.key2_prefix, &r.key3_exact,
                                        &r.key3_contains, &r.key3_prefix})
            if (t->size() > static_cast<std::size_t>(bom_rule_text_max)) std::abort();
    const int found = FindBomMatchRecord(list, u"R0603", u"10K", u"");
    if (found < -1 || found >= static_cast<int>(list.size())) std::abort();
    return 0;
}
