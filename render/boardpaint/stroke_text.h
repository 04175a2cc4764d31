#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/boardpaint_api.h"
#include "common/geo_types.h"
#include "draw_object.h"
#include "stroke_font.h"

namespace dova::paint {

using ::text_record;

// The font of the process: read once, by the first request, from
// folder/strokefont.so (the program folder when folder is null).
const stroke_font& shared_stroke_font(const char* folder);

// Draws a text with the lower-left corner of its ink box at the position,
// turned about that corner [degrees]; mirror 1 hangs it upside down below.
void draw_stroke_text(draw_object& o, const stroke_font& font, const char* text, geo_point position, double size,
                      double angle, int32_t mirror);
// Body of the record text export; folder is the stored base folder.
void draw_text_record(draw_object& o, const text_record* r, const char* folder);

using ::stroke_lines_callback;
using ::stroke_segments_callback;

// A text fitted to a x b, centred on the position, stroke by stroke; the
// last layout result (0 after a complete text).
int stroke_text_lines(const stroke_font& font, const char* text, double a, geo_point position, double b,
                      double angle, int32_t mirror, stroke_lines_callback callback);
int stroke_text_segments(const stroke_font& font, const char* text, double a, geo_point position, double b,
                         stroke_segments_callback callback);

}  // namespace dova::paint
