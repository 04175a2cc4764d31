/*
 * Turns the texts of the page's fields into shape requests in core units, previews them on the
 * edit objects and hands accepted results to boardcore. Lengths are divided by the unit factor,
 * and apply() records each request together with the shared context before running it. Standard
 * shapes take their own path through place_shape(), while pins, bridges and hole bridges go
 * through apply(). Previews change the working objects, and ConfirmEdit() or AddShape() passes
 * them on to the board. The library handlers keep the list, the selected index and its text in
 * step, and remember the last choices in the page's settings.
 */
#include "dialogs/pads/ic_pin_page_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "dialogs/pads/shape_parameter.h"
#include "services/gbk_text.h"

namespace {

constexpr char page_section[] = "CDialog_editor_a2";
constexpr char16_t page_section_wide[] = u"CDialog_editor_a2";
// Read as a fallback in kept_shape(), when this page has no shape index of its own stored.
constexpr char pad_page_section[] = "CDialog_editor_a1";
// Sizes at or below this [inches] place no shape.
constexpr double least_shape_size = 1e-5;
// _getObjsArea fills at most 100 per-layer sums; the buffer has room to spare.
constexpr std::size_t per_layer_sums = 256;
// The ratio search gives up once its pre-offset interval is narrower than this, even if the target
// ratio is not met.
constexpr double least_search_step = 1e-5;
// A largest piece whose sides multiply to this or less is not shown.
constexpr double least_piece_area = 1e-12;

const BoardcoreExportTable no_boardcore{};

std::string fixed(const char* format, double v) {
    char text[400];  // room for the largest double in fixed notation
    const int n = std::snprintf(text, sizeof text, format, v);
    return n > 0 ? std::string(text) : std::string();
}

// The C rules the counts and angles are read by: leading digits, else 0.
int32_t count_of(const std::string& text) { return static_cast<int32_t>(std::atoi(text.c_str())); }
// Cuts toward zero, so "45.9" gives 45 and "-45.9" gives -45. The finite check matters because
// strtod also accepts "inf" and "nan", and the callers cast the result to int32_t.
double truncated_angle(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? std::trunc(v) : 0.0;
}

}  // namespace

// Counts a surrogate pair as one character: for four units with a pair in the middle and max 2,
// the result is three units long. A lead unit at the very end counts as one, so the cut never runs
// past the text.
std::u16string CutToCharacters(std::u16string_view text, std::size_t max) {
    std::size_t units = 0;
    for (std::size_t chars = 0; units < text.size() && chars < max; ++chars) {
        const bool lead = text[units] >= 0xD800 && text[units] <= 0xDBFF;
        units += lead && units + 1 < text.size() ? 2 : 1;
    }
    return std::u16string(text.substr(0, units));
}

ic_pin_page_edit::ic_pin_page_edit(pad_page_links page, ic_pin_page_links links)
    : page_(std::move(page)), links_(std::move(links)) {
    // Open() only reads names(), so the list has to be filled here first.
    if (links_.libraries) links_.libraries->ListShapeLibraries();
}

// Stands in an empty table when no core is linked, so callers test just the entry they need and
// not the table as well.
const BoardcoreExportTable& ic_pin_page_edit::core() const { return page_.core ? *page_.core : no_boardcore; }

// Converts from the user's unit: with a factor of 25.4, a field of "2.54" becomes 0.1.
double ic_pin_page_edit::length(const std::string& field) const { return pad_page_edit::Number(field) / unit_factor(); }

std::u16string ic_pin_page_edit::text(std::u16string_view section, std::u16string_view key,
                                      std::u16string_view def) const {
    return links_.text ? links_.text(section, key, def) : std::u16string(def);
}

// The request is recorded even without objects to work on. Values that do not fit in a request
// travel in context, so handlers set them before calling this.
void ic_pin_page_edit::apply(const shape_request& request) {
    last_request = request;
    if (page_.objects) ApplyShapeOperation(*page_.objects, core(), request, context);
}

