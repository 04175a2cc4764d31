// The older project form: a text descriptor naming aperture-table and layer
// files in its folder, with companion files for packages and test points.
// Every file is loaded and the whole set checked on a scratch document
// before the real one is touched, so a damaged set changes nothing.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "document/files/project_file.h"
#include "document/files/project_records.h"
#include "fs/fs.h"
#include "model/read_switches.h"

namespace dova::boardcore {

namespace {

constexpr std::string_view version_line = "V1.0.0.0.1";
constexpr std::string_view tables_start = "TBL";
constexpr std::string_view tables_end = "TBLEND";
constexpr std::string_view layers_start = "LAY";
constexpr std::string_view layers_end = "LAYEND";
constexpr const char* packages_file = "PKGS.PKG";
constexpr const char* test_points_file = "testps.pst";
// A longer line goes on as the next line [bytes, line feed included].
constexpr size_t line_max = 1020;
// Lines this short (line end included) between layer entries are skipped.
constexpr size_t entry_min_bytes = 3;
// Seven integers nobody uses, then the entry's table number.
constexpr int entry_ints = 8;
// Any companion or record file larger than this is refused unread [bytes].
constexpr std::uintmax_t file_max = std::uintmax_t{1} << 31;

struct line_t {
    std::string_view text;  // without its line end
    size_t raw_bytes = 0;   // with it
};

// The descriptor's lines: up to and including a line feed, at most
// line_max bytes; CR LF and LF both end a line.
std::vector<line_t> split_lines(std::string_view all) {
    std::vector<line_t> lines;
    while (!all.empty()) {
        size_t n = all.find('\n');
        n = n == std::string_view::npos ? all.size() : n + 1;
        if (n > line_max) n = line_max;
        std::string_view text = all.substr(0, n);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({text, n});
        all.remove_prefix(n);
    }
    return lines;
}

struct layer_entry {
    std::string bytes;      // the layer file
    int32_t table_number;   // 1-based among the further tables
};

// Every file of a descriptor set, loaded.
struct descriptor_set {
    std::vector<std::string> tables;  // the first is the shared table
    std::vector<layer_entry> layers;
    std::optional<std::string> packages;
    std::optional<std::string> test_points;
};

class line_cursor {
public:
    explicit line_cursor(std::vector<line_t> lines) : lines_(std::move(lines)) {}
    const line_t* next() { return at_ < lines_.size() ? &lines_[at_++] : nullptr; }
    // Past the marker line; false when the file ends first.
    bool skip_to(std::string_view marker) {
        while (const line_t* l = next())
            if (l->text == marker) return true;
        return false;
    }

private:
    std::vector<line_t> lines_;
    size_t at_ = 0;
};

std::optional<std::string> load_inside(const std::filesystem::path& folder, std::string_view name) {
    const std::optional<std::filesystem::path> p = platform::path_inside(folder, platform::path_from_gbk(name).string());
    if (!p) return std::nullopt;
    std::string bytes;
    if (platform::read_file_bounded(*p, file_max, bytes) != platform::bounded_read::ok) return std::nullopt;
    return bytes;
}

bool parse_int(std::string_view token, int32_t& out) {
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    return ec == std::errc() && end == token.data() + token.size();
}

// The eight integers of an entry, over as many lines as they take.
bool read_entry_ints(line_cursor& lines, int32_t& table_number) {
    int found = 0;
    while (found < entry_ints) {
        const line_t* l = lines.next();
        if (!l || l->text == layers_end) return false;
        std::string_view rest = l->text;
        while (found < entry_ints) {
            const size_t start = rest.find_first_not_of(" \t");
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const size_t len = std::min(rest.find_first_of(" \t"), rest.size());
            int32_t v = 0;
            if (!parse_int(rest.substr(0, len), v)) return false;
            rest.remove_prefix(len);
            if (++found == entry_ints) table_number = v;
        }
    }
    return true;
}

// 0: loaded; 1: no descriptor (cannot be read or no version line);
// 2: damaged (a file missing or outside the folder, a section unended).
int load_set(const char* path, descriptor_set& set) {
    const std::optional<std::string> text = platform::read_file(platform::path_from_gbk(path));
    if (!text) return 1;
    line_cursor lines(split_lines(*text));
    const line_t* first = lines.next();
    if (!first || first->text.find(version_line) == std::string_view::npos) return 1;

    const std::string_view p(path);
    const size_t cut = p.find_last_of("/\\");
    const std::filesystem::path folder = cut == std::string_view::npos ? std::filesystem::path(".")
                                                                        : platform::path_from_gbk(p.substr(0, cut + 1));
    if (!lines.skip_to(tables_start)) return 2;
    for (;;) {
        const line_t* l = lines.next();
        if (!l) return 2;
        if (l->text == tables_end) break;
        std::optional<std::string> bytes = load_inside(folder, l->text);
        if (!bytes) return 2;
        set.tables.push_back(std::move(*bytes));
    }
    if (!lines.skip_to(layers_start)) return 2;
    for (;;) {
        const line_t* l = lines.next();
        if (!l) return 2;
        if (l->text == layers_end) break;
        if (l->raw_bytes < entry_min_bytes) continue;
        std::optional<std::string> bytes = load_inside(folder, l->text);
        const line_t* unused = lines.next();
        int32_t table_number = 0;
        if (!bytes || !unused || unused->text == layers_end || !read_entry_ints(lines, table_number)) return 2;
        if (set.layers.size() >= static_cast<size_t>(max_layers)) return 2;
        set.layers.push_back({std::move(*bytes), table_number});
    }
    set.packages = load_inside(folder, packages_file);
    set.test_points = load_inside(folder, test_points_file);
    return 0;
}

template <class T>
bool read_fixed_records(record_reader& in, std::vector<T>& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    int32_t n = 0;
    if (!in.count(n, sizeof(T))) return false;
    std::vector<T> records(static_cast<size_t>(n));  // each from its defaults
    for (T& r : records) {
        std::array<char, sizeof(T)> raw;
        if (!in.bytes(raw.data(), raw.size())) return false;
        std::memcpy(&r, raw.data(), sizeof(T));
    }
    out = std::move(records);
    return true;
}

// Puts the loaded set into the document; false at the first damaged record.
bool apply_set(pcb_work& w, const descriptor_set& set) {
    if (w.layers.size() + set.layers.size() > static_cast<size_t>(max_layers)) return false;
    for (size_t i = 0; i < set.tables.size(); ++i) {
        record_reader in(set.tables[i]);
        gbr_dcode_table* table = &w.shared_dcode_table;
        if (i > 0) {
            w.layer_dcode_tables.push_back(std::make_unique<gbr_dcode_table>());
            table = w.layer_dcode_tables.back().get();
        }
        if (!table->apertures().read_records(in)) return false;
    }
    const size_t further = set.tables.empty() ? 0 : set.tables.size() - 1;
    const size_t first_table = w.layer_dcode_tables.size() - further;
    for (const layer_entry& e : set.layers) {
        gbr_dcode_table* table = &w.shared_dcode_table;
        if (e.table_number >= 1 && static_cast<size_t>(e.table_number) <= further)
            table = w.layer_dcode_tables[first_table + static_cast<size_t>(e.table_number) - 1].get();
        // Colours come from the record: no palette pick.
        w.layers.push_back(std::make_shared<gbr_layer>(nullptr, table, [] { return 0u; }));
        record_reader in(e.bytes);
        if (!w.layers.back()->read_record(in, 4)) return false;
    }
    if (set.packages) {
        record_reader in(*set.packages);
        if (!read_package_table(in, w.packages)) return false;
    }
    if (set.test_points) {
        record_reader in(*set.test_points);
        if (!read_fixed_records(in, w.test_points) || !read_fixed_records(in, w.test_point_records)) return false;
    }
    return true;
}

}  // namespace

bool read_project_descriptor(pcb_work& w, const char* path) {
    // These describe the files being read; nothing of an earlier read counts.
    read_text_style = false;
    read_layer_extra = false;
    read_trace_labels = false;
    read_trace_groups = false;
    read_project_56 = false;
    if (!path) return true;
    descriptor_set set;
    const int loaded = load_set(path, set);
    if (loaded == 1) return true;
    bool ok = loaded == 0;
    if (ok) {
        const std::unique_ptr<pcb_work> scratch = pcb_work::init_detached();
        ok = apply_set(*scratch, set);
    }
    if (ok) {
        const document_mark mark = mark_document(w);
        ok = apply_set(w, set);
        if (!ok) roll_back(w, mark);
    }
    if (!ok) trace_read_failure(path, -1);
    return !ok;
}

}  // namespace dova::boardcore
