// The glyph, named-object and part-template libraries and their files.
#include "document/files/outline_libraries.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <system_error>

#include "document/work/pcb_work.h"
#include "fs/fs.h"

namespace dova::boardcore {

namespace {

// The smallest shape-list record: current tag, tag count, shape count.
constexpr int64_t outline_min_bytes = 12;
// The length field alone: read_padded_name accepts a length of 0, so four bytes is the least a
// name can take, although write_padded_name emits at least eight.
constexpr int64_t name_min_bytes = 4;
// 4 + 8 + 4 + 4 + 12 = 32 bytes. These minimums let a count be checked against the input before
// entries are made for it, so each must stay at or below the smallest entry its reader accepts;
// one set too high would refuse good files.
constexpr int64_t glyph_min_bytes = name_min_bytes + 8 + 4 + 4 + outline_min_bytes;
constexpr int64_t named_object_min_bytes = name_min_bytes + outline_min_bytes;
constexpr int64_t part_template_min_bytes = name_min_bytes + 2 * outline_min_bytes;

// Longest name that fits a padded field of padded_name_max bytes with its
// zero byte.
constexpr size_t name_bytes_max = padded_name_max - 1;

// Lead bytes of two-byte characters in code page 936; any other byte stands alone.
bool is_lead_byte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// The name up to its first zero byte, cut between code page 936
// characters to at most name_bytes_max bytes.
std::string_view name_to_store(std::string_view name) {
    // Without a zero byte find gives npos and the whole name stays. Readers stop at the first
    // zero, so bytes after it would be lost anyway.
    name = name.substr(0, name.find('\0'));
    if (name.size() <= name_bytes_max) return name;
    size_t end = 0;  // name is longer than name_bytes_max, so name[end] exists
    for (;;) {
        const size_t step = is_lead_byte(static_cast<unsigned char>(name[end])) ? 2 : 1;
        // Stops before the character that would pass 2023 bytes. A two-byte character starting at
        // 2022 would end at 2024, so the name is cut to 2022 bytes instead of keeping half of it.
        if (end + step > name_bytes_max) break;
        end += step;
    }
    return name.substr(0, end);
}

// The list reads from the reader's own stream, going on where the last field ended. A list that
// cannot be read also marks the reader as failed; after an earlier failure the list is not
// touched.
bool read_outline(record_reader& in, Tbase_shapeEx& out) {
    return in.ok() && (out.read(in.stream()) || in.fail());
}

// Counterpart of read_outline: a failed list write marks the writer, so the single ok check at the
// end of each library writer sees it.
void write_outline(record_writer& out, const Tbase_shapeEx& list) {
    if (out.ok() && !list.write(out.stream())) out.fail();
}

// The library is replaced only by a whole file; a file whose tag is cut
// short or wrong empties it first.
template <class Library, class ReadBody>
bool read_library(std::istream& stream, Library& library, const char* tag, ReadBody read_body) {
    record_reader in(stream);
    if (!in.tag(tag)) {
        library.clear();
        return false;
    }
    // Entries are collected here, so a body that fails halfway drops its partial entries with this
    // local and the caller's library stays as it was.
    Library loaded;
    if (!read_body(in, loaded)) return false;
    library = std::move(loaded);
    return true;
}

}  // namespace

// Gives up this template's shares only; an outline another template also holds lives on.
void part_template::init() { *this = part_template{}; }

// Copies the pointers and not the shapes, so an edit of an outline through one template shows in
// the other.
void part_template::assign(const part_template& other) { *this = other; }

void write_padded_name(record_writer& out, std::string_view name) {
    const std::string_view kept = name_to_store(name);
    // Rounds down to a multiple of four and adds four: 0 bytes give 4, 4 and 5 both give 8, and
    // the longest kept name, 2023, gives 2020 + 4 = 2024, exactly padded_name_max.
    const auto padded = static_cast<int32_t>(kept.size() / 4 * 4 + 4);
    out.put(padded);
    out.bytes(kept.data(), kept.size());
    // The padding is one to four bytes long, so four zeros cover every case.
    const std::array<char, 4> zeros{};
    out.bytes(zeros.data(), static_cast<size_t>(padded) - kept.size());
}

bool read_padded_name(record_reader& in, std::string& name) {
    int32_t padded = 0;
    if (!in.get(padded)) return false;
    // Must come before the read: the length is used as the byte count for a fixed field of
    // padded_name_max bytes.
    if (padded < 0 || padded > padded_name_max) return in.fail();
    std::array<char, padded_name_max> field{};
    if (!in.bytes(field.data(), static_cast<size_t>(padded))) return false;
    // The bound matters when the field has no zero byte: the name then takes the whole length, up
    // to 2024 bytes. A length of 0 gives an empty name.
    name.assign(field.data(), ::strnlen(field.data(), static_cast<size_t>(padded)));
    return true;
}

// Entries equal in both counts compare false either way round, as a strict ordering for
// std::stable_sort must.
bool glyph_entry_order(const glyph_key& a, const glyph_key& b) {
    if (a.use_count != b.use_count) return a.use_count > b.use_count;
    return a.shapes > b.shapes;
}

bool read_glyph_library(std::istream& stream, glyph_library& library) {
    return read_library(stream, library, "GCHA", [](record_reader& in, glyph_library& out) {
        int32_t n = 0;
        if (!in.count(n, glyph_min_bytes)) return false;
        // Checked before the reserve, which therefore never asks for more than glyph_library_max
        // entries.
        if (n > glyph_library_max) return in.fail();
        out.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            glyph_entry& e = out.emplace_back();
            if (!read_padded_name(in, e.name) || !in.get(e.value) || !in.get(e.number) || !in.get(e.use_count) ||
                !read_outline(in, e.outline))
                return false;
        }
        return true;
    });
}

