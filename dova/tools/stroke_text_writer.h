#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Turns a text into the strokes of the stroke font, one stroke per call, as
// integer points: font units times scale, moved by the pen. One line only;
// callers place further lines by setting pen_y.
namespace dova::tools {

class StrokeTextWriter {
public:
    // Reads strokefont.so from the program folder.
    StrokeTextWriter();
    // Reads the given font file. A missing or unreadable file leaves the
    // writer without strokes: every glyph then writes nothing.
    explicit StrokeTextWriter(const std::filesystem::path& font_file);

    // Starts a text: NUL-terminated code page 936 bytes, owned by the caller
    // until the text is written. Only ASCII characters have glyphs.
    void Begin(const char* text, int32_t scale, int32_t pen_x, int32_t pen_y);

    // Writes the next stroke as (x, y) pairs into out and returns the point
    // count; 0 only when the text is exhausted. When the stroke needs more
    // values than out holds, returns out.size() minus the values needed and
    // consumes nothing, so the next call returns the same stroke.
    int NextStroke(std::span<int32_t> out);

    const std::vector<std::vector<uint8_t>>& strokes() const { return strokes_; }

    // Settings of the text being written; Begin sets them all.
    const char* text = nullptr;
    int32_t pen_x = 0;
    int32_t pen_y = 0;
    int32_t scale = 1;
    int32_t char_index = 0;
    int32_t stroke_index = 0;

private:
    std::vector<std::vector<uint8_t>> strokes_;
};

// Splits a font file into strokes: each 0xFF ends one stroke (not stored),
// and bytes after the last 0xFF form one more.
std::vector<std::vector<uint8_t>> read_font_strokes(std::span<const uint8_t> bytes);

// The one writer the program shares, made on first use (user-interface
// thread only; every user calls Begin before writing).
StrokeTextWriter& SharedStrokeTextWriter();

}  // namespace dova::tools
