#include "drill_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "drill_lexer.h"
#include "drill_reader.h"
#include "fs/fs.h"
#include "text/text.h"

namespace dova::drill {

namespace {

// The parameter file that accompanies header-less drill output of some writers.
constexpr const char* nc_parameter_file = "nc_param.txt";
// Such files are a few hundred bytes; anything far larger is not one.
constexpr std::size_t max_parameter_bytes = 64 * 1024;

// A file whose first bytes show no drill file is refused before the rest
// is read; only a header of nothing but comments so far is looked at
// further, as far as the detector looks.
constexpr std::size_t sniff_bytes = 8 * 1024;
constexpr std::size_t comment_header_bytes = 256 * 1024;
// The whole file is held in memory while it is read; a drill file is
// megabytes, so a larger file is refused unread.
constexpr std::uintmax_t max_file_bytes = std::uintmax_t{2} << 30;  // 2 GiB

bool only_comments(std::string_view head) {
    drill_lexer lx(head);
    drill_line l;
    while (lx.next(l))
        if (!l.code.empty()) return false;
    return true;
}

bool starts_like_a_drill_file(const std::filesystem::path& file) {
    const auto head = platform::read_file_start(file, sniff_bytes);
    if (!head) return false;
    if (probe_drill(*head).is_drill) return true;
    if (head->size() < sniff_bytes || !only_comments(*head)) return false;
    const auto longer = platform::read_file_start(file, comment_header_bytes);
    return longer && probe_drill(*longer).is_drill;
}

}  // namespace

int32_t read_drill_file(std::u16string_view path, const reader_callbacks& host, void* work,
                        const DrillReadOptions* options) {
    if (path.empty()) return 0;
    const std::filesystem::path file{std::u16string(path)};
    if (!starts_like_a_drill_file(file)) {
        std::printf("drillread: not a drill file, or it cannot be read\n");
        return 0;
    }
    std::string bytes;
    switch (platform::read_file_bounded(file, max_file_bytes, bytes)) {
    case platform::bounded_read::ok: break;
    case platform::bounded_read::too_large:
        std::printf("drillread: the file is larger than 2 GiB\n");
        return 0;
    case platform::bounded_read::cannot_read:
        std::printf("drillread: cannot read the file\n");
        return 0;
    }
    const drill_read_result r = read_drill(bytes, platform::utf16_to_gbk(path), host, work, options);
    if (r.recognised && !r.complete) std::printf("drillread: %s\n", r.error.c_str());
    if (r.routes_skipped > 0) {
        std::string tools;
        for (const int t : r.unsized_route_tools) tools += t < 0 ? std::string(" (none)") : " T" + std::to_string(t);
        std::printf("drillread: %lld slots and routes left out, their tools have no size:%s\n", r.routes_skipped,
                    tools.c_str());
    }
    return r.recognised && r.complete ? 1 : 0;
}

void detect_drill_file(std::u16string_view path, DrillFormatInfo& info) {
    if (path.empty()) return;
    // A pipe or device is refused before it is opened: its read could wait forever.
    const std::optional<std::string> head =
        platform::read_file_start(std::filesystem::path(std::u16string(path)), std::size_t{256} * 1024);
    if (!head) return;
    drill_probe p = probe_drill(*head);
    if (!p.is_drill) return;
    if (!p.from_file) {
        // A header-less file: some writers state the format in a parameter file beside it.
        const std::filesystem::path beside =
            std::filesystem::path(std::u16string(path)).parent_path() / nc_parameter_file;
        std::error_code ec;
        const auto size = std::filesystem::file_size(beside, ec);
        if (!ec && size < max_parameter_bytes)
            if (const auto text = platform::read_file(beside)) parse_nc_parameters(*text, p.format);
    }
    info.mode = p.format.incremental ? 2 : 1;
    info.units = p.format.inch ? 1 : 2;
    info.zero_suppression = p.format.zeros;
    info.integer_digits = p.format.integer_digits;
    info.decimal_digits = p.format.decimal_digits;
}

}  // namespace dova::drill
