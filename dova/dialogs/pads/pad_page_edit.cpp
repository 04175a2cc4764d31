/*
 * Does the pad page's work in two stages. Field texts become numbers in inches or percent and go
 * as shape requests to the edit set, which redraw() then shows. ApplyResize() and its siblings
 * repeat that step and hand the working entries to boardcore, after which selection, undo items
 * and view are reloaded. Add() and Arrow() write to the board themselves. The functions in
 * pad_page_links may be empty, so they are tested before they are called.
 */
#include "dialogs/pads/pad_page_edit.h"

#include <optional>
#include <utility>

#include "dialogs/pads/shape_parameter.h"
#include "services/window_number.h"

namespace {

constexpr char page_section[] = "CDialog_editor_a1";
// A scale below this [inches] in size changes nothing.
constexpr double least_scale = 1e-6;

// Takes the place of a null core with its function pointers null, so core() can return a reference
// and callers test only the function they want.
const BoardcoreExportTable no_boardcore{};

// The fields hold digits and operators; anything else cannot evaluate
// whatever it widens to.
std::u16string widen(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'\ufffd');
    return out;
}

}  // namespace

pad_page_edit::pad_page_edit(pad_page_links links) : links_(std::move(links)) {}

double pad_page_edit::unit_factor() const { return UnitFactor(links_); }

double UnitFactor(const pad_page_links& links) {
    const double f = links.unit_factor ? links.unit_factor() : 1.0;
    // The comparison also turns a NaN into 1, so callers can divide by the result. With 25.4 units
    // to the inch, a typed 2.54 becomes 0.1.
    return f > 0 ? f : 1.0;
}

double pad_page_edit::Number(std::string_view text) { return window_number_from_text(widen(text)).value; }

const BoardcoreExportTable& pad_page_edit::core() const { return links_.core ? *links_.core : no_boardcore; }

std::u16string pad_page_edit::text(std::u16string_view key, std::u16string_view def) const {
    return links_.text ? links_.text(key, def) : std::u16string(def);
}

void pad_page_edit::apply(const shape_request& request) {
    if (links_.objects) ApplyShapeOperation(*links_.objects, core(), request);
}

void pad_page_edit::redraw() {
    if (links_.redraw) links_.redraw();
    if (links_.sync_layer_list) links_.sync_layer_list();
}

void pad_page_edit::refresh_summary() { RefreshSelectionSummary(links_); }

void pad_page_edit::after_board_change() { ReloadAfterBoardChange(links_); }

// The selection summary refreshed without a new board picture.
void RefreshSelectionSummary(const pad_page_links& links) {
    if (links.set_board_view_ready) links.set_board_view_ready(false);
    if (links.show_selection_info) links.show_selection_info();
    if (links.set_board_view_ready) links.set_board_view_ready(true);
}

void ReloadAfterBoardChange(const pad_page_links& links) {
    if (links.reset_selection_marker) links.reset_selection_marker();
    if (links.reload_selection) links.reload_selection();
    if (links.update_undo_redo) links.update_undo_redo();
    if (links.redraw) links.redraw();
    if (links.sync_layer_list) links.sync_layer_list();
}

void HandWorkingToBoard(const pad_page_links& links, int32_t op) {
    HandEntriesToBoard(links, links.objects ? links.objects->Working() : std::span<const TmpEditEntry>{}, op);
}

// Empty entries skip only the boardcore call; summary, selection and view are refreshed all the
// same. The entries may belong to the edit set that the reload refills, so they are not to be
// touched after it.
void HandEntriesToBoard(const pad_page_links& links, std::span<const TmpEditEntry> entries, int32_t op) {
    if (!entries.empty() && links.core && links.core->_d_select_netobj_s) {
        void* work = links.work ? links.work() : nullptr;
        links.core->_d_select_netobj_s(work, static_cast<int32_t>(entries.size()),
                                       const_cast<TmpEditEntry*>(entries.data()), op, nullptr, 0.0, 0.0, 0.0, 0.0);
    }
    RefreshSelectionSummary(links);
    ReloadAfterBoardChange(links);
}

// Moves on the board itself and refreshes only the undo items; marker, selection, summary and view
// are left to the caller, as at the end of Arrow().
void MoveSelectionBy(const pad_page_links& links, double inches, int32_t direction) {
    void* work = links.work ? links.work() : nullptr;
    const BoardcoreExportTable* core = links.core;
    if (core && core->_getLayerNum && core->_getLayerNum(work) == 0 && links.make_layers_of_empty_board)
        links.make_layers_of_empty_board();
    // boardcore reads the step as the first value of one point.
    const geo_point value{inches, 0.0};
    if (core && core->_EDIT_bmp_gbr_add)
        core->_EDIT_bmp_gbr_add(work, move_selection_mode, &value, 1, direction,
                                links.dark_polarity ? links.dark_polarity() : 1);
    if (links.update_undo_redo) links.update_undo_redo();
}

// --- Deform ---

