#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/geo_types.h"
#include "geometry/shape_list.h"

namespace dova::boardcore {

class pcb_work;

// Copy and paste between documents and between program runs go through one
// file per user. Layout (little-endian): "DOVACLIPV1.0", the host's
// rectangle (four doubles) and reference point (two doubles), then per
// copied layer a section: "LAYM", the layer name (text), colour, second
// colour (int32 each) and the shape-list record of the layer's selected
// items (tags positive for dark items, negative for clear ones).
inline constexpr char clipboard_tag[] = "DOVACLIPV1.0";
inline constexpr size_t clipboard_header_bytes = 12 + 4 * 8 + 2 * 8;

// _savetostreamselected's modes.
inline constexpr int32_t clipboard_copy = 0;
inline constexpr int32_t clipboard_load = 1;
inline constexpr int32_t clipboard_paste = 2;

// What the last load read: one name, two colours and one outline per
// section, in file order.
struct clipboard_store {
    std::vector<std::string> names;  // code page 936
    std::vector<int32_t> colours;    // colour, second colour
    std::vector<Tbase_shapeEx> outlines;

    size_t size() const { return names.size(); }
    void clear();
};

// The process's store: filled by a load, kept until the next one, shared
// by every document. Used from the host's user-interface thread only.
clipboard_store& process_clipboard();

// toclipboard.bn in the user files folder.
std::filesystem::path clipboard_file_path();

// The file's bytes: header, then a section for each visible, editable layer
// whose selection gives at least one shape. False when a write failed.
bool write_clipboard_image(pcb_work& w, const double rect[4], const double ref[2], std::string& out);
// Empties the store and reads the bytes into it. rect and ref are filled
// when the whole header is there. The sections are read up to the end, a
// wrong section tag (traced) or a section cut short, which is dropped with
// everything after it. True when at least one section was read.
bool read_clipboard_image(const std::string& bytes, clipboard_store& store, double rect[4], double ref[2]);

// The file replaced through a temporary file beside it, its folder made
// when missing; false when anything failed (the old file stays).
bool copy_to_clipboard_file(pcb_work& w, const std::filesystem::path& file, const double rect[4],
                            const double ref[2]);
// The store emptied, then read from the file; false when the file cannot
// be read or holds no section.
bool load_clipboard_file(const std::filesystem::path& file, clipboard_store& store, double rect[4], double ref[2]);
// Each section becomes a new layer of kind 0 with its name and colours,
// shown, holding the outline as traces (dark for a positive tag) moved by
// offset. Stops at the first section that gets no layer (the list is
// full). A non-finite offset adds nothing.
void paste_clipboard(pcb_work& w, const clipboard_store& store, geo_point offset);

}  // namespace dova::boardcore
