#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "odb_eda_data.h"
#include "odb_state.h"

namespace dova::odb {

// The host's pin numbers of a package's pins, in pin order. A pin named by
// a positive whole number keeps it; the others ("A1", "0", "PAD0") are
// numbered on from the package's largest such number, in pin order, so
// that every pin gets a sub-layer of its own.
std::vector<int32_t> odb_pin_numbers(const std::vector<odb_pin>& pins);

// Hands one outline of a package to the host, into the sub-layer slot 16
// gives for pin_number (-1 the body) under pin_name: each circle a flash of
// an aperture "Round", each rectangle one of an aperture "Rect" (apertures
// begun in the module's current sub-layer), each contour a region.
void emit_package_shape(odb_module_state& state, void* package, const std::vector<odb_outline_shape>& outline,
                        int32_t pin_number, const std::string& pin_name);

// Hands every package of the EDA data to the host with its body and pins,
// then the components placed with it as parts: top ones turned by 360
// minus their rotation, bottom ones by their rotation and mirrored unless
// marked "M". Components whose package is not in the table are left out.
// Without a current sub-layer (no layer was opened) nothing is handed on.
void emit_packages_and_parts(odb_module_state& state, const odb_reader& reader);

}  // namespace dova::odb
