#pragma once

#include <cstdint>
#include <vector>

namespace dova::boardcore {

// One net of the document: its number and the pins on it, as pairs
// (part number from 1, pin number) one after the other.
struct pcb_net {
    int32_t number = 0;
    std::vector<int32_t> pins;
};

}  // namespace dova::boardcore