bool write_glyph_library(std::ostream& stream, const glyph_library& library) {
    // Small keys are sorted in place of the entries: the library is const and keeps its order, and
    // index leads back to the entry.
    std::vector<glyph_key> keys;
    keys.reserve(library.size());
    for (size_t i = 0; i < library.size(); ++i)
        keys.push_back({library[i].outline.size(), static_cast<int32_t>(i), library[i].use_count});
    // One or two entries stay in list order, whatever their counts.
    if (keys.size() > 2) std::stable_sort(keys.begin(), keys.end(), glyph_entry_order);
    // Cut after the sort, so with 20005 entries the five that sort last are left out. The count
    // written is this n, which keeps the file within the reader's limit.
    const size_t n = std::min(keys.size(), static_cast<size_t>(glyph_library_max));
    record_writer out(stream);
    out.tag("GCHA");
    out.put(static_cast<int32_t>(n));
    for (size_t k = 0; k < n; ++k) {
        const glyph_entry& e = library[static_cast<size_t>(keys[k].index)];
        write_padded_name(out, e.name);
        out.put(e.value);
        out.put(e.number);
        out.put(e.use_count);
        write_outline(out, e.outline);
    }
    return out.ok();
}

bool read_named_objects(std::istream& stream, named_object_library& library) {
    return read_library(stream, library, "GOBJ", [](record_reader& in, named_object_library& out) {
        int32_t n = 0;
        if (!in.count(n, named_object_min_bytes)) return false;
        for (int32_t i = 0; i < n; ++i) {
            named_object& e = out.emplace_back();
            if (!read_padded_name(in, e.name) || !read_outline(in, e.outline)) return false;
        }
        return true;
    });
}

bool write_named_objects(std::ostream& stream, const named_object_library& library) {
    record_writer out(stream);
    out.tag("GOBJ");
    out.put(static_cast<int32_t>(library.size()));
    for (const named_object& e : library) {
        write_padded_name(out, e.name);
        write_outline(out, e.outline);
    }
    return out.ok();
}

