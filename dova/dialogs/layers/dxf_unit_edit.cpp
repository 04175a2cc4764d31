#include "dialogs/layers/dxf_unit_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/commands/typed_number.h"

namespace {

// The two pad layers lead every board and are never removed.
constexpr int32_t first_removable_layer = 2;
// Display unit factors above these are mil and millimetres.
constexpr double mil_factor_above = 100.0;
constexpr double mm_factor_above = 10.0;
// A box outside these is boardcore's empty box (±1e200) or worse.
constexpr double largest_board_in = 1e100;

bool plausible(double low, double high) {
    return std::isfinite(low) && std::isfinite(high) && low <= high && high - low < largest_board_in;
}

}  // namespace

std::string DxfSizeText(double width_in, double height_in, double unit_factor) {
    const char* format = unit_factor > mil_factor_above ? "%.2f , %.2f mil"
                         : unit_factor > mm_factor_above ? "%.3f , %.3f mm"
                                                         : "%.5f , %.5f inch";
    char text[128];
    std::snprintf(text, sizeof text, format, width_in * unit_factor, height_in * unit_factor);
    return text;
}

dxf_unit_edit::dxf_unit_edit(dxf_unit_links links) : links_(std::move(links)), first_show_pending_(links_.just_read) {}

dxf_unit_edit::~dxf_unit_edit() { end(); }

int32_t dxf_unit_edit::layer_count() const { return links_.core->_getLayerNum(links_.work); }

dxf_unit_edit::size_in dxf_unit_edit::size() const {
    const BoardcoreExportTable& core = *links_.core;
    const int32_t count = layer_count();
    // boardcore's range takes the smaller index first: with nothing read it
    // would measure the last layer that was there before.
    if (links_.first_new_layer >= count || core._getPCBLayRect == nullptr) return {};
    double box[4] = {1.0, 1.0, -1.0, -1.0};
    core._getPCBLayRect(links_.work, box, links_.first_new_layer, count - 1);
    if (!plausible(box[0], box[2]) || !plausible(box[1], box[3])) return {};
    return {box[2] - box[0], box[3] - box[1]};
}

std::string dxf_unit_edit::size_text() const {
    const size_in s = size();
    return DxfSizeText(s.width, s.height, links_.unit_factor);
}

std::optional<double> dxf_unit_edit::factor() const {
    const std::optional<double> typed = ReadTypedNumber(factor_text);
    if (!typed || !(*typed > least_factor)) return std::nullopt;
    return typed;
}

std::optional<dxf_reread_result> dxf_unit_edit::first_show() {
    if (!first_show_pending_) return std::nullopt;
    first_show_pending_ = false;
    const size_in s = size();
    if (!(s.width * mm_per_inch > automatic_check_mm && s.height * mm_per_inch > automatic_check_mm))
        return std::nullopt;
    factor_text = automatic_factor_text;
    return reread();
}

dxf_reread_result dxf_unit_edit::reread() {
    const std::optional<double> f = factor();
    if (!f) return dxf_reread_result::bad_factor;
    const BoardcoreExportTable& core = *links_.core;
    const int32_t first = links_.first_new_layer;
    for (int32_t i = layer_count() - 1; i >= std::max(first, first_removable_layer); --i)
        core._removeLayer(links_.work, i);
    // The plug-in reads the scale's magnitude and takes a negative one as
    // "texts too"; it emits the texts in every pass all the same.
    const double scale = (import_texts ? -1.0 : 1.0) / *f;
    const int32_t read = core._dxf_re_load(links_.work, scale);
    if (links_.layers_read_again) links_.layers_read_again(first);
    return read == 0 ? dxf_reread_result::read_failed : dxf_reread_result::done;
}

void dxf_unit_edit::end() {
    if (ended_) return;
    ended_ = true;
    links_.core->_dxf_read_end();
}