void ic_pin_page_edit::redraw() {
    if (page_.redraw) page_.redraw();
    if (page_.sync_layer_list) page_.sync_layer_list();
}

// This page's stored index wins, then the pad page's, then 1.
int ic_pin_page_edit::kept_shape() const {
    if (!page_.env) return 1;
    return page_.env->GetInt(page_section, "imgid", page_.env->GetInt(pad_page_section, "imgid", 1));
}

// The pointer refers into the shared shape table, so use it at once and do not keep it across a
// change of that table.
const StandardShape* ic_pin_page_edit::current_shape() const {
    if (!page_.shapes || shape_index < 0 || shape_index >= static_cast<int>(page_.shapes->entries.size()))
        return nullptr;
    return &page_.shapes->entries[static_cast<std::size_t>(shape_index)];
}

// --- The standard shape ---

void ic_pin_page_edit::ShowMeasured(geo_point measured_centre, int shape_row) {
    // The centre and index must be set before OnShapeSelected(), which places the shape from them.
    // Setting shape_live makes sure that placement is not suppressed.
    centre = measured_centre;
    shape_index = shape_row;
    shape_live = true;
    OnShapeSelected();
}

void ic_pin_page_edit::OnShapeSelected() {
    if (shape_index < 0) return;
    // Stored before the shape_live test, so the choice is remembered even while placing is
    // switched off.
    if (page_.env) page_.env->WriteInt(page_section, "imgid", shape_index);
    rows_shown = {};
    if (!shape_live) return;
    if (const StandardShape* s = current_shape())
        rows_shown = {s->has_label('w'), s->has_label('h'), s->has_label('x'), s->has_label('y')};
    place_shape(false);
}

// For shapes of kind 1 an edited value places the shape with its width as height too; selecting a
// shape uses the height field as typed.
void ic_pin_page_edit::OnShapeValueChanged() {
    if (!shape_live) return;
    const StandardShape* s = current_shape();
    place_shape(s && s->kind == 1);
}

void ic_pin_page_edit::place_shape(bool height_from_width) {
    if (shape_index < 0 || !page_.objects || !page_.shapes) return;
    const double W = length(w), H = length(h), R = pad_page_edit::Number(r);
    // One usable side is enough to go on; only when both are too small is nothing placed.
    if (W < least_shape_size && H < least_shape_size) return;
    const std::optional<shape_parameter> px = ParseShapeParameter(x, unit_factor());
    const std::optional<shape_parameter> py = ParseShapeParameter(y, unit_factor());
    // A parameter is either a length, used as it is, or a ratio of its side: 0.5 with W 0.06 gives
    // p 0.03. The y parameter relates to the height in the same way, and one that does not parse
    // counts as 0.
    const double p = px ? (px->is_length ? px->value : px->value * W) : 0.0;
    const double q = py ? (py->is_length ? py->value : py->value * H) : 0.0;
    // This page cuts no corners: the shared cuts become zero ratios.
    standard_shape_cuts no_cuts;
    if (page_.cuts) *page_.cuts = no_cuts;
    const standard_shape_context ctx{*page_.shapes, no_cuts, page_.box};
    ShowStandardShapeAt(ctx, *page_.objects, shape_index, centre, W, height_from_width ? W : H, R, p, q);
    redraw();
    if (page_.repaint) page_.repaint();
}

void ic_pin_page_edit::TurnShape() {
    // While the flag is off, OnShapeValueChanged() returns at once, so no shape is placed from
    // half-swapped fields.
    shape_live = false;
    const double W = length(w), H = length(h);
    const double R = pad_page_edit::Number(r);
    const bool turn = W >= least_shape_size || H >= least_shape_size;
    if (turn) {
        double A = R + 90.0;
        while (A > 359.9999) A -= 360.0;
        // Removes rounding remains around zero: 270 becomes 360, then 0, and 300 becomes 390, then
        // 30.
        if (std::fabs(A) < 0.01) A = 0.0;
        const double f = unit_factor();
        w = fixed("%.4f", H * f);
        h = fixed("%.4f", W * f);
        r = fixed("%.3f", A);
    }
    shape_live = true;
    if (turn) OnShapeSelected();
}

