/*
 * Holds the choices of the panel layout without any window and turns them into one boardcore call.
 * The constructor reads the settings and the board's layers, OnAuto matches layer kinds to roles,
 * and OnConfirm checks the input, saves the settings and builds the panel. A selection is an item
 * number counted from first_offered_layer, or -1 for no layer, and has a meaning only for the list
 * in layers_. When a different list is taken over, the selections are therefore cleared with it.
 */
#include "dialogs/layers/topbot_layout_edit.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "dialogs/layers/layer_type_recognition.h"
#include "dialogs/layers/layer_type_table.h"
#include "services/gbk_text.h"
#include "shell/commands/typed_number.h"

namespace {

namespace k = topbot_keys;

// Its item number equals offered_count(), one past the last layer, which is why the range checks
// read it as no layer.
constexpr char16_t no_layer_item[] = u"NULL NULL";

// Widens char by char, which is right for ASCII only; layer names go through GbkToWide instead.
std::u16string ascii_wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// "%.4f", whatever the process locale says about the decimal mark.
std::u16string fixed4(double value) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    return ascii_wide(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
}

}  // namespace

// clang-format off
const std::array<topbot_role, topbot_layout_edit::role_count> topbot_layout_edit::roles{{
    {1166, 11, 11, 11}, {1172, 21, 11, 11},
    {1171, 12, 12, 12}, {1173, 22, 12, 12},
    {1181, 15, 15, 15}, {1183, 25, 15, 15},
    {1184, 14, 14, 14}, {1185, 24, 14, 14},
    {1186, 0, 60, 60},  {1187, 0, 50, 50},
    {1188, 0, 0, 0},    {1189, 0, 0, 0},
}};
// These follow the roles in selection: entry i here is at role_count + i.
const std::array<topbot_role, topbot_layout_edit::other_count> topbot_layout_edit::others{{
    {1190, 60, 60, 60}, {1191, 50, 50, 50}, {1192, 0, 50, 50},
}};
// clang-format on

topbot_layout_edit::topbot_layout_edit(topbot_layout_links links) : links_(std::move(links)) {
    double gap = k::default_gap_in;
    int32_t order = k::side_by_side;
    if (CIni* s = links_.settings) {
        const ini_batch once(*s);
        gap = s->GetDouble(k::section, "dia_gap", k::default_gap_in);
        order = s->GetInt(k::section, "whorder", k::side_by_side);
        remove_others = s->GetInt(k::section, "m_rm_othlays", 1) != 0;
        remove_bottom = s->GetInt(k::section, "m_rm_botlays", 1) != 0;
    }
    // The setting is kept in inches and the text in display units: 0.1 with a factor of 25.4 shows
    // as "2.5400". OnConfirm divides by the same factor.
    gap_text = fixed4(gap * links_.unit_factor);
    // A stored order other than side_by_side, even an unknown one, gives one above the other.
    side_by_side = order == k::side_by_side;
    selection.fill(-1);
    layers_ = ReadListedLayers(*links_.core, links_.work);
}

const layer_type_table& topbot_layout_edit::types() const {
    return links_.types ? *links_.types : LayerTypeTable();
}

int topbot_layout_edit::offered_count() const {
    // The size becomes an int before the subtraction; unsigned, a list shorter than
    // first_offered_layer would wrap to a huge count instead of ending at 0.
    return std::max(0, static_cast<int>(layers_.size()) - first_offered_layer);
}

std::vector<std::u16string> topbot_layout_edit::hidden_items() const {
    std::vector<std::u16string> items;
    // The label carries the layer's number in the whole list counted from 1, not the item number:
    // the layer at index 7 reads "8 " and its name.
    for (int i = first_offered_layer; i < static_cast<int>(layers_.size()); ++i)
        items.push_back(ascii_wide(std::to_string(i + 1) + " ") + GbkToWide(layers_[static_cast<std::size_t>(i)].name));
    return items;
}

