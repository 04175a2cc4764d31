#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/boardcore_api.h"

// The aperture viewer without a window: the apertures (D-codes) of one
// layer listed with their shape and size in the viewer's own unit, the one
// chosen drawn by boardcore, and its replacement by a plain round,
// rectangle or oblong of a new size. Every object of the layer that flashes
// the aperture changes with it; boardcore does not record the change in the
// edit history.

struct aperture_viewer_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    // The main window's layer names, in layer order.
    std::vector<std::u16string> layer_names;
    // The object the selection summary described last; -1: none yet.
    int32_t described_dcode = -1;
    int32_t described_layer = -1;
};

// One list row: where the aperture stands in the layer's table, its D-code,
// kind and size in the viewer unit of the fill that made it.
struct aperture_view_row {
    int32_t row_index = 0;
    int32_t dcode = 0;
    int32_t kind = 0;
    double width = 0.0;
    double height = 0.0;
};

// The three texts a list row shows.
struct aperture_row_texts {
    std::u16string dcode;  // "%d"
    std::u16string shape;  // boardcore's name of the aperture, or the shape chosen last
    std::u16string size;   // "%.4f:%.4f" in the viewer unit
};

// The details of the chosen row, as the fields show them.
struct aperture_details {
    std::u16string dcode;   // "%d"
    std::u16string width;   // "%.4f"
    std::u16string height;  // "%.4f"
    int shape_index = -1;   // in the shape list; -1 leaves the list as it is
};

enum class aperture_modify_result {
    sent,           // boardcore was told
    kind_only,      // a shape boardcore cannot make: only the row's kind changed
    no_row,         // no row chosen
    bad_size,       // a size that is no number, not above 0 or not finite
};

class aperture_viewer_edit {
public:
    // Units per inch of the three unit buttons.
    static constexpr double mil_units = 1000.0;
    static constexpr double mm_units = 25.4;
    static constexpr double um_units = 25400.0;
    // The shape list, by index.
    enum shape : int32_t { shape_undefined = 0, shape_round = 1, shape_rectangle = 2, shape_oblong = 3, shape_defined = 4 };
    static constexpr int32_t shape_count = 5;
    // What boardcore draws the preview with: its size-and-margin arguments.
    static constexpr int32_t preview_step = 220;
    static constexpr int32_t preview_stride = 30;

    explicit aperture_viewer_edit(aperture_viewer_links links);

    const std::vector<std::u16string>& layer_names() const { return links_.layer_names; }
    // The layer the viewer opens at: the described one, -1 when that is none.
    int32_t first_layer() const;

    double unit = mm_units;  // units per inch of the sizes shown
    int32_t layer = -1;      // the listed layer; -1 lists nothing

    // Lists the layer's apertures anew; the row of the described D-code
    // becomes the row to select (kept from before when none matches).
    void fill();
    const std::vector<aperture_view_row>& rows() const { return rows_; }
    const std::vector<aperture_row_texts>& texts() const { return texts_; }
    int32_t row_to_select() const { return row_to_select_; }
    bool has_row(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(rows_.size()); }

    // The fields of a row; nothing for a row out of the list.
    aperture_details details(int32_t row) const;

    // boardcore's drawing of the row's aperture at the preview's size
    // [pixels]; null for no row or when boardcore draws nothing. Valid
    // until boardcore draws it again.
    const raster_canvas* draw(int32_t row, int32_t width, int32_t height) const;

    // Replaces the row's aperture by the shape of the list index at the
    // typed width and height (viewer unit; a round takes the width twice).
    aperture_modify_result modify(int32_t row, int32_t shape_index, std::u16string_view width_text,
                                  std::u16string_view height_text);

    static const char16_t* shape_name(int32_t shape_index);
    static std::u16string size_text(double width, double height);

private:
    void add(int32_t dcode, const char* name, int32_t kind, double width, double height);
    friend struct aperture_collector;

    aperture_viewer_links links_;
    std::vector<aperture_view_row> rows_;
    std::vector<aperture_row_texts> texts_;
    // Kept from fill to fill, as the list keeps its place across units.
    int32_t row_to_select_ = 0;
};
