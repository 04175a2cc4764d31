#pragma once

// What the named-object, part-template and placement commands share: the
// library files' safe reading and writing, the per-document state of the
// part commands, and the item lists they work on.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/work/pcb_work.h"
#include "fs/fs.h"
#include "common/host_primitive.h"
#include "model/gbr_layer.h"
#include "model/trace_signature.h"

namespace dova::boardcore {

// What a library file holds for a command that may write it. A file that
// exists but cannot be read whole (wrong tag, cut short, a damaged entry,
// no permission) took someone hours to build: it is never written over.
enum class library_file_state { absent, read, unreadable };

// Reads the file whole into library (replacing it when the read succeeds;
// read_whole decides what a failed read leaves).
template <class Library, class Reader>
library_file_state load_library_file(const std::filesystem::path& file, Library& library, Reader read_whole) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (st.type() == std::filesystem::file_type::not_found) return library_file_state::absent;
    const std::optional<std::string> bytes = platform::read_file(file);
    if (!bytes) return library_file_state::unreadable;
    // A library the host has just made is an empty file: no templates yet,
    // and nothing in it to keep.
    if (bytes->empty()) return library_file_state::read;
    std::istringstream in(*bytes, std::ios::binary);
    return read_whole(in, library) ? library_file_state::read : library_file_state::unreadable;
}

// Whether the file may be replaced: it is absent or read whole.
template <class Library, class Reader>
bool library_file_replaceable(const std::filesystem::path& file, Reader read_whole) {
    Library scratch;
    return load_library_file(file, scratch, read_whole) != library_file_state::unreadable;
}

// Replaces the file through a temporary file beside it (its folder made
// when missing). False, the old file kept, when anything failed.
bool save_library_bytes(const std::filesystem::path& file, const std::string& bytes);

// The part-template file at path: read whole into library, or written from
// it when the file may be replaced.
library_file_state load_part_templates(const std::filesystem::path& file, part_template_library& library);
bool save_part_templates(const std::filesystem::path& file, const part_template_library& library);

// The items of the layer as shared pointers, sub-layer by sub-layer in list
// order: the selected ones, or every item when none is selected.
item_list selected_or_all_items(gbr_layer& layer);
// The selected items of the layer, list order.
item_list selected_items_of(gbr_layer& layer);

// The target layer of commands that replace a selection: the last
// net-object layer, else the first visible, editable layer with a
// selection; null when there is none.
gbr_layer* selection_target_layer(pcb_work& w);

// An independent copy of every shape with its tag.
Tbase_shapeEx copy_of(const Tbase_shapeEx& outline);

// The picture object of a library, made at the size and made again at
// another; null without boardpaint.
boardpaint_api::draw_handle preview_draw_object(boardpaint_api::draw_handle& object, int32_t width, int32_t height);

// A process-wide preview picture's draw object, handed back to boardpaint
// when the library goes (as the views' canvases are): a module unloaded
// before the process ends leaves no draw object behind.
struct kept_preview_object {
    kept_preview_object() = default;
    ~kept_preview_object();
    kept_preview_object(const kept_preview_object&) = delete;
    kept_preview_object& operator=(const kept_preview_object&) = delete;
    boardpaint_api::draw_handle handle = nullptr;
};
// Each shape of the list with drawObjLine, in the clear colour when its
// tag is negative, else (a missing tag too) in the dark one. The caller
// has checked that boardpaint's entries are bound.
void draw_shapes(boardpaint_api::draw_handle o, const Tbase_shapeEx& list, uint32_t dark, uint32_t clear);
// With step_and_stride null the picture's canvas handle; else the picture
// copied into pixels (three bytes a pixel) and 1.
int64_t preview_result(boardpaint_api::draw_handle object, const int32_t* step_and_stride, uint8_t* pixels);
// The drawing of a library entry for the host to place over the selection
// of the target layer: out[0], out[1] the selection's centre, out[3] its
// angle, out[2] the angle of the outline's rectangle; the outline, its
// rectangle's centre moved to the origin, as host records. 0, out
// untouched, without a target layer; 0 without an outline.
int64_t placement_preview(pcb_work& w, double* out, const Tbase_shapeEx* outline, host_primitive** records);

struct part_library_state {
    // The part editor: the document's layers and current layer while it
    // shows a template, and the entry number it opened (counted from the
    // end of the library).
    bool editing = false;
    std::vector<layer_ptr> saved_layers;
    int32_t saved_cur_layer = 0;
    int32_t edited_entry = 0;

    // The pad cache: the searched items of layer 0 when command 601 ran,
    // held weakly, and their signatures (signature w describes item w). An
    // item freed since never matches again, even when a new item takes its
    // address.
    std::vector<std::weak_ptr<gbr_item>> cached_items;
    trace_pattern cached_pads;

    // The extra pattern: signatures of the items of the layer it was built
    // from, kept until command 6001.
    bool extra_cached = false;
    trace_pattern extra_pattern;
};

}  // namespace dova::boardcore