void ic_pin_page_edit::AddShape() {
    if (shape_index < 0) return;
    TmpEditObjSet* set = page_.objects;
    // The single object is sent as a copy, so the core call gets no pointer into the edit set. It
    // must come before the selection is cleared and the objects are reloaded.
    if (set && set->hasSingle && core()._d_select_netobj_s) {
        TmpEditEntry copy = set->single;
        const int32_t polarity = page_.dark_polarity ? page_.dark_polarity() : 1;
        core()._d_select_netobj_s(work(), polarity, &copy, netobj_add, nullptr, 0.0, 0.0, 0.0, 0.0);
    }
    if (core()._EDIT_sellectClear) core()._EDIT_sellectClear(work());
    if (page_.reset_selection_marker) page_.reset_selection_marker();
    if (page_.reload_objects) page_.reload_objects();
    RefreshSelectionSummary(page_);
    if (page_.update_undo_redo) page_.update_undo_redo();
    if (links_.redraw_board) links_.redraw_board();
    redraw();
}

void ic_pin_page_edit::ConfirmEdit() {
    if (shape_index < 0) return;
    HandWorkingToBoard(page_, netobj_replace);
}

// --- IC pins ---

void ic_pin_page_edit::PreviewPinSize() {
    if (!live()) return;
    const bool oriented = !page_.oriented || page_.oriented();
    apply({oriented ? 1 : 0, shape_op_ic_pin_ends, 0, 0, length(front), length(back), length(pin_width), 0.0});
    redraw();
}

void ic_pin_page_edit::SwapPinEnds() {
    std::swap(front, back);
    PreviewPinSize();
}

// The mode has to be in context before apply() runs. Unlike the size preview, the conversion goes
// straight on to ConfirmEdit().
void ic_pin_page_edit::ConvertPins(int32_t mode) {
    if (!live()) return;
    context.pin_convert_mode = mode;
    apply({0, shape_op_convert_pins});
    redraw();
    ConfirmEdit();
}

// --- Bridges ---

void ic_pin_page_edit::PreviewBridges(double pre_offset) {
    context.bridge_pre_offset = pre_offset;
    double mode = -1.0;
    double angle = 0.0;
    if (bridge_angle == "x" || bridge_angle == "X") mode = 2.0;
    else if (bridge_angle == "auto") mode = 1.0;
    else angle = truncated_angle(bridge_angle);
    apply({static_cast<int32_t>(angle), shape_op_bridges, count_of(count_x), count_of(count_y), length(gap_x),
           length(gap_y), pre_offset, mode});
    ++search_previews;
}

// Percentage of the selection still covered by the working objects; selected_area must be above
// zero, which the caller tests first.
double ic_pin_page_edit::working_ratio(double selected_area) const {
    return page_.objects ? WorkingArea(*page_.objects) * 100.0 / selected_area : 0.0;
}

