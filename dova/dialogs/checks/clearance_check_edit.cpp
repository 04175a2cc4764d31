/*
 * Carries the values of the clearance checks between the settings, the window and boardcore. A
 * constructor reads stored numbers into display texts, and the window then overwrites the public
 * fields. Storing turns the texts back into inches; run() packs the same fields into the arrays
 * boardcore takes. The one-layer check has no run(): its store() returns the distance for the
 * caller to use. Layers are rows in board order, with -1 for no choice.
 */
#include "dialogs/checks/clearance_check_edit.h"

#include <cstdio>
#include <optional>
#include <string>

#include "dialogs/checks/board_layers.h"
#include "dialogs/checks/check_values.h"

namespace {

constexpr double default_gap = 1.0;           // [in]
constexpr double default_aperture_gap = 0.05;  // [in]
constexpr double default_selection_gap = 0.003;
constexpr double default_lower = 60.0;  // [%]
constexpr double default_upper = 110.0;
constexpr std::size_t message_size = 128;

double read_double(CIni* ini, const char* section, const char* key, double def) {
    return ini ? ini->GetDouble(section, key, def) : def;
}
int read_int(CIni* ini, const char* section, const char* key, int def) {
    return ini ? ini->GetInt(section, key, def) : def;
}

// The missing rows are tested before equality: two empty boxes are both -1 and would otherwise be
// reported as the same layer.
check_refusal pair_refusal(int32_t a, int32_t b) {
    if (a < 0) return check_refusal::no_first;
    if (b < 0) return check_refusal::no_second;
    if (a == b) return check_refusal::same_layer;
    return check_refusal::none;
}

}  // namespace

// The text goes through "%s", so a percent sign in it is printed and not taken as a format.
void TraceText(const char* text) { std::printf("%s", text ? text : ""); }

// --- One layer ---

one_layer_check_edit::one_layer_check_edit(check_links links) : links_(std::move(links)) {
    const std::vector<board_layer> layers = ReadBoardLayers(*links_.core, links_.work);
    layer_names = WideLayerNames(layers);
    // A board with a single layer starts without a choice, so check() refuses until a row is
    // picked.
    layer = layers.size() >= 2 ? 1 : -1;
    distance = ShownLength(read_double(links_.settings, section, "dia_gap", default_gap), links_.unit_factor);
}

// Returns the distance in inches even without settings, because the caller needs it for the
// command.
double one_layer_check_edit::store() {
    const double gap = TypedLength(distance, links_.unit_factor);
    if (links_.settings) links_.settings->WriteDouble(section, "dia_gap", gap);
    return gap;
}

// --- Two layers ---

two_layer_check_edit::two_layer_check_edit(check_links links) : links_(std::move(links)) {
    CIni* ini = links_.settings;
    const std::vector<board_layer> layers = ReadBoardLayers(*links_.core, links_.work);
    layer_names = WideLayerNames(layers);
    const visible_pair p = FirstVisiblePair(layers);
    first = p.first;
    second = p.second;
    distance = ShownLength(read_double(ini, section, "dia_gap", default_gap), links_.unit_factor);
    cut1 = read_int(ini, section, "cut1", 0) != 0;
    cut2 = read_int(ini, section, "cut2", 0) != 0;
}

void two_layer_check_edit::store() {
    CIni* ini = links_.settings;
    if (!ini) return;
    // Lives to the end of the function, so it spans all three writes.
    const ini_batch once(*ini);
    ini->WriteDouble(section, "dia_gap", TypedLength(distance, links_.unit_factor));
    ini->WriteInt(section, "cut1", cut1 ? 1 : 0);
    ini->WriteInt(section, "cut2", cut2 ? 1 : 0);
}

check_refusal two_layer_check_edit::check() const { return pair_refusal(first, second); }

// The order is the record of operation 201: both rows, then both flags. Rows 2 and 3 with only the
// first flag set give {2, 3, 1, 0}.
std::array<int32_t, 4> two_layer_check_edit::ints() const {
    return {first, second, cut1 ? 1 : 0, cut2 ? 1 : 0};
}

// Does not test the rows itself: call check() first, or a row of -1 is sent as it stands.
int32_t two_layer_check_edit::run() {
    std::array<int32_t, 4> i = ints();
    double gap = TypedLength(distance, links_.unit_factor);
    // A local buffer: whatever text is left in it is gone on return, so the trace is the way out
    // for messages.
    char text[message_size] = {};
    check_message message{text, &TraceText};
    return links_.core->_all_funs_type(links_.work, operation, i.data(), &gap, &message);
}

