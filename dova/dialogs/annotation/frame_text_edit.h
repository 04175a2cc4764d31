#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/host_primitive.h"
#include "dialogs/annotation/add_text_edit.h"
#include "dialogs/annotation/frame_generator.h"
#include "dialogs/annotation/text_template_set.h"

namespace dova::tools {
class tool_manager;
}

// The frame and text dialog without a window: its values kept in the
// settings file, the text block made of a template, the ticked own texts
// and the placeholders, and the run that puts lines, frame and text block
// on the board.
namespace dova::dialogs::annotation {

inline constexpr char frame_text_section[] = "c_dlg_addtext_ex";
inline constexpr std::size_t own_text_box_count = 20;

// The dialog's values: number fields as typed (display unit), check
// states, radio choices and list rows (-1: none chosen).
struct frame_text_form {
    std::u16string length = u"300";
    std::u16string width = u"300";
    std::u16string thickness = u"0.3";
    std::u16string adjustment = u"+100";
    std::u16string corner = u"20";
    std::u16string part_number;
    std::u16string reference;
    std::u16string breaks_x = u"3";
    std::u16string breaks_y = u"3";
    std::u16string gap = u"2";
    std::u16string height = u"0.2";
    std::u16string stroke = u"0.06";
    bool centre_lines = false;
    bool angle_lines = false;
    int32_t style = 1;     // FrameStyle; 0 when no button is ticked
    int32_t position = 1;  // TextPosition; 0 when none is ticked
    std::array<bool, own_text_box_count> own{};  // by place in the own-text order
    int32_t template_row = 0;
    int32_t font_row = 0;  // 0: the stroke font
    int32_t file_row = 0;
    bool hollow = false;
    std::u16string folder;  // of the frame files
    std::u16string file;    // the chosen frame file's name
    std::u16string text;    // the text block, lines ended by CR LF
};

// What the run reaches besides the texts' links. Without a tool manager
// only the board is changed (no polarity, pad layers, undo items or tool).
struct frame_text_links {
    add_text_links text;
    TextTemplateSet* templates = nullptr;        // null: the program's set
    std::filesystem::path template_file;          // empty: the program's template file
    dova::tools::tool_manager* tools = nullptr;
    boardcore_progress_fn progress = nullptr;    // of a Gerber frame file's read
    std::function<void(const std::u16string&)> show_message;  // a frame file that did not land
};

class frame_text_edit {
public:
    explicit frame_text_edit(frame_text_links links);

    const frame_text_links& links() const { return links_; }
    TextTemplateSet& templates() const;
    // Reads the template file into a set that holds no text yet; false when
    // the file cannot be read or is damaged.
    bool LoadTemplates() const;
    // The system faces the font list offers after "DOVA Line".
    const std::vector<add_text_face>& faces() const { return text_.faces(); }

    // The kept values; every key read that was missing is written with its
    // default. Own-text ticks start cleared, the text block empty.
    frame_text_form LoadSettings() const;
    void SaveSettings(const frame_text_form& form) const;

    // The text block of the form's template: its text, then the ticked own
    // texts (box_texts, by place) on new lines, five to a line, two blanks
    // apart, the placeholders filled from the settings as they are now.
    // Empty when the template's text is.
    std::u16string ComposeTextBlock(const std::u16string& template_text, const frame_text_form& form,
                                    std::span<const std::u16string> box_texts) const;

    // Lines, frame and text block for the board's visible extents; nothing
    // on an empty board.
    void Generate(const frame_text_form& form);

private:
    void PlaceTextBlock(const geo_rect& reference, bool below, const frame_text_form& form);
    int32_t OutlineItems() const;

    frame_text_links links_;
    mutable add_text_edit text_;
};

// The order the own-text boxes are kept in, row by row over the dialog's
// two columns: place k shows own text k and is stored as "sen<k>".
const std::array<int, own_text_box_count>& OwnTextBoxIds();

}  // namespace dova::dialogs::annotation
