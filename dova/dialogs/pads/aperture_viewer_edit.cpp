/*
 * Holds the rows behind the aperture viewer and carries them to and from the core's function
 * table. fill collects a layer's apertures through a callback that ends in add, which scales each
 * size by unit and keeps rows_ and texts_ in step. modify goes the other way: it checks the typed
 * size, updates both vectors and sends the size divided by unit again. Stored sizes are therefore
 * in the display unit, and a change of unit needs a new fill.
 */
#include "dialogs/pads/aperture_viewer_edit.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "services/gbk_text.h"
#include "shell/commands/typed_number.h"

namespace {

// Widens byte by byte, so it suits ASCII only; names in code page 936 go through GbkToWide
// instead.
std::u16string ascii_wide(const char* text) {
    std::u16string out;
    for (const char* c = text; *c; ++c) out.push_back(static_cast<char16_t>(*c));
    return out;
}

std::u16string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return ascii_wide(text);
}

}  // namespace

// _getDcodeViews hands its callback no context: the one fill in progress
// is reached through this pointer, set for the length of the call. Fills
// run on the user-interface thread only, one at a time.
struct aperture_collector {
    // Keeps the earlier pointer and the destructor puts it back, so current is null again after an
    // outermost fill and a late callback is ignored.
    explicit aperture_collector(aperture_viewer_edit& e) : previous(current) { current = &e; }
    ~aperture_collector() { current = previous; }
    aperture_collector(const aperture_collector&) = delete;
    aperture_collector& operator=(const aperture_collector&) = delete;

    static void row(int32_t dcode, const char* name, int32_t kind, double width, double height) {
        if (current) current->add(dcode, name, kind, width, height);
    }

    static inline aperture_viewer_edit* current = nullptr;
    aperture_viewer_edit* previous;
};

aperture_viewer_edit::aperture_viewer_edit(aperture_viewer_links links) : links_(std::move(links)) {}

int32_t aperture_viewer_edit::first_layer() const {
    // The described layer comes from the opener and may lie outside the names; -1 then means no
    // layer.
    const int32_t l = links_.described_layer;
    return l >= 0 && l < static_cast<int32_t>(links_.layer_names.size()) ? l : -1;
}

const char16_t* aperture_viewer_edit::shape_name(int32_t shape_index) {
    static const char16_t* const names[shape_count] = {u"undefined", u"Round", u"Rectangle", u"Oblong", u"defined"};
    return shape_index >= 0 && shape_index < shape_count ? names[shape_index] : u"";
}

std::u16string aperture_viewer_edit::size_text(double width, double height) {
    char text[128];
    std::snprintf(text, sizeof text, "%.4f:%.4f", width, height);
    return ascii_wide(text);
}

void aperture_viewer_edit::add(int32_t dcode, const char* name, int32_t kind, double width, double height) {
    const int32_t index = static_cast<int32_t>(rows_.size());
    // If several rows carry the described D code, the last one is selected.
    if (dcode == links_.described_dcode) row_to_select_ = index;
    // With a unit of 25.4, a width of 0.1 is stored as 2.54 and shown as "2.5400".
    const double w = width * unit, h = height * unit;
    rows_.push_back({index, dcode, kind, w, h});
    texts_.push_back({ascii_wide(std::to_string(dcode).c_str()), GbkToWide(name ? name : ""), size_text(w, h)});
}

void aperture_viewer_edit::fill() {
    rows_.clear();
    texts_.clear();
    // The old rows are already gone at this point, so an unset layer or an absent core leaves an
    // empty list, not the previous layer's.
    if (layer < 0 || !links_.core || !links_.core->_getDcodeViews) return;
    // Has to be a named object that outlives the call below, since row finds this instance only
    // while it exists.
    const aperture_collector collect(*this);
    links_.core->_getDcodeViews(links_.work, layer, &aperture_collector::row);
}

aperture_details aperture_viewer_edit::details(int32_t row) const {
    if (!has_row(row)) return {};
    const aperture_view_row& r = rows_[static_cast<std::size_t>(row)];
    aperture_details d;
    d.dcode = ascii_wide(std::to_string(r.dcode).c_str());
    d.width = formatted("%.4f", r.width);
    d.height = formatted("%.4f", r.height);
    // Kinds outside the shape names become -1, which tells the dialog to leave its shape box
    // alone.
    d.shape_index = r.kind >= 0 && r.kind < shape_count ? r.kind : -1;
    return d;
}

const raster_canvas* aperture_viewer_edit::draw(int32_t row, int32_t width, int32_t height) const {
    if (!has_row(row) || !links_.core || !links_.core->_drawDCodeSingle || width < 1 || height < 1) return nullptr;
    // The core reports the drawn size through these two; the values are not used.
    double drawn_w = 0.0, drawn_h = 0.0;
    return links_.core->_drawDCodeSingle(links_.work, 0, rows_[static_cast<std::size_t>(row)].row_index, nullptr,
                                         nullptr, preview_step, preview_stride, width, height, &drawn_w, &drawn_h,
                                         layer);
}

aperture_modify_result aperture_viewer_edit::modify(int32_t row, int32_t shape_index, std::u16string_view width_text,
                                                    std::u16string_view height_text) {
    if (!has_row(row)) return aperture_modify_result::no_row;
    aperture_view_row& r = rows_[static_cast<std::size_t>(row)];
    if (shape_index != shape_round && shape_index != shape_rectangle && shape_index != shape_oblong) {
        // Only the stored kind changes for the other shapes: the size and texts stay, and the core
        // is not told.
        r.kind = shape_index;
        return aperture_modify_result::kind_only;
    }
    // A size that reads as nothing would shrink every flash of the aperture
    // to a point: refused, where it used to be taken as 0.
    const std::optional<double> w = ReadTypedNumber(width_text);
    std::optional<double> h = ReadTypedNumber(height_text);
    // A round has one diameter, so the height text is ignored and may even be empty.
    if (shape_index == shape_round) h = w;
    const auto usable = [this](const std::optional<double>& v) {
        // Tests the quotient because that is what the core receives: dividing by a small unit can
        // overflow a finite number.
        return v && *v > 0.0 && std::isfinite(*v / unit);
    };
    if (!usable(w) || !usable(h)) return aperture_modify_result::bad_size;
    r.kind = shape_index;
    r.width = *w;
    r.height = *h;
    aperture_row_texts& t = texts_[static_cast<std::size_t>(row)];
    t.shape = shape_name(shape_index);
    t.size = size_text(*w, *h);
    // Undoes the scaling done in add: 2.54 typed with a unit of 25.4 goes out as 0.1.
    links_.core->_dcodeViewModify(links_.work, r.row_index, shape_index, *w / unit, *h / unit, layer);
    return aperture_modify_result::sent;
}