const StandardShape* pad_page_edit::current_shape() const {
    if (!links_.shapes || shape_index < 0 || shape_index >= static_cast<int>(links_.shapes->entries.size()))
        return nullptr;
    return &links_.shapes->entries[static_cast<std::size_t>(shape_index)];
}

void pad_page_edit::ApplyStandardShape() {
    if (shape_index < 0) return;
    // The rows are settled before the fields are read, so a shape whose fields do not read still
    // shows the rows in which to correct them.
    rows_shown = {};
    const StandardShape* s = current_shape();
    if (show_shape && s) rows_shown = {s->has_label('x'), s->has_label('y'), s->has_label('a'), s->has_label('b')};
    if (!show_shape || !links_.objects || !links_.shapes) return;
    standard_shape_cuts& cuts = links_.cuts ? *links_.cuts : own_cuts_;
    shape_parameter x, y;
    if (!ReadShapeFields(parameters, unit_factor(), cuts, x, y)) return;
    const standard_shape_context ctx{*links_.shapes, cuts, links_.box};
    ApplyStandardShapeToEditObjects(ctx, *links_.objects, oriented(), shape_index, x.value, x.is_length, y.value,
                                    y.is_length, chamfer_position);
}

bool ReadShapeFields(const std::array<std::string, 4>& fields, double unit_factor, standard_shape_cuts& cuts,
                     shape_parameter& x, shape_parameter& y) {
    std::array<shape_parameter, 4> v;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A ratio over 0 or a value out of range keeps the last fitting.
        const std::optional<shape_parameter> p = ParseShapeParameter(fields[i], unit_factor);
        if (!p) return false;
        v[i] = *p;
    }
    cuts.x = {v[2].value, v[2].is_length};
    cuts.y = {v[3].value, v[3].is_length};
    x = v[0];
    y = v[1];
    return true;
}

int pad_page_edit::kept_shape() const { return links_.env ? links_.env->GetInt(page_section, "imgid", 1) : 1; }

void pad_page_edit::OnShapeChanged() {
    if (!live()) return;
    // Kept before the fitting, so the choice is remembered even when the fields do not read; a
    // page that is not live never writes it.
    if (links_.env) links_.env->WriteInt(page_section, "imgid", shape_index);
    ApplyStandardShape();
    redraw();
    if (links_.repaint) links_.repaint();
}

void pad_page_edit::NextChamferPosition() {
    chamfer_position = (chamfer_position + 1) % chamfer_positions;
    OnShapeChanged();
}

// Selects the row without fitting the shape or writing imgid. UpdateSizeControls() still previews
// the resize fields on the new objects when the page is live.
void pad_page_edit::ObjectsChanged(int32_t shape_row) {
    chamfer_position = 0;
    shape_index = shape_row;
    UpdateSizeControls();
}

// --- Size modification ---

void pad_page_edit::UpdateSizeControls() {
    size_controls c;
    c.values = {};
    c.swaps = {};
    // An area percentage has no direction to split by, so the choice is forced back to all and the
    // other two are disabled.
    if (resize_mode == resize_area_percent) {
        resize_direction = resize_all_directions;
        c.directions = {true, false, false};
    }
    switch (resize_direction) {
    case resize_all_directions: c.values = {true, false, false, false}; break;
    case resize_width_height:
        c.values = {true, true, false, false};
        c.swaps = {true, false, false};
        break;
    case resize_each_side:
        c.values = {true, true, true, true};
        c.swaps = {true, true, true};
        break;
    default: break;
    }
    const bool all = resize_direction == resize_all_directions;
    const bool pairs = resize_direction == resize_width_height;
    switch (resize_mode) {
    case resize_area_percent: c.labels[0] = text(u"areastr", u"\u9762\u79ef%"); break;  // 面积%
    case resize_length_percent:
        if (all) c.labels[0] = text(u"lenstr", u"\u957f\u5ea6%");  // 长度%
        else if (pairs) c.labels[0] = u"W %", c.labels[1] = u"H %";
        else c.labels = {u"+W %", u"-W %", u"+H %", u"-H %"};
        break;
    case resize_value:
        if (all) c.labels[0] = text(u"valuestr", u"\u503c");  // 值
        else if (pairs) c.labels[0] = u"W", c.labels[1] = u"H";
        break;
    default: break;
    }
    controls = std::move(c);
    PreviewResize();
}

void pad_page_edit::PreviewResize() {
    if (!live()) return;
    std::array<double, 4> s;
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = Number(resize_values[i]);
    const int32_t k = resize_mode, d = resize_direction;
    if (k == resize_length_percent || k == resize_value) {
        // One value stands for both opposite sides here, so each gets half; area percentages pass
        // unhalved.
        if (d == resize_all_directions) s[0] *= 0.5;
        if (k == resize_value)
            for (double& v : s) v /= unit_factor();
    }
    if (d == resize_width_height) s = {s[0] * 0.5, s[1] * 0.5, 0.0, 0.0};
    apply({oriented() ? 1 : 0, shape_op_resize, k, d, s[0], s[1], s[2], s[3]});
    redraw();
}

