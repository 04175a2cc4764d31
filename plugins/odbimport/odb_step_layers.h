#pragma once

#include "odb_state.h"
#include "odb_unpack.h"

namespace dova::odb {

// The parts of a job read for its chosen step (reader.step_name) from the
// unpacked job (reader.job_folder, inside reader.temp_folder when that is
// set). Step, layer and file names are found regardless of case, and no
// path leaves the private folder.

// Reads every folder of the job's "symbols" folder that holds a features
// file into reader.user_symbols, in name order, under the folder's name,
// unpacking a "features.Z" that stands alone.
void read_user_symbols(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits = {});

// Reads the step's top ("comp_+_top") and bottom ("comp_+_bot") components
// files into reader.components, unpacking a ".Z" that stands alone.
void read_components(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits = {});

// Reads the features of every matrix layer into the host, in matrix order,
// unpacking a ".Z" that stands alone. A layer without a features file is
// made all the same and stays empty.
void read_layer_features(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits = {});

}  // namespace dova::odb
