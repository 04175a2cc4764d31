/*
 * Builds, writes and reads a single file that holds many pictures. The file starts with index
 * entries of fixed size, closed by an entry of zeros, and the pictures' bytes follow end to end;
 * offsets count from the first byte behind the index. make_image_pack lists the folder and fixes
 * the sizes first, then appends the bytes in the same order, and write_image_pack stores the
 * result. parse_image_pack splits such a file into index and data, and find checks an entry's
 * range at the moment it is looked up.
 */
#include "services/image_pack_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "fs/fs.h"

namespace fs = std::filesystem;

namespace {

// Byte positions within one index entry: three 32-bit numbers, then the name up to the end of the
// entry.
constexpr std::size_t offset_field = 0;
constexpr std::size_t size_field = 4;
constexpr std::size_t filler_field = 8;
constexpr std::size_t name_field = 12;
static_assert(name_field + pack_name_bytes == pack_entry_bytes);

// Puts the number together from its lowest byte up, whatever the machine's byte order: 10 27 00 00
// (hex) is 10000. The caller makes sure that four bytes are there.
std::int32_t read_i32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    // The step through unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // higher ones.
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void append_i32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void append_entry(std::string& out, std::int32_t offset, std::int32_t size, std::int32_t filler,
                  std::string_view name) {
    append_i32(out, offset);
    append_i32(out, size);
    append_i32(out, filler);
    // The field starts as zeros and at most pack_name_bytes - 1 bytes are copied, so a written
    // name always ends in a zero byte.
    std::array<char, pack_name_bytes> field{};
    std::copy_n(name.data(), std::min(name.size(), pack_name_bytes - 1), field.begin());
    out.append(field.data(), field.size());
}

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The size of a file that can be opened for reading, else nothing.
std::optional<std::uintmax_t> readable_size(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Opened as a test, since a size can be had for a file that may not be read. Such a file is
    // then left out in the first pass instead of failing the build in the second.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

// What the index promises about a picture; the second pass holds the file's bytes to this size.
struct listed_picture {
    std::string name;
    std::int32_t size;
};

}  // namespace

void print_pack_trace(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
}

// The first entry with the name decides: if its range is bad, later ones of the same name are not
// tried. The view points into data and is valid only while this object keeps it unchanged.
std::optional<std::string_view> image_pack_data::find(std::string_view name) const {
    for (const pack_entry& entry : index) {
        if (!same_ignoring_ascii_case(entry.name, name)) continue;
        // Offsets and sizes come from the file: both are checked in 64 bits
        // against the data actually present.
        const std::int64_t begin = entry.offset;
        // An offset and a size of 2000000000 each add up to 4000000000, which 32 bits with a sign
        // cannot hold.
        const std::int64_t end = begin + entry.size;
        if (begin < 0 || entry.size < 0 || end > static_cast<std::int64_t>(data.size())) return std::nullopt;
        return std::string_view(data).substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(entry.size));
    }
    return std::nullopt;
}

image_pack_data parse_image_pack(std::string_view bytes, const pack_trace& trace) {
    image_pack_data pack;
    std::size_t at = 0;
    bool terminated = false;
    std::int64_t total = 0;
    // at never passes the end, so the subtraction cannot wrap; a rest shorter than one entry is
    // not read as one.
    while (bytes.size() - at >= pack_entry_bytes) {
        const std::string_view raw = bytes.substr(at, pack_entry_bytes);
        at += pack_entry_bytes;
        pack_entry entry;
        entry.offset = read_i32(raw, offset_field);
        entry.size = read_i32(raw, size_field);
        entry.filler = read_i32(raw, filler_field);
        // The first picture of a pack has offset 0 and filler 0 as well, so only its size tells it
        // from the end mark.
        if (entry.offset == 0 && entry.size == 0 && entry.filler == 0) {
            terminated = true;
            break;
        }
        const std::string_view name = raw.substr(name_field, pack_name_bytes);
        // A name that fills the field without a zero byte is taken whole.
        entry.name = std::string(name.substr(0, std::min(name.find('\0'), name.size())));
        if (entry.size > 0) total += entry.size;
        pack.index.push_back(std::move(entry));
    }
    if (!terminated) {
        // Without its end the index may have swallowed the pictures: trust
        // no offset into what follows.
        if (trace) trace("picpack.so has no end of index");
        // With no data behind it, every entry of positive size is refused by find.
        return pack;
    }
    // The data area is what the file holds behind the index; every lookup
    // checks its entry against it.
    pack.data.assign(bytes.substr(at));
    // A short data area is only reported: pictures that lie wholly inside it can still be found.
    if (static_cast<std::int64_t>(pack.data.size()) < total && trace)
        trace("read rc own error  " + std::to_string(pack.data.size()));
    return pack;
}

