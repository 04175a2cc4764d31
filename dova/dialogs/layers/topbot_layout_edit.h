#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/boardcore_api.h"
#include "dialogs/layers/listed_layers.h"
#include "services/ini_store.h"

struct layer_type_table;

// The top/bottom panel layout without a window: which of the board's layers
// plays which role on the top and the bottom side (copper, mask, silkscreen,
// paste, two free pairs) and which are the outline and the drills, handed to
// boardcore's _get_lay_conf_tb, which builds a two-sided panel from them.
// The gap [inches], the arrangement and the two remove flags are kept in
// the settings file.

struct topbot_layout_links {
    const BoardcoreExportTable* core = nullptr;
    void* work = nullptr;
    CIni* settings = nullptr;  // null: defaults, nothing kept
    double unit_factor = 25.4;  // display units per inch
    const layer_type_table* types = nullptr;  // null: the program's
    // After the panel was built: the history reset (the panel cannot be
    // undone), new layers coloured by name from the pad layers on, the
    // layers registered, the view fitted and redrawn.
    std::function<void()> layout_built;
};

namespace topbot_keys {
inline constexpr char section[] = "cf_ato_lay_conf_topbotdrl";
inline constexpr double default_gap_in = 1.0;
inline constexpr int32_t side_by_side = 1;
inline constexpr int32_t one_above_other = 2;
}  // namespace topbot_keys

// One role combo: its control, the kind Auto picks into it (0: none), the
// kind whose table colour is sent and the kind sent.
struct topbot_role {
    int id;
    int32_t auto_kind;
    int32_t colour_kind;
    int32_t kind_sent;
};

enum class topbot_problem { none, bad_gap, layers_changed };

struct topbot_outcome {
    bool sent = false;
    topbot_problem problem = topbot_problem::none;
};

class topbot_layout_edit {
public:
    static constexpr int role_count = 12;
    static constexpr int other_count = 3;
    static constexpr int combo_count = role_count + other_count;
    // The layout of the two arrays boardcore reads: indices first, then
    // colours and kinds at fixed offsets, zero where not set.
    static constexpr std::size_t array_size = 300;
    static constexpr std::size_t colour_offset = 100;
    static constexpr std::size_t kind_offset = 200;
    static constexpr int coloured_roles = 10;
    static constexpr int hidden_role_slot = role_count;
    static constexpr int role_name_count = 18;
    // Roles in the order every handler walks them, then the other layers.
    static const std::array<topbot_role, role_count> roles;
    static const std::array<topbot_role, other_count> others;

    // Reads the settings and the board's layers.
    explicit topbot_layout_edit(topbot_layout_links links);

    // Each combo's texts: "%d %s" (number from 1, name) per layer from the
    // third on, then "NULL NULL" (no layer). The hidden combo has no
    // "NULL NULL".
    std::vector<std::u16string> combo_items() const;
    std::vector<std::u16string> hidden_items() const;
    // Item k stands for layer k + 2.
    static constexpr int item_of_layer(int layer) { return layer - first_offered_layer; }
    int offered_count() const;

    // Selections by combo position (roles 0 to 11, others 12 to 14): the
    // item, -1 for none.
    std::array<int, combo_count> selection{};
    int hidden_selection = -1;
    std::u16string gap_text;
    bool side_by_side = true;
    bool remove_bottom = true;
    bool remove_others = true;

    // A choice in combo `position`: "NULL NULL" (or anything past the
    // layers) leaves it empty.
    void OnRoleSelChange(int position, int item);
    // Preselects the roles from the layers' kinds (unknown kinds recognised
    // from their names first): every visible layer of a top or bottom kind
    // in its role, a later one replacing an earlier one; then the first
    // outline and the first drill. Hidden layers are never chosen. Reads
    // the board again and rebuilds when its layers changed.
    void OnAuto();
    void OnClear();

    // Whether the board's layers after the pad layers still are those the
    // combos list.
    bool layers_changed() const;
    // Lists the board's current layers and preselects again.
    void rebuild();

    // Checks the gap and the layers, keeps the settings and hands the
    // choice to boardcore. A gap that is no finite number >= 0, or layers
    // that changed since the combos were filled, send nothing.
    topbot_outcome OnConfirm();

    const std::vector<listed_layer>& layers() const { return layers_; }

private:
    const layer_type_table& types() const;
    int32_t colour_of(int32_t kind) const;

    topbot_layout_links links_;
    std::vector<listed_layer> layers_;
};
