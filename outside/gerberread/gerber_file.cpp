#include "gerber_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fs/fs.h"
#include "gerber_format.h"
#include "gerber_reader.h"
#include "gerber_reader_p.h"
#include "text/text.h"

namespace dova::gerber {

int32_t read_gerber_file(std::u16string_view path, const reader_callbacks& host, void* work,
                         const GerberReadOptions* options) {
    if (path.empty()) return 0;
    const std::optional<std::string> bytes = platform::read_file(std::filesystem::path(std::u16string(path)));
    if (!bytes) {
        std::printf("gerberread: cannot read the file\n");
        return 0;
    }
    // The host names the layer after the part behind the last separator.
    const std::string name = platform::utf16_to_gbk(path);
    const gerber_read_result r = read_gerber(*bytes, name, host, work, options);
    if (!r.complete && r.recognised) std::printf("gerberread: line %d: %s\n", r.error_line, r.error.c_str());
    return r.recognised && r.complete ? 1 : 0;
}

int32_t detect_gerber_file(std::u16string_view path, char& notation, char& units, char& zeros,
                           int32_t& integer_digits, int32_t& decimal_digits) {
    if (path.empty()) return file_kind_unknown;
    std::ifstream in(std::filesystem::path(std::u16string(path)), std::ios::binary);
    if (!in) return file_kind_unknown;
    std::string head(probe_bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const gerber_probe p = probe_file(head);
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