bool read_part_templates(std::istream& stream, part_template_library& library) {
    return read_library(stream, library, "PART", [](record_reader& in, part_template_library& out) {
        int32_t first = 0;
        if (!in.get(first)) return false;
        // A count is never negative, so -1 in its place can only be the marker; the real count
        // then follows it.
        const bool newer = first == part_templates_newer_layout;
        int32_t n = first;
        if (newer) {
            // The extra four bytes are the outline_c flag that every entry of the newer layout
            // carries, making 32 bytes instead of 28.
            if (!in.count(n, part_template_min_bytes + 4)) return false;
        } else if (n < 0 || n > record_count_cap) {
            return in.fail();
        } else {
            // The older count was read as the layout marker: check it as a count.
            const int64_t left = in.bytes_left();
            // 100 entries need at least 2800 bytes. With a negative bytes_left this test is
            // skipped, and a short file fails at the entry where it ends.
            if (left >= 0 && static_cast<int64_t>(n) * part_template_min_bytes > left) return in.fail();
        }
        for (int32_t i = 0; i < n; ++i) {
            part_template& t = out.emplace_back();
            // Made before the read because read_outline fills an existing list. A loaded template
            // therefore has outline_a and outline_b, perhaps empty, even where the one saved had
            // null.
            t.outline_a = std::make_shared<Tbase_shapeEx>();
            t.outline_b = std::make_shared<Tbase_shapeEx>();
            // outline_b comes before outline_a in the file; write_part_templates must keep the
            // same order.
            if (!read_padded_name(in, t.name) || !read_outline(in, *t.outline_b) || !read_outline(in, *t.outline_a))
                return false;
            if (!newer) continue;
            int32_t has_c = 0;
            if (!in.get(has_c)) return false;
            // With any other value outline_c stays null and the next entry starts right after the
            // flag.
            if (has_c == 1) {
                t.outline_c = std::make_shared<Tbase_shapeEx>();
                if (!read_outline(in, *t.outline_c)) return false;
            }
        }
        return true;
    });
}

bool write_part_templates(std::ostream& stream, const part_template_library& library) {
    const Tbase_shapeEx none;  // stands for an outline a template lacks
    record_writer out(stream);
    out.tag("PART");
    out.put(part_templates_newer_layout);
    out.put(static_cast<int32_t>(library.size()));
    for (const part_template& t : library) {
        write_padded_name(out, t.name);
        write_outline(out, t.outline_b ? *t.outline_b : none);
        write_outline(out, t.outline_a ? *t.outline_a : none);
        // Unlike the other two, a missing outline_c is recorded by the flag and not by an empty
        // list, so null comes back as null.
        out.put(int32_t{t.outline_c ? 1 : 0});
        if (t.outline_c) write_outline(out, *t.outline_c);
    }
    return out.ok();
}

std::filesystem::path glyph_library_path() { return platform::user_files_folder() / "userfiles" / "gchas.bn"; }

std::filesystem::path named_objects_path() { return platform::user_files_folder() / "userfiles" / "gobjs.bn"; }

bool load_glyph_file(const std::filesystem::path& file, glyph_library& library) {
    const std::optional<std::string> bytes = platform::read_file(file);
    if (!bytes) {
        std::printf("error read open :%s\r\n", platform::gbk_from_path(file).c_str());
        std::fflush(stdout);
        return false;
    }
    std::istringstream in(*bytes, std::ios::binary);
    // False from here prints no open error, and the library may have changed: a wrong tag empties
    // it, while damage further on leaves it alone.
    return read_glyph_library(in, library);
}

bool save_glyph_file(const std::filesystem::path& file, const glyph_library& library) {
    std::ostringstream bytes(std::ios::binary);
    std::error_code ec;
    // The error_code form does not throw. The code is not looked at, since a folder that could not
    // be made shows as a failed save below.
    std::filesystem::create_directories(file.parent_path(), ec);
    // The image is built in memory first, so a failed write ends here before the old file is
    // touched.
    if (write_glyph_library(bytes, library) && platform::save_file_atomically(file, std::move(bytes).str()))
        return true;
    std::printf("error save open :%s\r\n", platform::gbk_from_path(file).c_str());
    std::fflush(stdout);
    return false;
}

bool pcb_work::read_glyphs() { return load_glyph_file(glyph_library_path(), glyphs); }

bool pcb_work::write_glyphs() const { return save_glyph_file(glyph_library_path(), glyphs); }

}  // namespace dova::boardcore
