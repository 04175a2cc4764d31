#pragma once

#include <array>
#include <cstdint>

// The colour and settings record the host keeps and hands boardcore whole
// when a work object is created. Its layout crosses the library boundary:
// 128 little-endian int32 entries, nothing else.
namespace dova {

// The nine settings colours (0x00BBGGRR): edit-centre pad, edit temporary
// lines, edit-centre hole, edit-centre found pads, image background, find P,
// find S and two further ones.
constexpr int env_color_first = 0;
constexpr int env_color_count = 9;
// Initial colours of new layers, by layer number from here on; 0 is none.
constexpr int env_layer_color_first = 20;
constexpr int env_layer_color_count = 50;
// The number of processors boardcore may use.
constexpr int env_processor_count_index = 100;
constexpr int env_record_size = 128;

struct env_color_table {
    std::array<std::int32_t, env_record_size> entries{};
};

static_assert(sizeof(env_color_table) == env_record_size * sizeof(std::int32_t));

}  // namespace dova
