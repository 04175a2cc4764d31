#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shape_list.h"
#include "model/char_search.h"
#include "model/record_stream.h"

namespace dova::boardcore {

// The three outline libraries a document carries beyond its own life: the
// glyphs the character finder learned, named objects and part templates.
// Their files are written by other program instances and passed between
// users, so every reader takes hostile bytes. File layout (little-endian):
//   glyphs:          "GCHA", count, per entry: padded name, value (double),
//                    number, use count, shape-list record
//   named objects:   "GOBJ", count, per entry: padded name, shape-list record
//   part templates:  "PART", -1, count, per entry: padded name, outline_b,
//                    outline_a, then 1 and outline_c or 0. An older file has
//                    no -1: its first int32 is the count and its entries end
//                    after outline_a.

// A padded name: an int32 length L, the next multiple of four above the
// name's byte count (so at least one zero byte follows it), then L bytes.
// Other readers hold names in buffers of this many bytes, so no file has a
// longer padded name: the writer cuts a longer name between characters and
// the reader refuses one as damaged.
inline constexpr int32_t padded_name_max = 2024;
// A glyph file lists at most this many entries; the writer keeps the first
// ones in glyph_entry_order, and a file announcing more is damaged.
inline constexpr int32_t glyph_library_max = 20000;
// The part-template file's marker of the layout with outline_c.
inline constexpr int32_t part_templates_newer_layout = -1;

struct named_object {
    Tbase_shapeEx outline;
    std::string name;  // code page 936
};

// A part's outlines kept under a name. The outlines are shared: assign
// makes a second template holding the same three outlines, and each
// outline goes when its last template does.
struct part_template {
    std::shared_ptr<Tbase_shapeEx> outline_a;
    std::shared_ptr<Tbase_shapeEx> outline_b;
    std::shared_ptr<Tbase_shapeEx> outline_c;  // null when the part has none
    std::string name;                          // code page 936

    // No outlines and an empty name.
    void init();
    void assign(const part_template& other);
};

using named_object_library = std::vector<named_object>;
using part_template_library = std::vector<part_template>;

void write_padded_name(record_writer& out, std::string_view name);
// The name up to its first zero byte. A negative length, one above
// padded_name_max or one past the end of the input fails.
bool read_padded_name(record_reader& in, std::string& name);

// The glyph writer's sort key of one entry and its order: more uses first,
// then more shapes; equal in both keeps list order (the sort is stable).
struct glyph_key {
    int32_t shapes = 0;
    int32_t index = 0;
    int32_t use_count = 0;
};
bool glyph_entry_order(const glyph_key& a, const glyph_key& b);

// Readers: a tag cut short or wrong empties the library and fails (a wrong
// one with the trace line of record_reader::tag); a damaged entry, an
// impossible count or a file cut short inside an entry fails and leaves the
// library as it was. True when the whole library was read; it then
// replaces the old one.
// Writers: false when a write failed.
bool read_glyph_library(std::istream& in, glyph_library& library);
bool write_glyph_library(std::ostream& out, const glyph_library& library);
bool read_named_objects(std::istream& in, named_object_library& library);
bool write_named_objects(std::ostream& out, const named_object_library& library);
bool read_part_templates(std::istream& in, part_template_library& library);
bool write_part_templates(std::ostream& out, const part_template_library& library);

// The glyph file every document shares: userfiles/gchas.bn in the user
// files folder.
std::filesystem::path glyph_library_path();
// The named-object file every document shares: userfiles/gobjs.bn in the
// user files folder.
std::filesystem::path named_objects_path();
// The glyph file read whole; a file that cannot be read prints
// "error read open :<path>" and leaves the library as it was.
bool load_glyph_file(const std::filesystem::path& file, glyph_library& library);
// The glyph file replaced through a temporary file beside it (its folder
// made when missing); a failure prints "error save open :<path>" and
// leaves the old file.
bool save_glyph_file(const std::filesystem::path& file, const glyph_library& library);

}  // namespace dova::boardcore
