/*
 * Holds the values of the two-pad page and turns them into changes to the working objects, without
 * touching a window. A shape change fits the chosen shape; a size change previews the gap and
 * sides; ApplyToSelection then hands the working entries to the board. Most links may be empty,
 * and each use checks for that or falls back to a default. Lengths are inches inside and are
 * multiplied by unit_factor() for display, so typed values are divided by it.
 */
#include "dialogs/pads/two_pad_page_edit.h"

#include <cstdio>
#include <utility>


namespace {

constexpr char page_section[] = "CDialog_editor_2PAD";
// Used in place of a missing core link, so ApplyShapeOperation gets a valid reference either way.
const BoardcoreExportTable no_boardcore{};

}  // namespace

two_pad_page_edit::two_pad_page_edit(pad_page_links links) : links_(std::move(links)) {}

double two_pad_page_edit::unit_factor() const { return UnitFactor(links_); }

int two_pad_page_edit::kept_shape() const { return links_.env ? links_.env->GetInt(page_section, "imgid", 1) : 1; }

void two_pad_page_edit::ApplyTwoPadShape() {
    if (shape_index < 0) return;
    // Cleared first, so an index beyond the table hides all four rows. A negative index has
    // already returned and leaves them as they were.
    rows_shown = {};
    const StandardShape* shape = current_shape();
    if (!shape) return;
    const StandardShape& s = *shape;
    // Decided before the objects are checked, so the right rows show even when there is nothing to
    // fit.
    rows_shown = {s.has_label('x'), s.has_label('y'), s.has_label('a'), s.has_label('b')};
    if (!links_.objects) return;
    standard_shape_cuts& cuts = links_.cuts ? *links_.cuts : own_cuts_;
    shape_parameter x, y;
    // Fields that cannot be read leave the objects unfitted, but the rows above are already set.
    if (!ReadShapeFields(parameters, unit_factor(), cuts, x, y)) return;
    const bool oriented = !links_.oriented || links_.oriented();
    ApplyStandardShapeToTwoPads({*links_.shapes, cuts, links_.box}, *links_.objects, oriented, shape_index, x.value,
                                x.is_length, y.value, y.is_length);
}

void two_pad_page_edit::OnShapeChanged() {
    if (links_.env) links_.env->WriteInt(page_section, "imgid", shape_index);
    ApplyTwoPadShape();
    if (links_.redraw) links_.redraw();
    if (links_.sync_layer_list) links_.sync_layer_list();
    if (links_.repaint) links_.repaint();
}

void two_pad_page_edit::PreviewSpacing() {
    const double f = unit_factor();
    const double in = pad_page_edit::Number(inner) / f, out = pad_page_edit::Number(outer) / f;
    double sides = pad_page_edit::Number(side) / f;
    const int32_t direction = three_sides ? two_pad_three_sides : two_pad_one_side;
    // Three sides use the outer value for the lateral sides too. With a factor of 1000, outer 5
    // and side 2 give 0.005 for both instead of 0.005 and 0.002.
    if (three_sides) sides = out;
    // Set before the live check, so the side field follows the radios even when no preview runs.
    side_enabled = !three_sides;
    if (!live()) return;
    if (links_.objects)
        ApplyShapeOperation(*links_.objects, links_.core ? *links_.core : no_boardcore,
                            {0, shape_op_two_pads, stretch ? two_pad_stretch : two_pad_move, direction, in, out, sides});
    if (links_.redraw) links_.redraw();
    if (links_.sync_layer_list) links_.sync_layer_list();
}

void two_pad_page_edit::SizeChanged() {
    if (fields_live) PreviewSpacing();
}

void two_pad_page_edit::ShowSpacing(double inches) {
    char text[64];
    // With a factor of 25.4, 0.05 inches becomes "1.2700".
    std::snprintf(text, sizeof text, "%.4f", inches * unit_factor());
    ShowSpacingText(text);
}

void two_pad_page_edit::ShowSpacingText(const std::string& text) {
    fields_live = false;
    inner = text;
    fields_live = true;
}

// The pointer refers into the table's entries and is valid only until they change.
const StandardShape* two_pad_page_edit::current_shape() const {
    if (!links_.shapes || shape_index < 0 || shape_index >= static_cast<int>(links_.shapes->entries.size()))
        return nullptr;
    return &links_.shapes->entries[static_cast<std::size_t>(shape_index)];
}

void two_pad_page_edit::ApplySpacing() {
    // Previewed first so that the working entries carry the sizes now in the fields when they are
    // handed over.
    PreviewSpacing();
    ApplyToSelection(netobj_replace);
}

void two_pad_page_edit::ApplyToSelection(int32_t op) {
    if (shape_index < 0) return;
    HandWorkingToBoard(links_, op);
}
