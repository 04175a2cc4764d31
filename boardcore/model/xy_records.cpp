// Placement (XY) records into placement flashes and back, and the label
// view of placement runs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/xy_record.h"
#include "document/bindings/boardpaint_binding.h"
#include "document/work/settings.h"
#include "model/gbr_dcode_table.h"
#include "model/gbr_item_flash.h"
#include "model/gbr_layer.h"

namespace dova::boardcore {

namespace {

constexpr double mm_per_inch = 25.4;
// The placement aperture: a round this small at the origin [in].
constexpr double placement_dot_in = 0.00001;
constexpr const char* placement_aperture_name = "spi_xy_shape";
// Data moved by a fit lands this far inside the target's corner (2 mm).
constexpr double fit_inset_in = 0.07874015748031496;
// Kinds of the placement layers.
constexpr uint32_t layer_kind_xy_top = 5;

constexpr uint32_t label_view_colour = 0xFFCC31;

// The placement data stays where it is when it lies inside the target and
// fills at least half of it in each direction.
bool sits_in(const geo_rect& b, const geo_rect& target) {
    return b.x1 >= target.x1 && b.x2 <= target.x2 && b.y1 >= target.y1 && b.y2 <= target.y2 &&
           target.x2 - target.x1 <= 2.0 * (b.x2 - b.x1) && target.y2 - target.y1 <= 2.0 * (b.y2 - b.y1);
}

// One run of placement flashes of one group pair: their box and the label
// of the last one.
struct label_run {
    int32_t group = 0;
    int32_t group2 = 0;
    geo_rect box = geo_rect_empty;
    const std::string* label = nullptr;
};

// The text shown for a run's label: at most marker_label_max_bytes, then,
// unless it holds a '|', cut at its last '_' (a leading '_' stays).
std::string shown_label(const std::string& label) {
    std::string text = label.substr(0, std::min(label.size(), marker_label_max_bytes));
    if (text.find('|') == std::string::npos) {
        const size_t cut = text.rfind('_');
        if (cut != std::string::npos && cut > 0) text.resize(cut);
    }
    return text;
}

void close_run(const boardpaint_table& t, boardpaint_api::draw_handle o, const label_run& run) {
    shape_value box;
    if (box.set_rect(run.box)) {
        const geo_point origin{0.0, 0.0};
        t.drawObjFlash_angleFirst(o, &box.entry(), &origin, 0.0);
    }
    if (!run.label || run.label->empty()) return;
    const std::string text = shown_label(*run.label);
    const double size = spi_value_size.load();
    const geo_point centre{(run.box.x1 + run.box.x2) / 2.0, (run.box.y1 + run.box.y2) / 2.0};
    t.text_01_angleFirst(o, text.c_str(), size, &centre, static_cast<double>(text.size() + 1) * size, 0.0,
                         program_dir.c_str(), 0);
}

const gbr_item_flash* as_flash(const gbr_item& item) {
    return item.kind() == item_kind_flash ? static_cast<const gbr_item_flash*>(&item) : nullptr;
}

}  // namespace

int32_t gbr_layer::load_xy_records(const xy_record* records, int32_t count, bool fit, const geo_rect& target,
                                   int32_t side) {
    clear();
    add_sublayer(nullptr);
    if (count <= 0 || !records) return 0;
    if (dcode_table && !dcode_table->apertures().find(placement_aperture_number)) {
        dcode_table->start(placement_aperture_number, placement_aperture_name);
        dcode_table->add_circle(polarity_dark, 0.0, 0.0, placement_dot_in);
        dcode_table->commit();
    }
    gbr_sublayer& sub = *sublayers.front();
    int32_t taken = 0;
    int32_t skipped = 0;
    for (int32_t i = 0; i < count; ++i) {
        const xy_record& r = records[i];
        if (r.bottom != side) continue;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.angle)) {
            ++skipped;
            continue;
        }
        sub.add_xy_record(r.x / mm_per_inch, r.y / mm_per_inch, r.angle, r.label, r.label2, r.xy_value, r.xy_flags);
        ++taken;
    }
    if (skipped > 0) std::printf("placement records: %d without a finite position or angle skipped\r\n", skipped);

    if (fit && taken > 0) {
        const geo_rect b = get_bounds();
        // Flashes without the placement aperture (a layer without table)
        // have no box to fit.
        if (b.x1 <= b.x2 && b.y1 <= b.y2 && !sits_in(b, target)) move_by({target.x1 - b.x1 + fit_inset_in, target.y1 - b.y1 + fit_inset_in});
    }
    return taken;
}

void gbr_layer::export_xy_records(int32_t layer_number, std::vector<xy_record>& out) const {
    const bool export_flags = app_mode.load() == app_mode_placement_export;
    int32_t running = 0;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers)
        for (const item_ptr& item : sub->items) {
            ++running;
            const gbr_item_flash* flash = as_flash(*item);
            if (!flash) continue;
            xy_record r;
            const geo_point p = flash->ref_point();
            r.x = p.x;
            r.y = p.y;
            r.angle = flash->angle;
            r.label = flash->label().c_str();
            r.label2 = flash->label2().c_str();
            r.xy_value = flash->xy_value;
            r.bottom = kind == layer_kind_xy_top ? 0 : 1;
            r.layer_number = layer_number;
            r.running_number = running;
            r.xy_flags = export_flags ? flash->xy_flags : 0;
            out.push_back(r);
        }
}

void gbr_layer::draw_flash_labels(draw_handle o) const {
    if (!visible || sublayers.empty() || sublayers.front()->items.empty()) return;
    const gbr_item_flash* first = as_flash(*sublayers.front()->items.front());
    if (!first || first->group_value <= 0) return;
    const boardpaint_table& t = boardpaint_entries();
    if (!t.getDrawMode || !t.setDrawMode || !t.setC || !t.drawObjFlash_angleFirst || !t.text_01_angleFirst) return;

    const int32_t saved_mode = t.getDrawMode(o);
    t.setDrawMode(o, DRAW_CENTRELINE);
    t.setC(o, label_view_colour);
    // Upper bits of the placement flags mark flashes the view passes over.
    constexpr uint32_t hidden_flags = 0xFFFF0000u;
    label_run run{first->group_value, first->group_value2, first->bounds, &first->label()};
    bool open = true;
    bool skip_first = true;
    for (const std::unique_ptr<gbr_sublayer>& sub : sublayers) {
        for (const item_ptr& item : sub->items) {
            if (skip_first) {
                skip_first = false;
                continue;
            }
            const gbr_item_flash* flash = as_flash(*item);
            if (!flash) {
                open = false;
                break;
            }
            if (static_cast<uint32_t>(flash->xy_flags) & hidden_flags) continue;
            if (flash->group_value == run.group && flash->group_value2 == run.group2) {
                unite_box(run.box, flash->bounds);
                run.label = &flash->label();
                continue;
            }
            close_run(t, o, run);
            if (flash->group_value < 1) {
                t.setDrawMode(o, saved_mode);
                return;
            }
            run = {flash->group_value, flash->group_value2, flash->bounds, &flash->label()};
        }
        if (!open) break;
    }
    close_run(t, o, run);
    t.setDrawMode(o, saved_mode);
}

}  // namespace dova::boardcore
