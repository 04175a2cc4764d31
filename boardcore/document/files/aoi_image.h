#pragma once

#include <string>

namespace dova::boardcore {

class pcb_work;

// The optical-inspection image: the whole document's geometry for an
// inspection machine. Layout (little-endian): "AOIIMGF  1.0", the
// document's extents (four doubles, as pcb_work::get_extents counts them),
// the layer count, then per layer, hidden ones too, its name in a field of
// aoi_name_bytes (zero-padded; a longer name cut, with no zero byte) and the
// outline of all its items in the flat list form (no polarity).
inline constexpr char aoi_image_tag[] = "AOIIMGF  1.0";
inline constexpr size_t aoi_name_bytes = 120;

// The file's bytes; false when a write failed.
bool write_aoi_image(pcb_work& w, std::string& out);

}  // namespace dova::boardcore
