#pragma once

#include <cstdint>
#include <string>

#include "common/geo_types.h"
#include "common/pad_change_request.h"

// The selected pads as the shape change's query describes them: the box
// of all of them and the first pad's width, height [in] and angle [deg].
struct pad_change_summary {
    geo_rect box{};
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
};

// Reads the summary from the block the query filled: the address of
// boardcore's list in its first 8 bytes; there the box (four doubles),
// then twelve doubles per pad whose third to fifth are width, height and
// angle. Nothing is read when the block or the address is null.
pad_change_summary ReadPadChangeSummary(const void* block);

// The pad shape change without a window: the shape, the fields' texts and
// which fields show, and the request the apply sends.
class pad_shape_change_edit {
public:
    // shape: 1 round, 2 rectangle, 3 oblong, anything else the oval (4).
    pad_shape_change_edit(int32_t shape, int32_t pad_count, const pad_change_summary& summary, double unit_factor);

    int32_t shape = pad_target_circle;
    bool merge = false;
    bool keep_width = false;
    bool keep_height = false;
    bool keep_angle = false;
    bool find_all = true;  // a hidden box, checked at open

    // The fields W, H (display unit) and R (degrees) as the dialog writes them.
    std::string width_text, height_text, angle_text;

    struct shown_fields {
        bool merge = false;
        bool keep_width = false, keep_height = false, keep_angle = false;
        bool height = false, angle = false;  // with their labels
        bool corner = false;                 // the rectangle's corner radius, with its label
    };
    shown_fields Shown() const;

    // Merge switched: the box's size and "0.0 " in the fields, or the first
    // pad's values back.
    void SetMerge(bool on);

    // The request from the typed values (width, height and corner in the
    // display unit, angle in degrees).
    pad_change_request Request(double width, double height, double angle, double corner) const;

    int32_t pad_count() const { return pad_count_; }

private:
    void ShowPad();
    std::string Length(double inches) const;

    int32_t pad_count_;
    pad_change_summary summary_;
    double factor_;
};
