#pragma once

#include <cstddef>
#include <cstdint>

// The host's request to give one picked flash a standard aperture: the
// flash (an item pointer boardcore handed out, e.g. with the pad list), the
// aperture table of its layer, the wanted shape and its two sizes [in].
// boardcore writes the flash's new D-code number back and clears the change
// mark. 48 bytes, naturally aligned.
struct aperture_pick_record {
    void* flash = nullptr;
    void* dcode_table = nullptr;  // informative: the flash's own layer decides
    int32_t kind = 0;             // 1 round, 2 rectangle, 3 oblong
    int32_t dcode = 0;            // out: the flash's D-code number, 0 for none
    double size1 = 0.0;
    double size2 = 0.0;
    uint8_t changed = 0;  // the host's mark of a pending change
    uint8_t reserved[7] = {};
};
inline constexpr int32_t aperture_pick_round = 1;
inline constexpr int32_t aperture_pick_rectangle = 2;
inline constexpr int32_t aperture_pick_oblong = 3;
static_assert(sizeof(aperture_pick_record) == 48);
static_assert(offsetof(aperture_pick_record, kind) == 16 && offsetof(aperture_pick_record, dcode) == 20);
static_assert(offsetof(aperture_pick_record, size1) == 24 && offsetof(aperture_pick_record, size2) == 32);
static_assert(offsetof(aperture_pick_record, changed) == 40);
