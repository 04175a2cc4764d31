#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/boardcore_api.h"
#include "common/host_primitive.h"
#include "dialogs/annotation/text_placeholders.h"
#include "services/dialog_texts.h"
#include "services/ini_store.h"
#include "tools/text_outlines.h"

namespace dova::tools {
class StrokeTextWriter;
}

// The add-text panel without a window: its three text slots (a file and
// settings keys each), the font faces it offers, and the step that turns
// the text into outline entries for the text tool.

// What the panel reaches of the program. Empty hooks do nothing.
struct add_text_links {
    const BoardcoreExportTable* core = nullptr;
    std::function<void*()> work;
    std::function<double()> unit_factor;  // display units per inch; empty: 1
    CIni* env = nullptr;                  // the settings file; null: nothing kept
    text_lookup lookup;                   // empty: the program's language table
    std::function<std::string()> project_path;  // code page 936
    std::function<std::tm()> now;               // empty: the local time
    std::filesystem::path slot_folder;          // empty: the user-files folder
    dova::tools::StrokeTextWriter* writer = nullptr;  // null: the program's writer
    // The text outline service: its face list and its multi-line builder.
    std::function<std::vector<std::u16string>()> faces;  // empty: the service's list
    dova::tools::text_outline_service_fn outlines = nullptr;  // null: the dialogs' service
    // Whether a face writes Simplified Chinese; empty: none does.
    std::function<bool(std::u16string_view face)> writes_chinese;
    // Runs the placing command and hands the entries to the text tool.
    std::function<void(std::span<const host_primitive>)> place;

    double UnitFactor() const;
};

// The slot file: a 256-byte header (height text and line width text in 24
// bytes each, at most 11 units; the face name in 64 bytes), then the text
// (lines ended by CR LF) and n + 2 zero units. UTF-16 little-endian.
struct add_text_slot_file {
    std::u16string height_text;
    std::u16string width_text;
    std::u16string face;
    std::u16string text;
    bool operator==(const add_text_slot_file&) const = default;
};
inline constexpr std::size_t slot_header_bytes = 256;
inline constexpr std::size_t slot_number_units = 11;
inline constexpr std::size_t slot_face_units = 32;
std::string WriteAddTextSlotBytes(const add_text_slot_file& slot);
// The whole file; each field up to its first zero within the field.
add_text_slot_file ReadAddTextSlotBytes(std::span<const uint8_t> bytes);

inline constexpr int add_text_slot_count = 3;
const char* AddTextSlotFileName(int slot);  // "adtext.bn", "adtext2.bn", "adtext3.bn"

// The mirror choice kept with a slot.
enum add_text_mirror : int32_t { mirror_none = 0, mirror_x = 1, mirror_y = 2 };

// The panel's controls as values: numbers are those the edits evaluate to,
// in the display unit.
struct add_text_form {
    std::u16string height_text;
    std::u16string width_text;
    std::u16string text;  // lines ended by CR LF
    double height = 0.0;
    double width = 0.0;
    int font_row = 0;     // 0: the stroke font
    int32_t mirror = mirror_none;
    bool hollow = false;
};

// One system face the font list offers, and its place in the service's list.
struct add_text_face {
    std::u16string name;
    int32_t service_index = 0;
};

inline constexpr char16_t stroke_font_name[] = u"DOVA Line";
// The edit font's display sizes: 8 + 5 k pixels for k in 0..9.
inline constexpr int display_size_min = 0;
inline constexpr int display_size_max = 9;
inline constexpr int display_size_default = 4;
inline constexpr int display_size_first_px = 8;
inline constexpr int display_size_step_px = 5;
// The longest face text the list hands over as the current face.
inline constexpr std::size_t font_row_text_max = 120;

class add_text_edit {
public:
    explicit add_text_edit(add_text_links links);

    int slot() const { return slot_; }
    const add_text_links& links() const { return links_; }
    // The system faces after "DOVA Line": the service's first face, then
    // those that write Simplified Chinese and do not start with '@'.
    const std::vector<add_text_face>& faces() const { return faces_; }
    // The text of a font row; empty outside the list.
    std::u16string FontRowText(int row) const;

    // The slot's file and settings as the controls show them; the slot
    // becomes current and the face list is refilled.
    add_text_form LoadTextSlot(int slot);
    // The next slot (after 3 comes 1), loaded.
    add_text_form NextTextSlot();
    // Writes the slot's file and settings; the text with its placeholders
    // filled.
    std::u16string SaveTextSlot(const add_text_form& form);
    // Saves, then builds the text's outlines and hands them to the text
    // tool; false when nothing was placed (an empty text, no outline).
    bool ApplyText(const add_text_form& form, int display_size);
    // Fills the face list again from the text outline service.
    void RefillFaces() { fill_faces(); }
    // The outline entries of a text [inches]: the stroke font for row 0,
    // the row's face otherwise (filled unless hollow); none for a row
    // outside the list. The entries stay valid until the builder's next text.
    std::span<const host_primitive> TextOutlines(int font_row, double height, double line_width,
                                                 const std::u16string& text, bool hollow) const;

    int DisplaySize() const;  // from the settings, 4 outside 0..9

private:
    std::filesystem::path slot_path(int slot) const;
    void fill_faces();

    add_text_links links_;
    int slot_ = 1;
    std::vector<add_text_face> faces_;
};

// Where the placeholders of the links' texts take their values.
placeholder_sources PlaceholderSourcesOf(const add_text_links& links);

// The settings keys of a slot (section "addtextfont").
struct add_text_slot_keys {
    std::string font;
    std::string height;
    std::string mirror;
};
add_text_slot_keys AddTextSlotKeys(int slot);
inline constexpr char add_text_font_section[] = "addtextfont";
inline constexpr char add_text_hollow_key[] = "m_font_empty";
inline constexpr char add_text_panel_section[] = "CDialog_addtext";
inline constexpr char add_text_display_size_key[] = "CDialog_addtext_fontid";
inline constexpr double add_text_height_default = 0.06;  // [inches]
