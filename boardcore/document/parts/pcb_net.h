#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dova::boardcore {

// One net of the document: its number, name (code page 936), kind (0
// signal, otherwise power), the pins on it as pairs (part number from 1,
// pin number) one after the other, and the pin reference texts a host
// wrote back.
struct pcb_net {
    int32_t number = 0;
    std::string name;
    int32_t kind = 0;
    std::vector<int32_t> pins;
    std::vector<std::string> pin_texts;
};

}  // namespace dova::boardcore
