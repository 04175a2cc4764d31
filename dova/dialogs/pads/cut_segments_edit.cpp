#include "dialogs/pads/cut_segments_edit.h"

#include <cmath>

#include "shell/window/unit_value.h"

const char* cut_segments_edit::Section() const {
    return kind_ == cut_kind::line_pad ? "CDialog_Pad_Line_cut" : "C_dialog_jieduan_liness";
}

double cut_segments_edit::Stored(const char* key, double fallback) const {
    if (links_.env == nullptr) return fallback;
    const double v = links_.env->GetDouble(Section(), key, fallback);
    return std::isfinite(v) ? v : fallback;
}

double cut_segments_edit::Length() const { return Stored("length", cut_default_length); }
double cut_segments_edit::Gap() const { return Stored("gap", cut_default_gap); }

std::string cut_segments_edit::LengthText() const {
    const double f = links_.UnitFactor();
    return FormatUnitValue(Length() * f, f);
}

std::string cut_segments_edit::GapText() const {
    const double f = links_.UnitFactor();
    return FormatUnitValue(Gap() * f, f);
}

cut_outcome cut_segments_edit::Cut(double length, double gap) {
    const double f = links_.UnitFactor();
    const double length_in = length / f;
    const double gap_in = gap / f;
    const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    if (!usable(length_in)) return cut_outcome::bad_length;
    if (!usable(gap_in)) return cut_outcome::bad_gap;
    if (links_.env != nullptr) {
        links_.env->WriteDouble(Section(), "length", length_in);
        links_.env->WriteDouble(Section(), "gap", gap_in);
    }
    if (links_.core == nullptr) return cut_outcome::nothing_cut;
    const BoardcoreExportTable& core = *links_.core;
    const int32_t made = kind_ == cut_kind::line_pad ? core._pad_cut_(links_.Work(), length_in, gap_in)
                                                     : core._luj_cut_(links_.Work(), length_in, gap_in);
    if (made == 0) return cut_outcome::nothing_cut;
    if (links_.redraw_all) links_.redraw_all();
    if (links_.update_undo_redo) links_.update_undo_redo();
    return cut_outcome::cut;
}
