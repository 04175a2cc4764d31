#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The picture pack "picpack.so": every picture file of the images folder one
// after another behind an index, so the many small pictures of menus and
// toolbars cost one file read at start-up. All numbers are little-endian
// signed 32-bit:
//
//   index entry (76 bytes, repeated): offset into the data area, size in
//     bytes, filler (0 to 29, ignored), name (64 bytes, code page 936,
//     zero-padded)
//   terminator entry: offset, size and filler 0, 64 zero bytes
//   data area: the picture files' bytes in index order
//
// An entry whose offset, size and filler are all 0 ends the index, so the
// builder never writes an empty first picture. Nothing here decodes
// pictures: that is image_pack's job.

inline constexpr char image_pack_file_name[] = "picpack.so";
inline constexpr char images_folder_name[] = "images";
inline constexpr std::size_t pack_entry_bytes = 76;
inline constexpr std::size_t pack_name_bytes = 64;  // with its terminating zero
inline constexpr std::int32_t pack_filler_range = 30;

struct pack_entry {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    std::int32_t filler = 0;
    std::string name;  // code page 936, up to the first zero of its field
};

// A pack as read: its index in file order and its data area.
struct image_pack_data {
    std::vector<pack_entry> index;
    std::string data;

    // The bytes of the first entry named name, ASCII letter case ignored.
    // Nothing when no entry has the name, or when the first that has it does
    // not lie inside the data area (a damaged pack): the caller then takes
    // the picture from the images folder.
    std::optional<std::string_view> find(std::string_view name) const;
};

// Trace lines go to standard output; tests catch them here.
using pack_trace = std::function<void(const std::string&)>;
void print_pack_trace(const std::string& line);

// Reads a pack file's bytes. Entries are taken up to the terminator; the
// data area is what follows it. A pack without a terminator has no data
// area; one shorter than its entries' sizes together gives a trace line.
image_pack_data parse_image_pack(std::string_view bytes, const pack_trace& trace = print_pack_trace);

// The seams of the builder: how a picture file is read and how the pack is
// written (the default writes a temporary file and renames it).
struct pack_build_seams {
    std::function<std::optional<std::string>(const std::filesystem::path&)> read_picture;
    std::function<bool(const std::filesystem::path&, std::string_view)> write_pack;
    pack_trace trace;
};

// Every file name of the folder (no sub-folders), code page 936, in byte
// order; empty when the folder cannot be read.
std::vector<std::string> ListImageFiles(const std::filesystem::path& images_folder);

// The pack's bytes for the pictures of images_folder, sorted by name; names
// of 64 bytes or more and empty or unreadable files are left out with a
// trace line. Nothing when a picture cannot be read in full or the pictures
// do not fit 32-bit offsets.
std::optional<std::string> make_image_pack(const std::filesystem::path& images_folder,
                                           const pack_build_seams& seams = {});

// Builds the pack of images_folder into pack_file, replacing it only when
// every picture was written; an older pack stays otherwise.
bool write_image_pack(const std::filesystem::path& images_folder, const std::filesystem::path& pack_file,
                      const pack_build_seams& seams = {});

// True when a picture file's own header says 24 bits per pixel: a BMP with
// bit count 24, or a PNG of 8-bit truecolour without alpha.
bool is_24_bit_picture(std::string_view bytes);
