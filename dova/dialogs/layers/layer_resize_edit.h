#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/ini_store.h"

// The layer pad resize dialog without a window: a copy of one layer, its
// objects scaled about the board origin by separate x and y factors, added
// by boardcore as a new last layer. The numbers are either the factors or
// the distances [display units] by which the layer's width and height grow.
// Their last values and the mode are kept in the settings file.

struct layer_resize_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;   // null: defaults, nothing kept
    double unit_factor = 25.4;  // display units per inch
    int32_t selected_row = -1;  // the main window's selected layer row
    // After a resize that reached boardcore: the new layer registered, the
    // edit history reset (the copy cannot be undone), the board redrawn.
    std::function<void()> layer_added;
};

namespace layer_resize_keys {
inline constexpr char section[] = "C_Dialog_zoom_layer";
inline constexpr int32_t by_factors = 0;
inline constexpr int32_t by_distances = 1;
inline constexpr double default_number = 0.001;
}  // namespace layer_resize_keys

// What apply() refuses, and which number it names.
enum class resize_problem {
    none,
    not_a_number,      // the field's text is no finite number
    factor_near_zero,  // the field's factor (typed or made) is within least_factor of 0
    layer_too_small,   // stretching a layer narrower or lower than least_extent
    no_name,
};
enum class resize_field { none, x, y, name };

struct resize_outcome {
    bool sent = false;  // _all_funs_type was called
    resize_problem problem = resize_problem::none;
    resize_field field = resize_field::none;
};

class layer_resize_edit {
public:
    // boardcore's layer function that makes the scaled copy.
    static constexpr int32_t resize_function = 105;
    // Factors this close to 0 make a layer of nothing.
    static constexpr double least_factor = 1e-5;
    // A stretch divides by the layer's width and height [display units].
    static constexpr double least_extent = 0.001;
    static constexpr std::size_t max_name_chars = 120;

    // Reads the settings and the board's layers.
    explicit layer_resize_edit(layer_resize_links links);

    // One name per board layer, in layer order.
    const std::vector<std::u16string>& layer_names() const { return names_; }

    int layer = -1;  // the chosen layer, -1 for none
    std::u16string result_name;
    std::u16string x_text, y_text;
    bool stretch = false;

    // Keeps the mode and the two numbers, then makes the copy. Refused
    // input sends nothing and leaves the history alone; without a layer
    // nothing is sent either.
    resize_outcome apply();

    // A number in the display unit's format ("%.02f" mil, "%.04f" mm,
    // "%.05f" inch).
    static std::u16string number_text(double value, double unit_factor);

private:
    void read_layers();

    layer_resize_links links_;
    std::vector<std::u16string> names_;
};
