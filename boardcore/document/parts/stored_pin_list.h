#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/part_pin_record.h"

namespace dova::boardcore {

// A pin list kept in the document for the host. Its records' texts point
// into the list's own storage, so a record handed out stays readable after
// the parts, packages or nets it came from change or go; the list knows the
// parts revision it was built at.
struct stored_pin_list {
    std::vector<part_pin_record> records;
    std::deque<std::string> texts;  // a deque: adding never moves a kept text
    uint64_t revision = 0;          // 0: never built

    void reset(uint64_t at_revision) {
        records.clear();
        texts.clear();
        revision = at_revision;
    }
    const char* keep(std::string_view text) { return texts.emplace_back(text).c_str(); }
};

}  // namespace dova::boardcore
