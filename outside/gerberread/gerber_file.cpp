#include "gerber_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fs/fs.h"
#include "gerber_format.h"
#include "gerber_reader.h"
#include "gerber_reader_p.h"
#include "text/text.h"

namespace dova::gerber {

namespace {

// A file whose first bytes show no Gerber is refused before the rest is
// read: every Gerber writer starts with comments or parameters.
constexpr std::size_t sniff_bytes = 8 * 1024;
// The whole file is held in memory while it is read; a board's layer is
// megabytes, so a larger file is refused unread.
constexpr std::uintmax_t max_file_bytes = std::uintmax_t{2} << 30;  // 2 GiB

}  // namespace

int32_t read_gerber_file(std::u16string_view path, const reader_callbacks& host, void* work,
                         const GerberReadOptions* options) {
    if (path.empty()) return 0;
    const std::filesystem::path file{std::u16string(path)};
    const std::optional<std::string> head = platform::read_file_start(file, sniff_bytes);
    if (!head) {
        std::printf("gerberread: cannot read the file\n");
        return 0;
    }
    const int32_t kind = probe_file(*head).kind;
    if (kind != file_kind_rs274x && kind != file_kind_rs274d) {
        std::printf("gerberread: not a Gerber file\n");
        return 0;
    }
    std::string bytes;
    switch (platform::read_file_bounded(file, max_file_bytes, bytes)) {
    case platform::bounded_read::ok: break;
    case platform::bounded_read::too_large:
        std::printf("gerberread: the file is larger than 2 GiB\n");
        return 0;
    case platform::bounded_read::cannot_read:
        std::printf("gerberread: cannot read the file\n");
        return 0;
    }
    // The host names the layer after the part behind the last separator.
    const std::string name = platform::utf16_to_gbk(path);
    const gerber_read_result r = read_gerber(bytes, name, host, work, options);
    if (!r.complete && r.recognised) std::printf("gerberread: line %d: %s\n", r.error_line, r.error.c_str());
    // Read as far as it goes; the host tells the user it may be cut short.
    if (r.complete && r.recognised && !r.ended)
        std::printf("gerberread: the file ends at line %d without M02: %lld objects read\n", r.last_line, r.objects);
    return r.recognised && r.complete ? 1 : 0;
}

int32_t detect_gerber_file(std::u16string_view path, char& notation, char& units, char& zeros,
                           int32_t& integer_digits, int32_t& decimal_digits) {
    if (path.empty()) return file_kind_unknown;
    const std::optional<std::string> head =
        platform::read_file_start(std::filesystem::path(std::u16string(path)), probe_bytes);
    if (!head) return file_kind_unknown;
    const gerber_probe p = probe_file(*head);
    if (p.kind == file_kind_rs274x || p.kind == file_kind_rs274d) {
        if (p.has_format) {
            notation = p.format.incremental ? 'I' : 'A';
            zeros = p.format.trailing_omitted ? 'T' : 'L';
            integer_digits = p.format.integer_digits;
            decimal_digits = p.format.decimal_digits;
        }
        if (p.has_units) units = p.format.inch ? 'E' : 'M';
    }
    return p.kind;
}

}  // namespace dova::gerber
