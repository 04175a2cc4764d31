#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "odb_font.h"
#include "odb_state.h"
#include "odb_tokenizer.h"

namespace dova::odb {

// The longest text a text record may draw, variables filled in. Any honest
// text is far shorter; a longer one is passed over.
inline constexpr std::size_t odb_max_text_bytes = 4096;

// The most fonts one read looks up; a text naming yet another is passed
// over, so a file cannot make the reader search the disc for every line.
inline constexpr std::size_t odb_max_fonts = 64;

// The font of the job's "fonts" folder (found regardless of case) named
// name, read once per read; null when there is none, when the name is not
// a plain file name or when the file would lie outside the job folder.
const odb_font* odb_load_font(odb_module_state& state, std::string_view name);

// The text of a text record with "$$JOB", "$$LAYER" and "$$STEP" (in any
// letter case) replaced by the job, layer and step names; inserted names
// are not searched again. Nothing when it grows beyond odb_max_text_bytes.
std::optional<std::string> odb_text_with_variables(const odb_module_state& state, std::string_view text);

// The most text strokes one layer hands on. Real layers draw far fewer;
// the texts beyond it are passed over, so that a file and a font made for
// it cannot ask for strokes without end.
inline constexpr std::size_t odb_max_layer_text_strokes = std::size_t{1} << 20;

// Draws a text record ("T") on sub: every stroke of its characters a trace
// of a round pen, each new pen width an aperture "Round" of its own. The
// text is turned about its position and mirrored as a whole. Texts that are
// not dark, or whose font is missing, draw nothing. Each stroke handed on
// takes one from strokes_left; none left, nothing more is drawn.
void odb_draw_text(odb_module_state& state, void* sub, const odb_line_words& words, double unit_factor,
                   std::size_t& strokes_left);

}  // namespace dova::odb
