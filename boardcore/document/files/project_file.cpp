// The binary project file: tag, package table, parts, board block and the
// host's own sections, saved through a temporary file and read whole or
// not at all.
#include "document/files/project_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <istream>
#include <ostream>
#include <string>

#include "document/files/project_records.h"
#include "fs/fs.h"
#include "model/read_switches.h"

namespace dova::boardcore {

// Hooks for the host's own sections; null means none is set. Each is loaded once into a local
// before use, so the pointer tested is the pointer called even if another thread changes it in
// between.
std::atomic<project_section_writer> project_writer{nullptr};
std::atomic<project_section_reader> project_reader{nullptr};

namespace {

// Newest project read form.
constexpr char form_newest = '6';

// The host's block writes land in the buffer the save writes out whole;
// a write the buffer refused fails the save.
struct host_sink {
    std::ostream* out;
    // Stays set once true: host_write then refuses every later block, so no section with a gap in
    // it can be saved.
    bool failed = false;
};

// Takes its arguments and returns an item count as fwrite does, but file must be a host_sink. A
// block goes in whole or counts as 0 items; an empty block returns 0 without failing the save.
size_t host_write(const void* data, size_t size, size_t count, void* file) {
    auto* sink = static_cast<host_sink*>(file);
    if (!sink || sink->failed) return 0;
    if (size == 0 || count == 0) return 0;
    // Dividing avoids the overflow that size * count could have, and also keeps the product within
    // the signed streamsize the stream takes.
    if (!data || count > std::numeric_limits<std::streamsize>::max() / size) {
        sink->failed = true;
        return 0;
    }
    if (!sink->out->write(static_cast<const char*>(data), static_cast<std::streamsize>(size * count))) {
        sink->failed = true;
        return 0;
    }
    return count;
}

// Whole items only, as fread gives them; never past the end of the file.
size_t host_read(void* data, size_t size, size_t count, void* file) {
    // The handle here is the input stream itself, not a host_sink as in host_write.
    auto* in = static_cast<std::istream*>(file);
    if (!in || !data || size == 0 || count == 0) return 0;
    size_t done = 0;
    // With 10 bytes left, a request for three items of 4 returns 2; the last 2 bytes are still
    // consumed and land in the third slot.
    for (; done < count; ++done)
        if (!in->read(static_cast<char*>(data) + done * size, static_cast<std::streamsize>(size))) break;
    // Swaps the failure state for plain end of file. The end bit still makes the next read fail,
    // so later calls return 0.
    if (!*in) in->clear(std::ios::eofbit);
    return done;
}

void set_read_switches(const project_form& f) {
    read_trace_labels = f.trace_labels;
    read_text_style = f.text_style;
    read_layer_extra = f.layer_extra;
    read_project_56 = f.project_56;
}

// The package number a part record names, resolved against the table.
void bind_part_package(pcb_work& w, pcb_part& part) {
    // Numbers in the file start at 1: number 3 takes index 2, and anything below 1 leaves the part
    // without a package.
    const int32_t n = part.package_number;
    part.package = n >= 1 ? w.packages.at(n - 1) : nullptr;
}

// The size of one part record with empty texts and no ints.
constexpr int64_t part_min_bytes = 4 + 8 * 3 + 4 * 6 + 4 + 4 + 8 + 4;

bool read_packages_and_parts(record_reader& in, pcb_work& w) {
    // Pin pads carry their trace groups as the writer wrote them.
    read_trace_groups = true;
    // The table has to be read before the parts, because bind_part_package looks each number up in
    // it.
    if (!read_package_table(in, w.packages)) return false;
    int32_t n = 0;
    if (!in.count(n, part_min_bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // A blank part is added first and filled in place. If its record is damaged it stays in
        // the list, and the caller's roll_back removes it.
        w.parts.emplace_back("", 0.0, 0.0, 0.0, nullptr, 0);
        if (!read_part_record(in, w.parts.back())) return false;
        bind_part_package(w, w.parts.back());
    }
    return true;
}

}  // namespace

project_form project_form_of(std::string_view tag) {
    project_form f;
    // known stays false, which makes read_project_image skip its own records and offer the stream
    // to the host alone.
    if (tag.size() < project_tag_bytes || tag.substr(0, 3) != "GBR") return f;
    f.known = true;
    switch (tag[3]) {
    case '4': f.layer_variant = 4; break;
    case '5':
        f.layer_variant = 4;
        f.trace_labels = true;
        // Each listed form adds to the one before it. Any other byte here leaves trace labels as
        // the only option, with no package section expected.
        switch (tag[5]) {
        case '2': f.packages = true; break;
        case '3': f.packages = f.layer_extra = true; break;
        case '5': f.packages = f.layer_extra = f.text_style = true; break;
        case form_newest: f.packages = f.layer_extra = f.text_style = f.project_56 = true; break;
        default: break;
        }
        break;
    default: break;  // '3' and any other byte: variant 3, nothing optional
    }
    return f;
}

// Lists that a read appends to are marked by their size. Test points, their records and the part
// selection are kept as values, since roll_back assigns them back whole.
document_mark mark_document(const pcb_work& w) {
    return {w.packages.packages.size(), w.parts.size(),   w.layer_dcode_tables.size(), w.layers.size(),
            w.packages.dcode_table,     w.test_points,    w.test_point_records,        w.selected_parts,
            w.nets.size(),              w.steps.size()};
}

void roll_back(pcb_work& w, const document_mark& m) {
    // Parts go before the packages they point to, and further down layers go before the aperture
    // tables. With 3 parts marked and 5 present, the last 2 are erased; a list no longer than its
    // mark is left alone.
    if (w.parts.size() > m.parts) w.parts.erase(w.parts.begin() + static_cast<std::ptrdiff_t>(m.parts), w.parts.end());
    auto& packages = w.packages.packages;
    if (packages.size() > m.packages)
        packages.erase(packages.begin() + static_cast<std::ptrdiff_t>(m.packages), packages.end());
    if (w.packages.dcode_table != m.package_dcodes) w.packages.set_dcode_table(m.package_dcodes);
    if (w.layers.size() > m.layers) w.layers.erase(w.layers.begin() + static_cast<std::ptrdiff_t>(m.layers), w.layers.end());
    auto& tables = w.layer_dcode_tables;
    if (tables.size() > m.tables) tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(m.tables), tables.end());
    w.test_points = m.test_points;
    w.test_point_records = m.test_point_records;
    w.selected_parts = m.selected_parts;
    if (w.nets.size() > m.nets) w.nets.erase(w.nets.begin() + static_cast<std::ptrdiff_t>(m.nets), w.nets.end());
    if (w.steps.size() > m.steps) w.steps.erase(w.steps.begin() + static_cast<std::ptrdiff_t>(m.steps), w.steps.end());
}

void trace_read_failure(const char* path, int64_t offset) {
    std::printf("project read failed: %s at offset %" PRId64 "\r\n", path ? path : "", offset);
    // Flushed so the line is out even if the program ends soon after.
    std::fflush(stdout);
}

bool write_project_image(pcb_work& w, std::string& out) {
    // Built in a local, so out keeps its old content on every failing path.
    std::string bytes;
    record_writer rec(bytes);
    rec.bytes(project_tag.data(), project_tag.size());
    write_package_table(rec, w.packages);
    rec.put(static_cast<int32_t>(w.parts.size()));
    for (const pcb_part& part : w.parts) write_part_record(rec, part);
    if (!w.write_board_block(rec) || !rec.ok()) return false;
    if (const project_section_writer host = project_writer.load()) {
        // The host writes into the same stream, so its sections follow the board block directly.
        host_sink sink{&rec.stream()};
        host(&sink, host_write);
        if (sink.failed || !rec.ok()) return false;
    }
    // Done before the move, because the writer works on this buffer.
    rec.finish();
    out = std::move(bytes);
    return true;
}

// Returns 0 when saved and 1 for a null path, an image that could not be built or a file that
// could not be replaced. A mode other than 0 returns 0 with no file written.
int32_t pcb_work::save_project(const char* path, int32_t mode) {
    if (mode != 0) return 0;
    if (!path) return 1;
    std::string bytes;
    if (!write_project_image(*this, bytes)) return 1;
    return platform::save_file_atomically(platform::path_from_gbk(path), bytes) ? 0 : 1;
}

// True means failure, the reverse of the record readers it calls. An unknown tag is not a failure
// here: the document is left alone and the host still gets the stream, just past the tag.
bool read_project_image(pcb_work& w, const std::string& bytes, const char* name) {
    set_read_switches({});
    // A file too short for its tag is a damaged project, not another file.
    if (bytes.size() < project_tag_bytes) {
        trace_read_failure(name, 0);
        return true;
    }
    record_reader in(bytes);
    char tag[project_tag_bytes] = {};
    in.bytes(tag, project_tag_bytes);
    const project_form form = project_form_of(std::string_view(tag, project_tag_bytes));
    if (form.known) {
        set_read_switches(form);
        // Taken before the first record is read, so it describes the document without anything
        // from this file.
        const document_mark mark = mark_document(w);
        // Forms without a package section go straight to the board block; otherwise packages and
        // parts come first, in file order.
        const bool ok = (!form.packages || read_packages_and_parts(in, w)) && w.read_board_block(in, form.layer_variant);
        if (!ok) {
            const int64_t at = in.offset();
            roll_back(w, mark);
            trace_read_failure(name, at);
            return true;
        }
    }
    if (const project_section_reader host = project_reader.load()) host(&in.stream(), host_read);
    return false;
}

bool pcb_work::read_project(const char* path, int32_t mode) {
    // A nonzero mode selects the text descriptor form, which also returns true on failure.
    if (mode != 0) return read_project_descriptor(*this, path);
    set_read_switches({});
    if (!path) return true;
    const std::optional<std::string> bytes = platform::read_file(platform::path_from_gbk(path));
    if (!bytes) return true;
    // Called once the file's bytes are in hand, so an unreadable file does not count as a change;
    // a damaged one does, even though its parts are rolled back.
    note_parts_changed();
    return read_project_image(*this, *bytes, path);
}

}  // namespace dova::boardcore
