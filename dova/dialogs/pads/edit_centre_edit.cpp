#include "dialogs/pads/edit_centre_edit.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

std::string fixed(const char* format, double v) {
    char text[400];  // room for the largest double in fixed notation
    const int n = std::snprintf(text, sizeof text, format, v);
    return n > 0 ? std::string(text) : std::string();
}

// The multiple page's shape of a measure: nothing measured, one of the
// three plain shapes, else a rectangle.
int32_t plain_shape_code(int32_t result_code, int32_t code) {
    if (result_code == 0) return 0;
    if (result_code >= 1 && result_code <= 3) return code;
    return standard_shape_rectangle;
}

}  // namespace

std::optional<std::string> edit_values::field(int page, int control) const {
    std::optional<std::string> out;
    for (const pad_field_text& f : fields)
        if (f.page == page && f.control == control) out = f.text;
    return out;
}

edit_centre_edit::edit_centre_edit(edit_centre_edit_links links) : links_(std::move(links)) {}

double edit_centre_edit::unit_factor() const {
    const double f = links_.unit_factor ? links_.unit_factor() : 1.0;
    return f > 0 ? f : 1.0;
}

void edit_centre_edit::set_status(std::string text) {
    status_ = std::move(text);
    if (on_status) on_status(status_);
}

int32_t edit_centre_edit::ClassifyEditSelection() const {
    return links_.objects ? ::ClassifyEditSelection(*links_.objects) : 0;
}

edit_values edit_centre_edit::make_values(int32_t code, const edit_measure& m) const {
    const double f = unit_factor();
    const auto length = [f](double v) { return fixed("%.4f", v * f); };
    edit_values v;
    v.result_code = code;
    v.measure = m;
    if (std::fabs(v.measure.angle) < 0.01) v.measure.angle = 0.0;
    v.oriented = oriented_;
    if (m.repeated_short > 1e-4) v.fields.push_back({pad_page_multiple, 1222, length(m.repeated_short)});
    if (oriented_) {
        v.fields.push_back({pad_page_multiple, 1290, length(m.long_side)});
        v.fields.push_back({pad_page_multiple, 1291, length(m.short_side)});
        v.fields.push_back({pad_page_multiple, 1294, fixed("%.3f", v.measure.angle)});
        v.centre = m.centre;
        v.shape_code = plain_shape_code(code, code);
    } else {
        v.fields.push_back({pad_page_multiple, 1290, length(m.axis_width)});
        v.fields.push_back({pad_page_multiple, 1291, length(m.axis_height)});
        v.fields.push_back({pad_page_multiple, 1294, "0.000"});
        v.centre = m.axis_centre;
        v.shape_code = m.axis_code;
    }
    v.fields.push_back({pad_page_single, 1232, length(m.first_long)});
    v.fields.push_back({pad_page_single, 1233, length(m.first_short)});
    if (links_.shapes) {
        v.shape_row = FindStandardShapeRow(*links_.shapes, v.shape_code);
        v.single_shape_row = FindStandardShapeRow(*links_.shapes, plain_shape_code(code, m.first_kind));
    }
    return v;
}

void edit_centre_edit::ShowEditValues() {
    edit_measure m{};
    const int32_t code = links_.objects ? MeasureSelectedEditObjs(*links_.objects, m) : 0;
    live_ = false;
    const bool ready = links_.board_view_ready && links_.board_view_ready();
    if (links_.set_board_view_ready) links_.set_board_view_ready(false);
    values_ = make_values(code, m);
    for (edit_page* p : pages_)
        if (p) p->ShowMeasuredValues(values_);
    PageChanged();
    live_ = true;
    if (edit_page* p = page(current_)) p->Refresh();
    if (links_.set_board_view_ready) links_.set_board_view_ready(ready);
}

void edit_centre_edit::SetOriented(bool oriented) {
    oriented_ = oriented;
    // The same measure shown the other way: the fields are the program's.
    edit_measure m{};
    const int32_t code = links_.objects ? MeasureSelectedEditObjs(*links_.objects, m) : 0;
    const bool was = std::exchange(live_, false);
    values_ = make_values(code, m);
    if (edit_page* p = page(pad_page_multiple)) p->ShowMeasuredValues(values_);
    live_ = was;
    PageChanged();
}

