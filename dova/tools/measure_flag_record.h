#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/geo_types.h"

// The parameters of a placed measurement flag, stored in the label of the
// pad the flag becomes: "dflg:D" and the Base64 text of these 209 bytes.
// The record is read back by offset, so its layout is fixed byte for byte
// (packed, little-endian); fields the flag tool does not fill stay zero.
namespace dova::tools {

#pragma pack(push, 1)
struct MeasureFlagRecord {
    double measured_length = 0.0;  // [inches]
    char range_text[16] = {};      // code page 936, NUL-terminated when shorter
    int32_t orientation = 0;       // 1 vertical, 2 horizontal, 3 aligned
    geo_point first{};
    geo_point second{};
    geo_point label{};
    int32_t first_on_end = 0;
    int32_t second_on_end = 0;
    double marker_size = 0.0;  // [inches]
    int32_t marker_kind = 0;   // 1 round, 2 square
    uint8_t reserved[12] = {};
    char note[16] = {};
    int32_t picked_count = 0;
    int32_t first_found = 0;
    int32_t second_found = 0;
    double arrow_factor = 0.0;
    double text_factor = 0.0;
    uint8_t text_mirrored = 0;
    uint8_t zero[8] = {};
    char name[32] = {};
    double angle = 0.0;  // [degrees]
    int32_t first_value = 0;
    int32_t second_value = 0;
};
#pragma pack(pop)

static_assert(sizeof(MeasureFlagRecord) == 209);
static_assert(offsetof(MeasureFlagRecord, measured_length) == 0);
static_assert(offsetof(MeasureFlagRecord, range_text) == 8);
static_assert(offsetof(MeasureFlagRecord, orientation) == 24);
static_assert(offsetof(MeasureFlagRecord, first) == 28);
static_assert(offsetof(MeasureFlagRecord, second) == 44);
static_assert(offsetof(MeasureFlagRecord, label) == 60);
static_assert(offsetof(MeasureFlagRecord, first_on_end) == 76);
static_assert(offsetof(MeasureFlagRecord, second_on_end) == 80);
static_assert(offsetof(MeasureFlagRecord, marker_size) == 84);
static_assert(offsetof(MeasureFlagRecord, marker_kind) == 92);
static_assert(offsetof(MeasureFlagRecord, reserved) == 96);
static_assert(offsetof(MeasureFlagRecord, note) == 108);
static_assert(offsetof(MeasureFlagRecord, picked_count) == 124);
static_assert(offsetof(MeasureFlagRecord, first_found) == 128);
static_assert(offsetof(MeasureFlagRecord, second_found) == 132);
static_assert(offsetof(MeasureFlagRecord, arrow_factor) == 136);
static_assert(offsetof(MeasureFlagRecord, text_factor) == 144);
static_assert(offsetof(MeasureFlagRecord, text_mirrored) == 152);
static_assert(offsetof(MeasureFlagRecord, zero) == 153);
static_assert(offsetof(MeasureFlagRecord, name) == 161);
static_assert(offsetof(MeasureFlagRecord, angle) == 193);
static_assert(offsetof(MeasureFlagRecord, first_value) == 201);
static_assert(offsetof(MeasureFlagRecord, second_value) == 205);

// The label of a flag's pad starts with this.
inline constexpr std::string_view measure_flag_label_prefix = "dflg:D";

// A code page 936 text cut to at most max_bytes bytes, never inside a
// two-byte character.
std::string CutGbkText(std::string_view gbk, std::size_t max_bytes);

// The pad label of a record: the prefix and the record's Base64 text.
std::string MeasureFlagLabel(const MeasureFlagRecord& record);

}  // namespace dova::tools