void ic_pin_page_edit::FitBridgesToAreaRatio() {
    if (!live()) return;
    search_previews = 0;
    double T = std::strtod(ratio.c_str(), nullptr);
    // Written as a negated comparison so that NaN is raised to the minimum too. The raised value
    // is what gets stored, while the ratio field keeps its text.
    if (!(T >= least_area_ratio)) T = least_area_ratio;
    if (links_.settings) links_.settings->set("pedt_bragebili", T);
    std::vector<double> per_layer(per_layer_sums, 0.0);
    const double F = core()._getObjsArea ? core()._getObjsArea(work(), per_layer.data()) : 0.0;
    // Without an area of the selection no ratio can be reached: the gaps
    // alone are shown.
    if (!(F > 0.0) || !std::isfinite(F)) {
        PreviewBridges(0.0);
        ratio_done.clear();
    } else {
        // Stays 0 if the selection has no rectangle; the second preview then repeats the first and
        // no search follows.
        double b = 0.0;
        double box[4] = {};
        if (core()._EDIT_sellecGetRect && core()._EDIT_sellecGetRect(work(), box)) {
            const double bw = box[2] - box[0], bh = box[3] - box[1];
            const double S = bw + bh;
            // Solves (bw + b)(bh + b) = bw * bh * T / 100 for b, a first guess from the bounding
            // box. With bw = bh = 2 and T = 25, S is 4, D is 4 and b is -1, leaving 1 of 4.
            const double D = S * S - 4.0 * (bw * bh - bw * bh * T * 0.01);
            const double root = D > 1e-8 ? std::sqrt(D) : D;
            b = (root - S) * 0.5;
        }
        PreviewBridges(0.0);
        // If the gaps alone already bring the ratio down to T or below, that preview stays.
        if (working_ratio(F) > T) {
            PreviewBridges(b);
            const double R1 = working_ratio(F);
            if (R1 < T && std::fabs(T - R1) > bridge_ratio_tolerance) {
                // The target lies between the two ends: lo leaves too much area and hi too little.
                // L starts at T as a placeholder until a midpoint is measured.
                double lo = 0.0, hi = b, L = T, U = R1;
                for (int i = 0; i < bridge_search_halvings; ++i) {
                    if (std::fabs(hi - lo) < least_search_step) break;
                    const double mid = (lo + hi) * 0.5;
                    PreviewBridges(mid);
                    const double M = working_ratio(F);
                    if (std::fabs(M - T) < bridge_ratio_tolerance) break;
                    // Keeps the target bracketed: with T 50 and b -1, a ratio of 60 at -0.5 moves
                    // lo there, and the next try is -0.75.
                    if (M > T) lo = mid, L = M;
                    else hi = mid, U = M;
                    if (!(std::fabs(L - U) > bridge_ratio_tolerance)) break;
                }
            }
        }
        // Measured on the last preview, which is also the one left in the working objects.
        ratio_done = fixed("%.1f", working_ratio(F));
    }
    const bridge_piece_size& s = context.piece_size;
    if (s.ready && s.long_side * s.short_side > least_piece_area) {
        const double f = unit_factor();
        piece_size = fixed("%.4f", s.long_side * f) + "X" + fixed("%.4f", s.short_side * f);
    }
    // Cleared after use, so a later run does not show this run's piece again.
    context.piece_size.ready = false;
    redraw();
}

void ic_pin_page_edit::OnInnerLengthChanged() {
    // Width follows each change of length, so a different width has to be typed after the length.
    inner_width = inner_length;
    PreviewHoleBridges();
}

void ic_pin_page_edit::PreviewHoleBridges() {
    if (!live()) return;
    const bool automatic = hole_angle == "auto";
    const double angle = automatic ? 0.0 : truncated_angle(hole_angle);
    // The one count serves both directions of the request.
    const int32_t n = count_of(hole_count);
    apply({static_cast<int32_t>(angle), shape_op_hole_bridges, n, n, length(inner_length), length(inner_width),
           length(bridge_width), automatic ? 1.0 : -1.0});
    redraw();
}

void ic_pin_page_edit::LayerReplace() {
    // The list row counts from 0 and the layer number from 1, so row 0 copies layer 1.
    if (layer_selected < 0) return;
    if (core()._d_select_netobj_s)
        core()._d_select_netobj_s(work(), layer_selected + 1, nullptr, netobj_copy_layer, nullptr, 0.0, 0.0, 0.0, 0.0);
    if (links_.redraw_board) links_.redraw_board();
    redraw();
}