std::vector<std::u16string> topbot_layout_edit::combo_items() const {
    std::vector<std::u16string> items = hidden_items();
    items.emplace_back(no_layer_item);
    return items;
}

void topbot_layout_edit::OnRoleSelChange(int position, int item) {
    if (position < 0 || position >= combo_count) return;
    // With six offered layers, items 0 to 5 are kept, while 6 (the "no layer" item) and -1 both
    // become -1.
    selection[static_cast<std::size_t>(position)] = item >= 0 && item < offered_count() ? item : -1;
}

void topbot_layout_edit::OnClear() {
    selection.fill(-1);
    hidden_selection = -1;
}

bool topbot_layout_edit::layers_changed() const {
    return !SameLayersAfterPads(layers_, ReadListedLayers(*links_.core, links_.work));
}

// The clear is needed here: OnAuto compares the board with the list just read, finds no difference
// and would keep selections made for the old list.
void topbot_layout_edit::rebuild() {
    layers_ = ReadListedLayers(*links_.core, links_.work);
    OnClear();
    OnAuto();
}

// Preselects in two passes, first the roles and then the others. A role without a matching layer
// keeps its earlier selection as long as the layers are the same.
void topbot_layout_edit::OnAuto() {
    std::vector<listed_layer> now = ReadListedLayers(*links_.core, links_.work);
    if (!SameLayersAfterPads(layers_, now)) {
        layers_ = std::move(now);
        OnClear();
    } else {
        // Same layers; their visibility and kinds may have changed.
        for (std::size_t i = 0; i < layers_.size() && i < now.size(); ++i) layers_[i] = now[i];
    }
    // Kind 0 matches no role, so such layers get a kind from their name before the matching. Only
    // the copy in layers_ changes.
    for (listed_layer& l : layers_)
        if (l.kind == 0) l.kind = RecognizeLayerType(types(), l.name, nullptr, nullptr);

    // A layer marked in the first pass is not offered in the second, so one automatic run does not
    // give it to both tables.
    std::vector<bool> marked(layers_.size(), false);
    const auto offered = [&](std::size_t i) { return layers_[i].visible != 0 && !marked[i]; };
    for (std::size_t i = first_offered_layer; i < layers_.size(); ++i) {
        if (!offered(i)) continue;
        for (int r = 0; r < role_count; ++r) {
            if (roles[static_cast<std::size_t>(r)].auto_kind == 0 || roles[static_cast<std::size_t>(r)].auto_kind != layers_[i].kind)
                continue;
            // With two visible layers of kind 11, both match the first role and both are marked,
            // but the later one stays selected.
            selection[static_cast<std::size_t>(r)] = item_of_layer(static_cast<int>(i));  // a later layer replaces it
            marked[i] = true;
            break;
        }
    }
    for (std::size_t i = first_offered_layer; i < layers_.size(); ++i) {
        if (!offered(i)) continue;
        for (int o = 0; o < other_count; ++o) {
            int& chosen = selection[static_cast<std::size_t>(role_count + o)];
            const int32_t kind = others[static_cast<std::size_t>(o)].auto_kind;
            // A filled entry is not replaced, whether an earlier layer or the user filled it;
            // pressing Auto again leaves it alone, unlike a role.
            if (kind == 0 || kind != layers_[i].kind || chosen >= 0) continue;
            chosen = item_of_layer(static_cast<int>(i));  // the first one wins
            marked[i] = true;
            break;
        }
    }
}

// Gives 0 for kind 0 and for a kind the table lacks; the first row with the code decides.
int32_t topbot_layout_edit::colour_of(int32_t kind) const {
    if (kind == 0) return 0;
    for (const LayerTypeEntry& row : types().rows)
        if (row.type_code == kind) return row.colour;
    return 0;
}