// --- Stencil apertures ---

aperture_check_edit::aperture_check_edit(check_links links) : links_(std::move(links)) {
    CIni* ini = links_.settings;
    const std::vector<board_layer> layers = ReadBoardLayers(*links_.core, links_.work);
    layer_names = WideLayerNames(layers);
    const visible_pair p = FirstVisiblePair(layers);
    apertures = p.first;
    pads = p.second;
    // Optional because a batch needs a store to refer to and ini may be null; once made, it spans
    // the reads below.
    std::optional<ini_batch<CIni>> once;
    if (ini) once.emplace(*ini);
    // One decimal is shown, so a stored 62.27 appears as 62.3, and store() then writes 62.3.
    lower = ShownNumber(read_double(ini, section, "prc_min", default_lower), 1);
    upper = ShownNumber(read_double(ini, section, "prc_max", default_upper), 1);
    distance = ShownLength(read_double(ini, section, "dia_gap", default_aperture_gap), links_.unit_factor);
    // kinds[0] to kinds[5] belong to the keys m_chk1 to m_chk6; a finding without a stored value
    // starts switched on.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        kinds[k] = read_int(ini, section, ("m_chk" + std::to_string(k + 1)).c_str(), 1) != 0;
}

void aperture_check_edit::store() {
    CIni* ini = links_.settings;
    if (!ini) return;
    const ini_batch once(*ini);
    for (std::size_t k = 0; k < kinds.size(); ++k)
        ini->WriteInt(section, "m_chk" + std::to_string(k + 1), kinds[k] ? 1 : 0);
    // Taken from doubles(), so the stored numbers equal those run() sends; the indexes follow its
    // order of distance, lower, upper.
    const std::array<double, 3> d = doubles();
    ini->WriteDouble(section, "dia_gap", d[0]);
    ini->WriteDouble(section, "prc_min", d[1]);
    ini->WriteDouble(section, "prc_max", d[2]);
}

check_refusal aperture_check_edit::check() const { return pair_refusal(apertures, pads); }

// Slots 0 and 1 hold the layer rows, 2 and 3 the colours, and 4 to 9 the findings, so kinds[5]
// lands in slot 9.
std::array<int32_t, 10> aperture_check_edit::ints() const {
    std::array<int32_t, 10> i{apertures, pads, static_cast<int32_t>(links_.find_p_colour),
                              static_cast<int32_t>(links_.find_s_colour)};
    for (std::size_t k = 0; k < kinds.size(); ++k) i[4 + k] = kinds[k] ? 1 : 0;
    return i;
}

std::array<double, 3> aperture_check_edit::doubles() const {
    // The range goes as typed, even upside down.
    return {TypedLength(distance, links_.unit_factor), TypedNumber(lower), TypedNumber(upper)};
}

// As with the two-layer check, the caller must have had check() answer none before this.
int32_t aperture_check_edit::run() {
    std::array<int32_t, 10> i = ints();
    std::array<double, 3> d = doubles();
    char text[message_size] = {};
    check_message message{text, nullptr};
    return links_.core->_all_funs_type(links_.work, operation, i.data(), d.data(), &message);
}

// --- The selection ---

selection_clearance_edit::selection_clearance_edit(check_links links) : links_(std::move(links)) {
    CIni* ini = links_.settings;
    std::optional<ini_batch<CIni>> once;
    if (ini) once.emplace(*ini);
    distance = ShownLength(read_double(ini, section, "default_area_sel_safe_gap", default_selection_gap),
                           links_.unit_factor);
    // A stored value other than 1 counts as 2, so method starts as one of the two known choices.
    method = read_int(ini, section, "default_area_sel_safe_gaptype", 1) == 1 ? 1 : 2;
}

// The values are written before the selection is looked at, so they are kept even when nothing is
// selected and the result is false.
bool selection_clearance_edit::apply() {
    const double gap = TypedLength(distance, links_.unit_factor);
    if (CIni* ini = links_.settings) {
        const ini_batch once(*ini);
        ini->WriteDouble(section, "default_area_sel_safe_gap", gap);
        ini->WriteInt(section, "default_area_sel_safe_gaptype", method == 1 ? 1 : 2);
    }
    double box[4] = {};
    if (!links_.core->_EDIT_sellecGetRect(links_.work, box)) return false;
    // The middle of the selection's rectangle: a box of {1, 2, 5, 4} gives {3, 3}.
    const double centre[2] = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    links_.core->_EDIT_sellecDO(links_.work, method == 1 ? shield_line_op : cut_op, centre, gap);
    return true;
}
