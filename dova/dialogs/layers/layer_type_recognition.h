#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct layer_type_table;

// Which layer type a file (or layer) name names, by the alias patterns of
// the layer-type table. Texts are code page 936 unless said otherwise.

// A file path's name cut at its last '.': the part before it and the part
// after it, both the whole file name when it has no '.'. The file name
// follows the last '/', or the last '\' when there is no '/'. UTF-16.
struct file_name_parts {
    std::u16string name;
    std::u16string extension;
};
file_name_parts SplitNameAndExtension(std::u16string_view path);

// The layer type code of the row that names the file best, 0 when none
// does. The rows are tried from the last but one towards the first (the
// last row, board material, never): the first row scoring 3 wins at once,
// else the first row with the highest lower score. When a row wins, its
// colour (0x00BBGGRR) and draw flag are written through the pointers (each
// may be null); otherwise they keep what they held.
int32_t RecognizeLayerType(const layer_type_table& table, std::string_view name, int32_t* colour,
                           int32_t* draw_flag);
// Through the program's table.
int32_t RecognizeLayerType(std::string_view name, int32_t* colour, int32_t* draw_flag);
