#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/markorg_records.h"

namespace dova::boardcore {

// Named points the host places over the board. Not layer items: the
// document keeps them in two lists, outside the edit history.
struct mark_record {
    std::string name;  // code page 936
    double x = 0.0;    // [in]
    double y = 0.0;
    int32_t value1 = 0;  // the host's values
    int32_t value2 = 0;
    double size = 0.0;  // symbol size [in]
};

struct origin_record {
    std::string name;
    double x = 0.0;
    double y = 0.0;
    int32_t value1 = 0;
};

// The body of _markorg_mod: list 1 marks, 2 origins; action 1 appends a
// record of the values (a null name is empty; origins take no value2 and
// size), action 2 removes the entry at index, keeping the order of the
// rest. Anything else, an index outside the list included, changes nothing.
void modify_marks(std::vector<mark_record>& marks, std::vector<origin_record>& origins, int32_t list,
                  int32_t action, int32_t index, const char* name, double x, double y, int32_t value1,
                  int32_t value2, double size);

// The exchange records of a list, in one array per list that the next call
// for the same list rebuilds; null and count 0 when the list is empty. The
// names point at the stored texts.
const mark_exchange_record* exchange_marks(const std::vector<mark_record>& marks, int32_t& count);
const origin_exchange_record* exchange_origins(const std::vector<origin_record>& origins, int32_t& count);

}  // namespace dova::boardcore
