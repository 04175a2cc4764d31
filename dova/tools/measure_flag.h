#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/geo_types.h"
#include "common/host_primitive.h"

// The dimension flag the measuring tools draw between two measured points:
// two point markers, two arrowheads, extension lines, the dimension line and
// the value with its tolerance in outline letters. Lengths are inches.
namespace dova::tools {

// The label's letters as polylines at any reference size (y up); the flag
// scales them to its text height. Empty when the label has no letters.
using flag_label_source = std::vector<std::vector<geo_point>> (*)(std::u16string_view label);

// The label letters the program uses (the stroke font while TrueType
// outlines are not in the program); null restores that default.
void SetFlagLabelSource(flag_label_source source);
flag_label_source FlagLabelSource();

inline constexpr int32_t flag_layout_vertical = 1;
inline constexpr int32_t flag_layout_horizontal = 2;
inline constexpr int32_t flag_layout_aligned = 3;

inline constexpr double flag_base_min = 0.007874015748031498;  // 0.2 mm
inline constexpr double flag_base_max = 0.1968503937007874;    // 5 mm

// What a build needs. The value text is written by the build when empty.
struct measure_flag_input {
    geo_point first;
    geo_point second;
    geo_point label;
    double arrow_scale = 1.0;  // multiplier of the base size for the arrows
    double text_scale = 1.0;   // and for the text height
    double marker_size = 0.0;
    int32_t marker_kind = 1;  // 1 round marker, else a square marker of that kind
    double unit_factor = 25.4;  // display units per inch for the value text
    int decimals = 2;
    std::string value_text;      // kept when the caller filled it
    std::string tolerance_text;  // shown after the plus-minus sign
    std::vector<host_primitive> base_entries;  // copied to the front on every build
};

// One flag: rebuilt whole by every Build. The entries point into the flag's
// polylines and stay valid until the next Build or the flag's end.
class MeasureFlag {
public:
    // False (and no entries) when a point, a scale or the marker size is
    // not finite.
    bool Build(const measure_flag_input& input);

    const std::vector<host_primitive>& entries() const { return entries_; }
    const std::vector<std::vector<geo_point>>& polylines() const { return polylines_; }
    // How many entries come before the flag's own polylines: the base
    // entries and the two markers.
    std::size_t first_line_entry() const { return first_line_entry_; }
    // The value text the build used (the caller's or the measured one).
    const std::string& value_text() const { return value_text_; }
    double measured_length() const { return measured_length_; }
    int32_t layout_kind() const { return layout_kind_; }
    // Set when the flag is drawn turned over so its text reads upright.
    bool text_mirrored() const { return mirrored_; }
    // Sizes of the last build: base, arrow length and half-width, text
    // height, label width.
    double base() const { return base_; }
    double arrow_length() const { return arrow_length_; }
    double arrow_half_width() const { return arrow_half_width_; }
    double text_height() const { return text_height_; }
    double label_width() const { return label_width_; }

private:
    void DrawDimension(geo_point a, geo_point b, geo_point label, const measure_flag_input& input);
    void add_line(geo_point p, geo_point q) { polylines_.push_back({p, q}); }

    std::vector<std::vector<geo_point>> polylines_;
    std::vector<host_primitive> entries_;
    std::size_t first_line_entry_ = 0;
    std::string value_text_;
    double measured_length_ = 0.0;
    int32_t layout_kind_ = 0;
    bool mirrored_ = false;
    double base_ = 0.0;
    double arrow_length_ = 0.0;
    double arrow_half_width_ = 0.0;
    double text_height_ = 0.0;
    double label_width_ = 0.0;
};

// The builder as the tool manager holds it: Build on the given flag.
using measure_flag_builder_fn = bool (*)(MeasureFlag& flag, const measure_flag_input& input);
bool BuildMeasureFlag(MeasureFlag& flag, const measure_flag_input& input);

// The value text of a measured length: |length| times the unit factor,
// rounded to nearest with the given decimals.
std::string FlagValueText(double length, double unit_factor, int decimals);

// The label: value and tolerance joined by the plus-minus sign.
std::u16string FlagLabel(std::string_view value, std::string_view tolerance);

}  // namespace dova::tools
