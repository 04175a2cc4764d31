#pragma once

// The selection-count record the host reads after every pick, and the
// process-wide state of the pick that outlives one document.

#include <cstdint>

namespace dova::boardcore {

// Seven int32, in this order.
inline constexpr int32_t count_field_flashes = 0;
inline constexpr int32_t count_field_traces = 1;
inline constexpr int32_t count_field_texts = 2;
inline constexpr int32_t count_field_parts = 3;
inline constexpr int32_t count_field_zero = 4;
inline constexpr int32_t count_field_last_part = 5;  // the last hit part, -1 for none
inline constexpr int32_t count_field_reset = 6;      // 0 from the start of a pick
inline constexpr int32_t count_record_fields = 7;

// The part the last rectangle or part pick hit (-1: none). One for the
// process, as the host reads it back through any document's counts.
extern int32_t last_hit_part;

}  // namespace dova::boardcore