// Swaps the texts and not the numbers, so an expression stays as typed. From 1, 2, 3, 4 id_swap_wh
// makes 3, 4, 1, 2. The window's load() brings the result into the fields.
void pad_page_edit::Exchange(int button) {
    auto& v = resize_values;
    if (button == pad_page::id_swap12) std::swap(v[0], v[1]);
    else if (button == pad_page::id_swap34) std::swap(v[2], v[3]);
    else if (button == pad_page::id_swap_wh) std::swap(v[0], v[2]), std::swap(v[1], v[3]);
    else return;
    PreviewResize();
}

void pad_page_edit::PreviewScale() {
    if (!live()) return;
    const double v = Number(scale) / unit_factor();
    // Written as a negation so that NaN is refused too, while a negative scale passes. With 25.4
    // units to the inch a typed 0.00001 is about 4e-7 and changes nothing.
    if (!(std::abs(v) > least_scale)) return;
    apply({0, shape_op_grow, 0, 0, v});
    redraw();
}

void pad_page_edit::PreviewSize() {
    if (!live()) return;
    apply({oriented() ? 1 : 0, shape_op_set_size, 0, 0, Number(width) / unit_factor(), Number(height) / unit_factor()});
    redraw();
}

// --- Onto the board ---

void pad_page_edit::ApplyToBoard(int32_t op) {
    // With no shape selected nothing reaches the board and no reload runs, also when called from
    // ApplyResize(), ApplyScale(), ApplySize() or Crop().
    if (shape_index < 0) return;
    HandWorkingToBoard(links_, op);
}

void pad_page_edit::ApplyResize() {
    PreviewResize();
    ApplyToBoard();
}

// A scale refused by PreviewScale() does not stop the second step: the working entries go to the
// board as they stand.
void pad_page_edit::ApplyScale() {
    PreviewScale();
    ApplyToBoard();
}

void pad_page_edit::ApplySize() {
    PreviewSize();
    ApplyToBoard();
}

void pad_page_edit::Add() {
    if (links_.objects && core()._d_select_netobj_s)
        for (TmpEditEntry& e : links_.objects->derived)
            core()._d_select_netobj_s(work(), 1, &e, netobj_add, nullptr, 0.0, 0.0, 0.0, 0.0);
    // The old selection is dropped after the adding and before reload_objects, so the reload meets
    // a board with nothing selected.
    if (core()._EDIT_sellectClear) core()._EDIT_sellectClear(work());
    if (links_.reset_selection_marker) links_.reset_selection_marker();
    if (links_.reload_objects) links_.reload_objects();
    refresh_summary();
    redraw();
}

void pad_page_edit::Arrow(arrow which) {
    const double t = LeadingDecimal(step);
    const double t_in = t / unit_factor();
    switch (arrows) {
    case arrow_mode::move: {
        // Indexed by the arrow enum, whose order up, down, left, right differs from the codes:
        // right is index 3 and gives move_right, 2.
        static constexpr int32_t codes[] = {move_up, move_down, move_left, move_right};
        MoveSelectionBy(links_, t_in, codes[static_cast<int>(which)]);
        break;
    }
    case arrow_mode::copy: {
        static constexpr double dx[] = {0, 0, -1, 1}, dy[] = {1, -1, 0, 0};
        const double offset[2] = {dx[static_cast<int>(which)] * t_in, dy[static_cast<int>(which)] * t_in};
        if (core()._EDIT_sellecDO) core()._EDIT_sellecDO(work(), selection_copy_by, offset, 0.0);
        break;
    }
    case arrow_mode::stretch:
    case arrow_mode::percent: {
        // Leaves only the switch, so the refresh below still runs; move and copy do not ask for
        // live at all.
        if (!live()) break;
        const bool percent = arrows == arrow_mode::percent;
        const double amount = percent ? t : t_in;
        // The sides +W, -W, +H, -H are num1 .. num4.
        std::array<double, 4> sides{};
        // Up is +H, down -H, left -W, right +W. A left step of 0.1 inch gives the sides 0, 0.1, 0,
        // 0, unhalved because one side alone moves.
        static constexpr int side_of[] = {2, 3, 1, 0};
        sides[static_cast<std::size_t>(side_of[static_cast<int>(which)])] = amount;
        apply({0, shape_op_resize, percent ? resize_length_percent : resize_value, resize_each_side, sides[0],
               sides[1], sides[2], sides[3]});
        if (links_.objects && core()._d_select_netobj_s) {
            const std::span<const TmpEditEntry> w = links_.objects->Working();
            if (!w.empty())
                core()._d_select_netobj_s(work(), static_cast<int32_t>(w.size()), const_cast<TmpEditEntry*>(w.data()),
                                          netobj_replace, nullptr, 0.0, 0.0, 0.0, 0.0);
        }
        break;
    }
    }
    if (links_.reset_selection_marker) links_.reset_selection_marker();
    if (links_.reload_selection) links_.reload_selection();
    refresh_summary();
    if (links_.update_undo_redo) links_.update_undo_redo();
    redraw();
}