void edit_centre_edit::PageChanged() {
    TmpEditObjSet* s = links_.objects;
    if (s) s->cornerPreview = false;
    edit_page* p = page(current_);
    if (s) switch (current_) {
        case pad_page_single:
        case pad_page_two_pads:
            if (s->hasDerived) s->working = working_list::derived;
            break;
        case pad_page_multiple:
            if (s->hasSingle) s->working = working_list::single;
            break;
        case pad_page_chamfer:
            s->cornerPreview = true;
            s->cornerSize = p ? p->FieldNumber(chamfer_size_control) / unit_factor() : 0.0;
            break;
        default: break;
        }
    if (p) p->Activated();
    if (links_.redraw_board) links_.redraw_board();
    if (current_ == pad_page_chamfer && p && s) p->SetCornerCount(s->cornerCount);
}

void edit_centre_edit::ShowPadEditorSettings() {
    const bool was = std::exchange(live_, false);
    if (links_.settings)
        for (const pad_field_text& t : PadEditorSettingsTexts(*links_.settings, unit_factor())) {
            edit_page* target = t.page == pad_page_centre ? centre_ : page(t.page);
            if (target) target->SetFieldText(t.control, t.text);
        }
    if (edit_page* p = page(pad_page_two_pads))
        p->SetFieldText(two_pad_spacing_control, links_.measurement ? links_.measurement() : std::string());
    live_ = was;
}

void edit_centre_edit::SavePadEditorSettings() {
    if (!links_.settings) return;
    ReadPadEditorSettings(*links_.settings, unit_factor(), [this](int p, int control) -> std::optional<std::string> {
        edit_page* target = p == pad_page_centre ? centre_ : page(p);
        return target ? target->FieldText(control) : std::nullopt;
    });
    if (links_.env) ::SavePadEditorSettings(*links_.settings, *links_.env);
}

void edit_centre_edit::SetTwoPadText(const std::string& text) {
    const bool was = std::exchange(live_, false);
    if (edit_page* p = page(pad_page_two_pads)) p->SetFieldText(two_pad_spacing_control, text);
    live_ = was;
}

void edit_centre_edit::after_commit() {
    if (links_.core) links_.core->_EDIT_canUnDoReDo(work(), nullptr, nullptr);
    if (links_.update_undo_redo) links_.update_undo_redo();
    if (links_.redraw_board) links_.redraw_board();
    SavePadEditorSettings();
}

void edit_centre_edit::Close(edit_commit commit) {
    if (links_.leave) links_.leave();
    if (links_.core)
        links_.core->_d_select_netobj_s(work(), commit.index, nullptr, commit.op, nullptr, 0.0, 0.0, 0.0, 0.0);
    after_commit();
    set_status({});
}

bool edit_centre_edit::CloseToLayer(bool copy) {
    const int32_t row = links_.pick_layer ? links_.pick_layer() : -1;
    if (row < 0) return false;
    const int32_t listed = links_.layer_count ? links_.layer_count() : 0;
    Close({row, copy ? commit_copy_to_op : commit_to_layer_op});
    // At or past the listed layers the new-layer row was chosen: boardcore
    // made a layer the panel does not know yet.
    if (row >= listed && links_.refresh_layer_panel) links_.refresh_layer_panel();
    return true;
}

int32_t edit_centre_edit::Find(bool strict, bool other_layers) {
    set_status("... .");
    const double tolerance = centre_ ? centre_->FieldNumber(centre_tolerance_control) / unit_factor() : 0.0;
    const int32_t n = links_.core ? links_.core->_d_select_netobj_s(work(), other_layers ? 1 : 0, nullptr,
                                                                    strict ? find_strict_op : find_op, nullptr,
                                                                    tolerance, 0.0, 0.0, 0.0)
                                  : 0;
    set_status("F:" + std::to_string(n));
    if (links_.redraw_board) links_.redraw_board();
    return n;
}

void edit_centre_edit::SaveLibraryShape(const std::string& library_path) {
    if (links_.core)
        links_.core->_select_Named_Part(work(), save_library_shape, 0, 0, 0, 0, 0, nullptr, library_path.c_str(), nullptr,
                                        nullptr, nullptr);
    if (links_.leave) links_.leave();
    if (links_.core)
        links_.core->_d_select_netobj_s(work(), commit_cancel.index, nullptr, commit_cancel.op, nullptr, 0.0, 0.0, 0.0,
                                        0.0);
    after_commit();
}

void edit_centre_edit::UnSelect() {
    if (links_.core) {
        links_.core->_set_in_editcenter(work(), 0);
        links_.core->_EDIT_sellectClear(work());
    }
    if (links_.reset_selection_marker) links_.reset_selection_marker();
    if (links_.reload_objects) links_.reload_objects();
    const bool ready = links_.board_view_ready && links_.board_view_ready();
    if (!ready && links_.show_selection_info) links_.show_selection_info();
    if (links_.set_board_view_ready) links_.set_board_view_ready(true);
    if (links_.redraw_board) links_.redraw_board();
}
