#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "geometry/shape.h"
#include "output/laser/stencil_job.h"

namespace dova::boardcore {

// The records of one contour in the three stencil job formats, and the
// laser program's block of one shape. The formats mirror x: machine x is
// the negated board x, in metres (LMD, single-precision floats), in
// millimetres with four decimals (STC) or in integers of 0.1 micrometre
// (TCM). Text lines end in "\r\n", written as such. Malformed contours are
// written as far as they go, with a trace line on standard output ("stc
// startline error", "stc linesin error", "stc linesin error 2").

// The LMD records of a layer: a code byte and two floats per point step
// (an arc end followed by its centre's two floats and the radius float, no
// code bytes). A move or line that lands within 1e-6 in of the last point
// written is left out, except the first move of every contour: without
// it a reader would join the contour to the one before into one cut.
class lmd_record_writer {
public:
    void append(const cut_path& contour, std::string& out);

private:
    geo_point last_{-1e10, -1e10};  // the last point written in this layer
};

// STC and TCM lines of one contour (nothing below 2 steps). STC writes the
// job's pending header line first, then clears it; TCM ends every line with
// the job's layer number.
void append_contour_stc(const cut_path& contour, stencil_job& job, std::string& out);
void append_contour_tcm(const cut_path& contour, const stencil_job& job, std::string& out);

// Every contour the order names (indices out of range are skipped), in
// that sequence, in the job's format. False when the stream refused a
// write.
bool write_contours_in_order(std::FILE* stream, std::span<const int32_t> order, const std::vector<cut_path>& contours,
                             stencil_job& job);

// The laser program's block of one shape in board inches, "%.06f":
// rectangles, centred rectangles and polygons (at least 3 points) as a
// move to the first point, lines to the others and back to the first;
// circles as one full counter-clockwise arc from their bottom; arc
// polygons element by element with "G03" or "G02" by their angles. Other
// shapes write nothing.
void append_laser_program_block(const shape_value& shape, std::string& out);

}  // namespace dova::boardcore
