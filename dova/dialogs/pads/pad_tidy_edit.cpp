/*
 * Prepares and sends the request for a new layer made from one or two existing ones. The
 * constructor reads the layer names and proposes the sources, a result name and, for the
 * expansion, a distance. apply() then checks these values, calls boardcore and reports the new
 * layer through layer_added. Distances are text in the display unit but are stored and sent in
 * inches.
 */
#include "dialogs/pads/pad_tidy_edit.h"

#include <cmath>
#include <cstdlib>

#include "dialogs/pads/board_layer_names.h"
#include "dialogs/layers/layer_resize_edit.h"
#include "services/gbk_text.h"
#include "text/text.h"

namespace {

namespace k = pad_tidy_keys;

std::u16string ascii_wide(const std::string& text) { return {text.begin(), text.end()}; }

// A distance typed as a plain decimal number; what does not read is 0.
double plain_number(std::u16string_view text) {
    // A character outside ASCII becomes '?', which stops strtod at that place, so digits before it
    // still count.
    std::string ascii;
    for (char16_t c : text) ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return std::strtod(ascii.c_str(), nullptr);
}

}  // namespace

std::optional<std::string> pad_tidy_edit::result_name_bytes(std::u16string_view name) {
    std::optional<std::string> bytes = dova::platform::utf16_to_gbk_exact(name);
    if (!bytes) return std::nullopt;
    if (bytes->size() <= max_name_bytes) return bytes;
    // A lead byte (0x81..0xFE) starts a two-byte character.
    std::size_t end = 0;
    // Steps over whole characters so that the cut never splits one. With 60 two-byte characters
    // the loop stops at 118 bytes, because 118 + 2 exceeds 119.
    while (end < bytes->size()) {
        const std::size_t step = static_cast<unsigned char>((*bytes)[end]) >= 0x81 ? 2 : 1;
        if (end + step > max_name_bytes) break;
        end += step;
    }
    bytes->resize(end);
    return bytes;
}

// links_.core is dereferenced at once, so it must not be null here.
pad_tidy_edit::pad_tidy_edit(pad_tidy_links links, int32_t mode) : links_(std::move(links)), mode_(mode) {
    names_ = WideBoardLayerNames(*links_.core, links_.work);
    const int32_t count = static_cast<int32_t>(names_.size());
    // The proposed number is the count less one: five layers give "Layer_4".
    if (count > 0) result_name = ascii_wide("Layer_" + std::to_string(count - 1));
    const int32_t row = links_.selected_row;
    if (count > 0) first = row >= 0 && row < count ? row : 0;
    // Proposes the row after the selected one. With five layers, row 2 gives 3, while the last
    // row, 4, has no successor and gives 1.
    if (count > 0 && two_layers()) second = row + 1 >= 0 && row + 1 < count ? row + 1 : (count > 1 ? 1 : -1);
    if (mode_ == expand_mode) {
        const double d = links_.settings ? links_.settings->GetDouble(k::section, k::distance, k::default_distance)
                                         : k::default_distance;
        distance_text = layer_resize_edit::number_text(d * links_.unit_factor, links_.unit_factor);
    }
}

pad_tidy_result pad_tidy_edit::apply() {
    double distance = 0.0;
    if (mode_ == expand_mode) {
        distance = plain_number(distance_text) / links_.unit_factor;
        // strtod also accepts "inf" and "nan"; these become 0 before the distance is stored.
        if (!std::isfinite(distance)) distance = 0.0;
        // Stored ahead of the checks below, so the distance is kept even when the name is refused.
        if (links_.settings) links_.settings->WriteDouble(k::section, k::distance, distance);
    }
    const std::optional<std::string> name = result_name_bytes(result_name);
    if (!name) return pad_tidy_result::name_not_936;
    const int32_t count = static_cast<int32_t>(names_.size());
    const auto valid = [count](int32_t i) { return i >= 0 && i < count; };
    if (!valid(first)) return pad_tidy_result::nothing;
    if (two_layers() && (!valid(second) || second == first)) return pad_tidy_result::nothing;
    // The size counts and not the sign, so a negative distance is sent too. 0.0001 at factor 25.4
    // is about 0.0000039 in and does nothing.
    if (mode_ == expand_mode && !(std::fabs(distance) > least_distance)) return pad_tidy_result::nothing;

    int32_t layers[2] = {first, second};
    double b = mode_ == expand_mode ? distance : 0.0;
    const char* texts[1] = {name->c_str()};
    links_.core->_all_funs_type(links_.work, mode_, layers, &b, texts);
    // Must follow the boardcore call, as the callback registers the layer that call makes.
    if (links_.layer_added) links_.layer_added();
    return pad_tidy_result::sent;
}
