// The clipboard file: the selection of a document written as outlines, read
// back into the process's store and pasted as new layers.
#include "document/files/clipboard_file.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <system_error>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "model/record_stream.h"

namespace dova::boardcore {

namespace {

constexpr size_t rect_bytes = 4 * sizeof(double);
constexpr size_t point_bytes = 2 * sizeof(double);
// Ties the header size declared elsewhere to what is written here: after the tag come 32 bytes of
// rectangle and 16 of reference point, 48 together.
static_assert(clipboard_header_bytes == sizeof(clipboard_tag) - 1 + rect_bytes + point_bytes);

// The header's tag, read as three tags of four bytes.
constexpr const char* header_tags[] = {"DOVA", "CLIP", "V1.0"};

bool write_section(record_writer& out, const gbr_layer& layer, const Tbase_shapeEx& outline) {
    out.tag("LAYM");
    // Cuts the name at its first zero byte. Without one, find gives npos and substr keeps the
    // whole name.
    out.text(std::string_view(layer.name).substr(0, layer.name.find('\0')));
    out.put(static_cast<int32_t>(layer.colour));
    out.put(static_cast<int32_t>(layer.colour2));
    // The outline goes straight to the stream, so the writer must be told of its failure;
    // otherwise ok() would not reflect it.
    if (out.ok() && !outline.write(out.stream())) out.fail();
    return out.ok();
}

// One section after its tag; false, the store untouched, when it is cut
// short or damaged.
bool read_section(record_reader& in, clipboard_store& store) {
    std::string name;
    int32_t colour = 0;
    int32_t colour2 = 0;
    Tbase_shapeEx outline;
    // Everything is read into locals before the store grows, which keeps its three lists in step:
    // section i has name i, outline i and colours 2 * i and 2 * i + 1.
    if (!in.text(name) || !in.get(colour) || !in.get(colour2) || !outline.read(in.stream())) return false;
    store.names.push_back(std::move(name));
    store.colours.push_back(colour);
    store.colours.push_back(colour2);
    store.outlines.push_back(std::move(outline));
    return true;
}

}  // namespace

void clipboard_store::clear() {
    names.clear();
    colours.clear();
    outlines.clear();
}

// One store for the whole process, made on first use. Loading fills it and pasting reads it, so a
// selection copied from one document can be pasted into another.
clipboard_store& process_clipboard() {
    static clipboard_store store;
    return store;
}

std::filesystem::path clipboard_file_path() { return platform::user_files_folder() / "toclipboard.bn"; }

// Writes the header, then one section for each visible, editable layer that has something
// selected. With nothing selected it still succeeds and gives a header alone, which
// read_clipboard_image later reports as false.
bool write_clipboard_image(pcb_work& w, const double rect[4], const double ref[2], std::string& out) {
    std::ostringstream bytes(std::ios::binary);
    record_writer rec(bytes);
    rec.bytes(clipboard_tag, sizeof(clipboard_tag) - 1);
    for (int i = 0; i < 4; ++i) rec.put(rect[i]);
    for (int i = 0; i < 2; ++i) rec.put(ref[i]);
    for (const layer_ptr& l : w.layers) {
        if (!l->visible || !l->editable) continue;
        Tbase_shapeEx outline;
        l->get_selected_outline(outline);
        if (outline.size() > 0 && !write_section(rec, *l, outline)) return false;
    }
    if (!rec.ok()) return false;
    out = std::move(bytes).str();
    return true;
}

bool read_clipboard_image(const std::string& bytes, clipboard_store& store, double rect[4], double ref[2]) {
    // Cleared first, so a bad header leaves an empty store and not the previous selection.
    store.clear();
    std::istringstream stream(bytes, std::ios::binary);
    record_reader in(stream);
    for (const char* tag : header_tags)
        if (!in.tag(tag)) return false;
    double header[6] = {};
    for (double& v : header)
        if (!in.get(v)) return false;
    // rect and ref are filled only once all six numbers have been read: the first four are the
    // rectangle, the last two the reference point. A cut header leaves both as they were.
    std::memcpy(rect, header, rect_bytes);
    std::memcpy(ref, header + 4, point_bytes);
    // A short tag is the end of the file; a wrong one is traced by the reader.
    while (in.tag("LAYM") && read_section(in, store)) {
    }
    return store.size() > 0;
}

bool copy_to_clipboard_file(pcb_work& w, const std::filesystem::path& file, const double rect[4],
                            const double ref[2]) {
    std::string bytes;
    if (!write_clipboard_image(w, rect, ref, bytes)) return false;
    std::error_code ec;
    // The error code form does not throw on a file system error, and its result is not needed: if
    // the folder is missing, the save below fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    return platform::save_file_atomically(file, bytes);
}

bool load_clipboard_file(const std::filesystem::path& file, clipboard_store& store, double rect[4], double ref[2]) {
    // Emptied before the file is opened, so an unreadable file cannot leave an older selection
    // ready to paste.
    store.clear();
    const std::optional<std::string> bytes = platform::read_file(file);
    return bytes && read_clipboard_image(*bytes, store, rect, ref);
}

void paste_clipboard(pcb_work& w, const clipboard_store& store, geo_point offset) {
    // Checked before the first layer is added, since an infinite or NaN offset would spoil every
    // coordinate it is added to.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    for (size_t i = 0; i < store.size(); ++i) {
        gbr_layer* layer = w.layer(w.add_layer(store.names[i].c_str(), 0));
        // No layer came back for the new index, so pasting stops here; layers already pasted stay
        // in the document.
        if (!layer) return;
        layer->colour = static_cast<uint32_t>(store.colours[2 * i]);
        layer->colour2 = static_cast<uint32_t>(store.colours[2 * i + 1]);
        layer->add_outline_items(store.outlines[i], offset);
        layer->visible = 1;
    }
}

// True reports a successful copy or load only. Pasting returns false even when layers were added,
// so its result says nothing about success.
bool pcb_work::transfer_clipboard(double* rect, double* ref, int32_t mode) {
    switch (mode) {
    case clipboard_copy: return rect && ref && copy_to_clipboard_file(*this, clipboard_file_path(), rect, ref);
    case clipboard_load:
        // Loading without both output arrays serves to empty the store; the file is not read.
        if (!rect || !ref) {
            process_clipboard().clear();
            return false;
        }
        return load_clipboard_file(clipboard_file_path(), process_clipboard(), rect, ref);
    case clipboard_paste:
        // Pastes what the last load left in the store, with ref as the offset, and does not read
        // the file itself. The store is not emptied, so the same content can be pasted again.
        if (ref) paste_clipboard(*this, process_clipboard(), {ref[0], ref[1]});
        return false;
    default: return false;
    }
}

}  // namespace dova::boardcore
