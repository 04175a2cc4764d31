#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "common/pad_opening_params.h"
#include "services/ini_store.h"

// The openings dialog without a window: the parameters of a grid of round,
// square or hexagonal openings that boardcore cuts into the selected large
// pads (one undo step), kept as three sets of typed texts in the settings
// file, and the record boardcore takes.

// The record handed to boardcore, as the dialog names it.
using pad_openings_params = pad_opening_params;
static_assert(sizeof(pad_openings_params) == 72);
static_assert(offsetof(pad_openings_params, source_layer) == 0 && offsetof(pad_openings_params, pad_area) == 4 &&
              offsetof(pad_openings_params, opening_kind) == 12 && offsetof(pad_openings_params, opening_size) == 16 &&
              offsetof(pad_openings_params, opening_gap) == 24 && offsetof(pad_openings_params, keepout_layer) == 32 &&
              offsetof(pad_openings_params, keepout_gap) == 36 &&
              offsetof(pad_openings_params, subtract_distance) == 44 &&
              offsetof(pad_openings_params, layer_name) == 52 && offsetof(pad_openings_params, auto_angle) == 60 &&
              offsetof(pad_openings_params, min_keepout_size) == 64);

struct pad_openings_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;   // the three sets; null: defaults, nothing kept
    double unit_factor = 25.4;  // display units per inch
    // After boardcore cut the openings: Undo and Redo items, board redrawn.
    std::function<void()> applied;
};

// One parameter set as typed (display units; the area in square units).
struct opening_set {
    std::u16string width = u"0.05";
    std::u16string gap = u"0.05";
    std::u16string keepout_gap = u"0.05";
    std::u16string cut_width = u"0.05";
    std::u16string area = u"2.005";
    std::u16string name = u"newlay";
    std::u16string min_hole = u"0.005";
    bool auto_angle = false;
    int32_t kind = 0;  // opening type list index: 0 none, 1 round, 2 square, 3 hexagon
    bool operator==(const opening_set&) const = default;
};

enum class openings_check {
    ok,
    many,           // more openings than many_openings: ask first
    too_many,       // more than most_openings: refused
    bad_width,      // an opening width not above 0
    bad_gap,        // a spacing below 0
    not_finite,     // a value that is no finite number
};

class pad_openings_edit {
public:
    static constexpr char section[] = "CDialog_form_laybigpad_holes_expdrill";
    static constexpr int32_t set_count = 3;
    static constexpr double many_openings = 1e5;
    static constexpr double most_openings = 1e7;
    // The keep-out list holds "[NULL]" before the layers: its index less
    // this is the layer.
    static constexpr int32_t keepout_list_offset = 1;
    static constexpr char default_name[] = "newlay";

    explicit pad_openings_edit(pad_openings_links links);

    // Reads the board's layer names again.
    void read_layers();
    const std::vector<std::u16string>& layer_names() const { return names_; }

    int32_t set_number = 1;
    opening_set values;
    int32_t keepout_index = -1;    // in the keep-out list; -1 none chosen
    int32_t pad_layer_index = -1;  // in the pad-layer list; -1 none chosen

    // The stored values of set n (defaults for what is not stored).
    opening_set stored_set(int32_t n) const;
    // Shows the next set (1 after 3).
    void next_set();
    // Keeps the values as set set_number.
    void store_set();

    // The record of the values; name_bytes must outlive its use.
    pad_openings_params params(std::string& name_bytes) const;
    // Whether the values can be sent; the estimate for the selection's box.
    openings_check check() const;
    double estimate() const { return estimate_; }
    // Openings one pad of the box [inches] may get at the pitch [inches].
    static double estimated_openings(double width, double height, double pitch);

    // Has boardcore cut the openings (check() is the caller's).
    void send();

private:
    pad_openings_links links_;
    std::vector<std::u16string> names_;
    mutable double estimate_ = 0.0;
};
