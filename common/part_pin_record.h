#pragma once

#include <cstddef>
#include <cstdint>

// One pin of a placed part as boardcore lists it for the program (80 bytes,
// natural alignment but for the packed doubles at 20). The texts belong to
// the parts, pins and nets and are not copied. The document keeps the last
// list it handed out; its highlighted pins are indices into it.
#pragma pack(push, 4)
struct part_pin_record {
    const char* part_name = nullptr;
    const char* pin_name = nullptr;
    int32_t pin_number = 0;
    double x = 0.0;  // pin centre on the board [in]
    double y = 0.0;
    double hole = 0.0;  // [in]
    int32_t side = 0;
    int32_t mount_kind = 0;
    int32_t net = 0;  // 1-based, 0: in no net
    const char* net_name = nullptr;
    int32_t part_index = 0;  // 0-based into the document's parts
    int32_t pin_index = 0;   // 0-based within the package
    uint8_t zero72[8] = {};
};
#pragma pack(pop)
static_assert(sizeof(part_pin_record) == 80);
static_assert(offsetof(part_pin_record, pin_number) == 16 && offsetof(part_pin_record, x) == 20);
static_assert(offsetof(part_pin_record, hole) == 36 && offsetof(part_pin_record, side) == 44);
static_assert(offsetof(part_pin_record, net) == 52 && offsetof(part_pin_record, net_name) == 56);
static_assert(offsetof(part_pin_record, part_index) == 64 && offsetof(part_pin_record, pin_index) == 68);
