#pragma once

#include <cstdint>
#include <string>

#include "dialogs/pads/pad_tool_links.h"

// The line and pad cut and the path cut without a window: the two lengths
// kept in inches (so a unit switch never changes what they mean), shown
// in the display unit, checked, and the cut.

enum class cut_kind { line_pad, path };

// Defaults: 0.20 mm segments, 0.10 mm gaps [in].
inline constexpr double cut_default_length = 0.20 / 25.4;
inline constexpr double cut_default_gap = 0.10 / 25.4;

enum class cut_outcome {
    cut,          // segments made: redraw and undo items follow
    nothing_cut,  // boardcore made none
    bad_length,   // not above 0 or not finite: nothing is called
    bad_gap,
};

class cut_segments_edit {
public:
    cut_segments_edit(cut_kind kind, pad_tool_links links) : kind_(kind), links_(std::move(links)) {}

    // The settings section.
    const char* Section() const;
    double Length() const;  // [in]
    double Gap() const;
    // The field texts in the display unit.
    std::string LengthText() const;
    std::string GapText() const;

    // Lengths typed in the display unit. Only usable ones are kept (a
    // refused one would come back at the next opening) and cut with.
    cut_outcome Cut(double length, double gap);

private:
    double Stored(const char* key, double fallback) const;

    cut_kind kind_;
    pad_tool_links links_;
};
