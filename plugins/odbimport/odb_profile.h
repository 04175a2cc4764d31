#pragma once

#include <filesystem>
#include <vector>

#include "odb_contour.h"
#include "odb_line_reader.h"

namespace dova::odb {

// Reads a step's profile (board outline) file: its OB and OS records become
// points and its OC records arcs, appended to outline in inches. A file
// that cannot be opened appends nothing; a record with a value beyond
// odb_max_length_in (or not finite) is passed over.
void read_profile(const std::filesystem::path& path, std::vector<contour_vertex>& outline);
void read_profile(odb_line_reader& lines, std::vector<contour_vertex>& outline);

}  // namespace dova::odb