std::vector<std::string> ListImageFiles(const fs::path& images_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder gives an empty list, and an error on the way ends the list with the names
    // found so far.
    for (fs::directory_iterator it(images_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec)) continue;
        names.push_back(dova::platform::gbk_from_path(it->path().filename()));
    }
    // Directory order is unspecified. Sorting makes the offsets and fillers, and so the whole
    // pack, the same for the same folder.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> make_image_pack(const fs::path& images_folder, const pack_build_seams& seams) {
    const pack_trace trace = seams.trace ? seams.trace : pack_trace(print_pack_trace);
    const auto read_picture = seams.read_picture ? seams.read_picture : [](const fs::path& path) {
        return dova::platform::read_file(path);
    };

    // First pass: the names and sizes that go into the index.
    std::vector<listed_picture> pictures;
    std::int64_t total = 0;
    for (const std::string& name : ListImageFiles(images_folder)) {
        const fs::path path = images_folder / dova::platform::path_from_gbk(name);
        // The field needs room for the closing zero byte, so a name of exactly pack_name_bytes is
        // left out too rather than cut.
        if (name.size() >= pack_name_bytes) {
            trace("name too long, left out: " + name);
            continue;
        }
        const auto size = readable_size(path);
        if (!size) {
            trace("open file " + path.string() + " error!");
            continue;
        }
        // As the first entry, an empty picture would have offset, size and filler 0 and would end
        // the index for a reader.
        if (*size == 0) {
            trace("empty file left out: " + name);
            continue;
        }
        // Tested before adding, so total never exceeds the 32-bit maximum and the offsets below
        // fit: at 2147483000 there is room for 647 more bytes. Going over abandons the whole pack,
        // unlike the cases above, which skip one file.
        if (*size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max() - total)) {
            trace("pictures too large for one pack at " + name);
            return std::nullopt;
        }
        pictures.push_back({name, static_cast<std::int32_t>(*size)});
        total += static_cast<std::int64_t>(*size);
    }

    std::string pack;
    pack.reserve((pictures.size() + 1) * pack_entry_bytes + static_cast<std::size_t>(total));
    // Sizes of 100, 250 and 40 get the offsets 0, 100 and 350.
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The filler only has to be 0 to 29; one folder gives one pack.
        const auto filler = static_cast<std::int32_t>(i % pack_filler_range);
        append_entry(pack, offset, pictures[i].size, filler, pictures[i].name);
        offset += pictures[i].size;
    }
    append_entry(pack, 0, 0, 0, {});
    // The count includes the end entry: three pictures are reported as 4.
    trace("idi::" + std::to_string(pictures.size() + 1) + "   " + std::to_string(total));

    // Second pass: the bytes, exactly as many as the index promises.
    for (const listed_picture& picture : pictures) {
        const auto bytes = read_picture(images_folder / dova::platform::path_from_gbk(picture.name));
        // A file that changed size since the first pass would shift every picture after it away
        // from its offset, so the build gives up.
        if (!bytes || bytes->size() != static_cast<std::size_t>(picture.size)) {
            trace("error get file " + picture.name);
            return std::nullopt;
        }
        pack += *bytes;
    }
    return pack;
}

// The pack is complete in memory before the file is touched, so a failed build leaves an existing
// pack as it was. make_image_pack traces its own failures; only a failed write is reported here.
bool write_image_pack(const fs::path& images_folder, const fs::path& pack_file, const pack_build_seams& seams) {
    const auto pack = make_image_pack(images_folder, seams);
    if (!pack) return false;
    const bool written = seams.write_pack ? seams.write_pack(pack_file, *pack)
                                          : dova::platform::save_file_atomically(pack_file, *pack);
    if (!written) (seams.trace ? seams.trace : pack_trace(print_pack_trace))("open file picpack.so error!");
    return written;
}

bool is_24_bit_picture(std::string_view bytes) {
    // BMP: file header of 14 bytes, then the DIB header; its bit count sits
    // after width and height (16-bit fields in the old 12-byte core header).
    constexpr std::size_t bmp_file_header = 14;
    if (bytes.size() >= bmp_file_header + 4 && bytes.starts_with("BM")) {
        const std::int32_t dib_size = read_i32(bytes, bmp_file_header);
        // Counted from the start of the file, the bit count is at 24 with the 12-byte header and
        // at 28 with the others.
        const std::size_t bit_count_at = bmp_file_header + (dib_size == 12 ? 10 : 14);
        // The first check covers only the header's size field, so a file cut off before the bit
        // count is caught here.
        return bytes.size() >= bit_count_at + 2 && read_u16(bytes, bit_count_at) == 24;
    }
    // PNG: signature, then the IHDR chunk (length, type, width, height, bit
    // depth, colour type); colour type 2 is truecolour without alpha.
    constexpr std::string_view png_signature("\x89PNG\r\n\x1a\n", 8);
    // Signature 8, length 4, type 4, width 4 and height 4 bytes come before it.
    constexpr std::size_t bit_depth_at = 24;
    constexpr std::size_t colour_type_at = 25;
    // Three channels of 8 bits make 24. Truecolour with 16 bits per channel and palette pictures
    // give false.
    if (bytes.size() > colour_type_at && bytes.starts_with(png_signature) && bytes.substr(12, 4) == "IHDR")
        return bytes[bit_depth_at] == 8 && bytes[colour_type_at] == 2;
    return false;
}