// --- Shape libraries ---

void ic_pin_page_edit::Open() {
    library_items = links_.libraries ? links_.libraries->names() : std::vector<std::u16string>{};
    SelectLibraryItem(page_.env ? page_.env->GetInt(page_section, "defaultLibID", 0) : 0);
    shape_name = GbkToWide(page_.env ? page_.env->GetString(page_section, "defaultpnnamet", "NEWPT") : "NEWPT");
}

// Index and text change together; a stored index beyond the list becomes -1 with an empty text,
// which SaveToLibrary() refuses.
void ic_pin_page_edit::SelectLibraryItem(int index) {
    const bool inside = index >= 0 && index < static_cast<int>(library_items.size());
    library_selected = inside ? index : -1;
    library_text = inside ? library_items[static_cast<std::size_t>(index)] : std::u16string();
}

void ic_pin_page_edit::FillLibraryList() {
    // The selection is found again by name, since listing anew can move its position.
    const std::u16string shown = library_text;
    if (links_.libraries) links_.libraries->ListShapeLibraries();
    library_items = links_.libraries ? links_.libraries->names() : std::vector<std::u16string>{};
    for (std::size_t i = 0; i < library_items.size(); ++i)
        if (library_items[i] == shown) return SelectLibraryItem(static_cast<int>(i));
    SelectLibraryItem(page_.env ? page_.env->GetInt(page_section, "defaultLibID", 0) : 0);
}

void ic_pin_page_edit::NewLibrary() {
    if (!links_.ask_text || !links_.libraries) return;
    const std::optional<std::u16string> name =
        links_.ask_text(text(u"cform_auto_get_pads", u"addshapelibrary", u"Add a LibraryName"), u"newLib");
    if (!name || name->empty()) return;
    // Here taken means that the name was accepted.
    const bool taken = links_.check_library_name ? links_.check_library_name(*name)
                                                 : CheckLibraryName(*name) == library_name_check::ok;
    if (!taken) return;
    const int i = links_.libraries->AddShapeLibrary(*name);
    if (i < 0) return;
    // Names are read again before selecting, because the new index counts in the grown list.
    library_items = links_.libraries->names();
    SelectLibraryItem(i);
    if (links_.select_library_item) links_.select_library_item(i);
}

void ic_pin_page_edit::SaveToLibrary() {
    const std::u16string L = library_text;
    // The library choice is remembered even if the save is then refused or declined.
    if (page_.env) page_.env->WriteInt(page_section, "defaultLibID", library_selected);
    const std::u16string N = CutToCharacters(shape_name, shape_name_max_chars);
    if (L.empty() || N.empty()) return;
    const bool taken = links_.check_library_name ? links_.check_library_name(L)
                                                 : CheckLibraryName(L) == library_name_check::ok;
    if (!taken) return;
    const std::u16string question = L + u" : " + N;
    if (!links_.ask_yes_no || !links_.ask_yes_no(question, text(u"CDialog_editor_a3", u"addshapeinfo", u"Add a Shape")))
        return;
    const std::optional<std::filesystem::path> path = links_.libraries ? links_.libraries->LibraryPath(L) : std::nullopt;
    if (path && core()._select_Named_Part) {
        // A named, writable string, because its data() is passed as a mutable buffer; both byte
        // strings must live until the call returns.
        std::string name_bytes = WideToGbk(N);
        const std::string path_bytes = WideToGbk(path->u16string());
        core()._select_Named_Part(work(), part_store_named, 0, 0, 0, 0, 0, name_bytes.data(), path_bytes.c_str(),
                                  nullptr, nullptr, nullptr);
    }
    // The next name is offered whether boardcore stored the shape or not.
    shape_name = NextNumberedName(N);
    // Kept so that the next Open() offers this name.
    if (page_.env) page_.env->WriteString(page_section, "defaultpnnamet", WideToGbk(shape_name));
}
