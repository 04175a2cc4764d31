#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/gdi/text_path.h"
#include "common/geo_types.h"
#include "common/host_primitive.h"

// Texts in the installed faces as outlines [inches]: each line drawn once at
// a fixed size into a path, its curves flattened, scaled to the text height
// and handed out as outline entries or, for boardcore, as one point list with
// separators. No Qt: the paths come through a text_path_maker.
namespace dova::tools {

// --- Installed faces ---

// A face name of at most 31 UTF-16 units and a terminating zero.
using font_face_entry = std::array<char16_t, 32>;
inline constexpr std::size_t font_face_max_units = 31;

// Appends the name (cut to 31 units) unless an entry of the same length
// already has the same first 31 units.
void CollectFontFace(std::vector<font_face_entry>& list, std::u16string_view name);

// The installed faces, listed once by whoever asks first and then kept for
// the run; null and count 0 while there are none (or no maker is set).
const font_face_entry* GetFontFaceList(int32_t& count);

// The maker every outline is drawn with; set once at start-up, before any
// user asks for outlines or faces. Null makes every text empty.
void SetTextPathMaker(const M_USR_GDI_LIB::text_path_maker* maker);

// --- Curves and lines ---

struct float_point {
    float x = 0.0f;
    float y = 0.0f;
};

// Appends the cubic as line ends: halves at t = 0.5 until the control legs
// are shorter than 2 path pixels or depth 8 is reached, and appends each
// piece's two end points truncated, so each split point comes twice.
void FlattenCubicBezier(float_point p0, float_point p1, float_point p2, float_point p3, int depth,
                        std::vector<M_USR_GDI_LIB::path_point>& contour);

// Outline entry kinds.
inline constexpr int32_t outline_kind_line = 11;    // an outline drawn as a line
inline constexpr int32_t outline_kind_filled = 4;   // a filled contour; -4 a hole
inline constexpr double outline_height_min = 1e-4;  // [inches]
inline constexpr double outline_height_max = 10.0;  // [inches]
// The cell height is 1.2 times the text height.
inline constexpr double outline_cell_scale = 0.8333333333333334;
inline constexpr double outline_line_pitch = 1.2;
// Lines a text is cut into at most; the rest stays in the last line.
inline constexpr int outline_max_line_breaks = 160;

// One set of outline stores. The entries point into the contour store and
// stay valid until the next Build on the same builder; hold lock() across a
// Build and every read of its entries when other threads use the builder.
class text_outline_builder {
public:
    // Lines stand `height` apart (clamped to [1e-4, 10]), line f (from 1)
    // in the band from -f * height up; empty lines give nothing but count.
    // Filled: kind +4 or -4 by containment in earlier contours, ordered by
    // min y then min x; else kind 11. Each entry's size is stroke_width.
    std::span<host_primitive> Build(const M_USR_GDI_LIB::text_path_maker& maker, std::u16string_view face,
                                    double height, std::span<const std::u16string_view> lines, bool filled,
                                    double stroke_width = 0.0);
    // Empties the stores (the entries handed out become invalid).
    void Clear();
    std::recursive_mutex& lock() { return mutex_; }

private:
    struct bounds {
        geo_rect box;
        std::size_t contour = 0;
    };
    std::vector<std::vector<geo_point>> contours_;
    std::vector<bounds> bounds_;
    std::vector<host_primitive> entries_;
    M_USR_GDI_LIB::TextPath path_;
    std::vector<M_USR_GDI_LIB::path_point> figure_;
    std::recursive_mutex mutex_;
};

// --- The services ---

// Texts are UTF-16, lines separated by LF. The font index only has to name
// an installed face ([0, count)); the face drawn is always the add-text
// face. Null and count 0 when there is no outline. The entries stay valid
// until the same service runs again.
using text_outline_service_fn = host_primitive* (*)(int32_t font_index, double height, double unused,
                                                     const char16_t* const* text, int32_t unused_count,
                                                     int32_t* out_count, bool filled);
using font_face_list_fn = const font_face_entry* (*)(int32_t& count);

// Into the add-text entry list, which it empties first (the add-text
// options share it): measurement flags, printing.
host_primitive* TextOutlineService(int32_t font_index, double height, double unused, const char16_t* const* text,
                                   int32_t unused_count, int32_t* out_count, bool filled);
// For boardcore's texts, through TextOutlineCallback.
host_primitive* BoardTextOutlineService(int32_t font_index, double height, double unused, const char16_t* const* text,
                                        int32_t unused_count, int32_t* out_count, bool filled);
// For the add-text options and the text block generator.
host_primitive* DialogTextOutlineService(int32_t font_index, double height, double unused,
                                         const char16_t* const* text, int32_t unused_count, int32_t* out_count,
                                         bool filled);

// The text stroke width [inches] every outline entry carries as its size;
// atomic because boardcore's drawing threads read it while a dialog sets it.
std::atomic<double>& TextStrokeWidth();

// Texts cut at LF for the services: at most 160 breaks, the scan leaving
// out the text's last unit, so a final LF stays in its line. Exposed for
// tests.
std::vector<std::u16string_view> SplitOutlineLines(std::u16string_view text);

// Separator between contours of the board outline list.
inline constexpr geo_point outline_separator{-100000000.0, 0.0};

// Boardcore's outliner: texts in code page 936, each one height below the
// one before. The list starts with the closed box of all outlines (five
// points) and a separator, then each contour followed by a separator, then
// a final separator; a lone separator when the texts give no outline. The
// list is this thread's and stays valid until this thread calls again.
const geo_point* TextOutlineCallback(double height, const char* const* texts, int32_t count);

// The four entries users reach the outlines through, stored at start-up.
struct text_outline_entry_points {
    std::atomic<font_face_list_fn> face_list{nullptr};
    std::atomic<text_outline_service_fn> text{nullptr};
    std::atomic<text_outline_service_fn> board{nullptr};
    std::atomic<text_outline_service_fn> dialog{nullptr};
};
text_outline_entry_points& TextOutlineEntryPoints();

// Sets the maker and stores the four entries.
void RegisterTextOutlineServices(const M_USR_GDI_LIB::text_path_maker& maker);

}  // namespace dova::tools