// All checks come before the first write, so a refused OK leaves both the settings and the board
// as they were.
topbot_outcome topbot_layout_edit::OnConfirm() {
    const std::optional<double> typed = ReadTypedNumber(gap_text);
    // The negated comparison also refuses a NaN, which fails every comparison. A gap of 0 is
    // accepted, and the factor must be positive because it divides the gap.
    if (!typed || !(*typed >= 0.0) || !(links_.unit_factor > 0.0)) return {false, topbot_problem::bad_gap};
    const double gap = *typed / links_.unit_factor;
    // A large number over a very small factor can overflow to infinity.
    if (!std::isfinite(gap)) return {false, topbot_problem::bad_gap};
    // Item numbers are turned into layer indexes below; with a list that no longer fits the board
    // they would point at other layers.
    if (layers_changed()) return {false, topbot_problem::layers_changed};

    const auto layer_of = [this](int item) { return item >= 0 && item < offered_count() ? item + first_offered_layer : -1; };
    // Each entry uses three parallel places: the layer at i, its colour at colour_offset + i and
    // its kind at kind_offset + i. Places not written stay 0, while a role without a layer is sent
    // as -1.
    std::array<int32_t, array_size> role_array{};
    for (int i = 0; i < role_count; ++i) {
        const topbot_role& r = roles[static_cast<std::size_t>(i)];
        role_array[static_cast<std::size_t>(i)] = layer_of(selection[static_cast<std::size_t>(i)]);
        // Roles from coloured_roles on send their layer alone; their colour and kind places stay
        // 0.
        if (i < coloured_roles) {
            role_array[colour_offset + static_cast<std::size_t>(i)] = colour_of(r.colour_kind);
            role_array[kind_offset + static_cast<std::size_t>(i)] = r.kind_sent;
        }
    }
    role_array[hidden_role_slot] = layer_of(hidden_selection);
    std::array<int32_t, array_size> other_array{};
    for (int i = 0; i < other_count; ++i) {
        const topbot_role& r = others[static_cast<std::size_t>(i)];
        other_array[static_cast<std::size_t>(i)] = layer_of(selection[static_cast<std::size_t>(role_count + i)]);
        other_array[colour_offset + static_cast<std::size_t>(i)] = colour_of(r.colour_kind);
        other_array[kind_offset + static_cast<std::size_t>(i)] = r.kind_sent;
    }
    const int32_t order = side_by_side ? k::side_by_side : k::one_above_other;
    if (CIni* s = links_.settings) {
        const ini_batch once(*s);
        // Saved in inches, so a later change of the display unit does not alter the stored gap.
        s->WriteDouble(k::section, "dia_gap", gap);
        s->WriteInt(k::section, "whorder", order);
        s->WriteInt(k::section, "m_rm_othlays", remove_others ? 1 : 0);
        s->WriteInt(k::section, "m_rm_botlays", remove_bottom ? 1 : 0);
    }

    // The new names of the role layers, then the free pairs, then six
    // unused slots named as kind 0 is.
    std::vector<std::string> names;
    // Top and bottom kinds alternate as the role positions do, so each name stands at its role's
    // index.
    for (int32_t kind : {11, 21, 12, 22, 15, 25, 14, 24}) names.push_back(WideToGbk(LayerTypeDisplayName(types(), kind)));
    for (const char* n : {"oth1", "oth1", "oth2", "oth2"}) names.emplace_back(n);
    while (names.size() < static_cast<std::size_t>(role_name_count)) names.push_back(WideToGbk(LayerTypeDisplayName(types(), 0)));
    std::array<const char*, role_name_count> name_ptrs{};
    // Taken only once the list is complete: a growing vector may move its strings and leave
    // earlier pointers dangling. The list must also outlive the call below.
    for (std::size_t i = 0; i < name_ptrs.size(); ++i) name_ptrs[i] = names[i].c_str();

    links_.core->_get_lay_conf_tb(links_.work, role_array.data(), role_count, other_array.data(), other_count, gap, order,
                                  remove_bottom ? 1 : 0, remove_others ? 1 : 0, name_ptrs.data());
    // Runs after the boardcore call, so the callback meets the board as that call left it.
    if (links_.layout_built) links_.layout_built();
    return {true};
}
