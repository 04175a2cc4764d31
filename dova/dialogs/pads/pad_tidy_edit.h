#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "services/ini_store.h"

// The layer pad tidy dialogs without a window: a new last layer made by
// boardcore from one or two layers (pads tidied, one layer less another,
// the common area of two, a layer's shapes grown by a distance). The
// source layers stay as they are; the edit history is reset afterwards, so
// the new layer cannot be undone.

struct pad_tidy_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;   // the expansion distance; null: the default, nothing kept
    double unit_factor = 25.4;  // display units per inch
    int32_t selected_row = -1;  // the main window's selected layer row
    // After boardcore made the layer: registered, history reset, board redrawn.
    std::function<void()> layer_added;
};

namespace pad_tidy_keys {
inline constexpr char section[] = "lay_Image";
inline constexpr char distance[] = "expanddis";
inline constexpr double default_distance = 0.001;  // [inches]
}  // namespace pad_tidy_keys

enum class pad_tidy_result {
    sent,         // boardcore was asked
    nothing,      // no layer, the same layer twice, or a distance of nothing
    name_not_936  // the name has a character code page 936 cannot hold
};

class pad_tidy_edit {
public:
    // boardcore's layer functions.
    static constexpr int32_t tidy_mode = 101;
    static constexpr int32_t subtract_mode = 102;
    static constexpr int32_t overlap_mode = 103;
    static constexpr int32_t expand_mode = 104;
    // Result names are cut to this many code page 936 bytes.
    static constexpr std::size_t max_name_bytes = 119;
    // Distances up to this grow nothing [inches].
    static constexpr double least_distance = 1e-5;

    // Reads the board's layers (and, for the expansion, the last distance).
    pad_tidy_edit(pad_tidy_links links, int32_t mode);

    int32_t mode() const { return mode_; }
    // The two-layer dialog is told subtract or overlap after it is made;
    // other changes are ignored.
    void set_mode(int32_t mode) {
        if (two_layers() && (mode == subtract_mode || mode == overlap_mode)) mode_ = mode;
    }
    bool two_layers() const { return mode_ == subtract_mode || mode_ == overlap_mode; }
    const std::vector<std::u16string>& layer_names() const { return names_; }

    int32_t first = -1;   // source layer, -1 for none
    int32_t second = -1;  // second layer of 102 and 103
    std::u16string result_name;
    std::u16string distance_text;  // display unit

    // Keeps the distance (104), then asks boardcore for the layer.
    pad_tidy_result apply();

    // The name as boardcore takes it: at most max_name_bytes bytes, never
    // half a character; nothing when a character has no code page 936 form.
    static std::optional<std::string> result_name_bytes(std::u16string_view name);

private:
    pad_tidy_links links_;
    int32_t mode_;
    std::vector<std::u16string> names_;
};
