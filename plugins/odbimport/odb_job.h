#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "odb_contour.h"
#include "odb_state.h"
#include "odb_step.h"
#include "odb_unpack.h"

namespace dova::odb {

// The step to read: the only one without asking, else the one the host's
// chooser (slot 28) picks from the NAMEs, each followed by CR LF. Without
// a chooser the first is read, as the host answers 0 when it has none.
// Empty when there is no step or the answer lies outside the list (-1
// when the user cancelled).
std::optional<std::size_t> choose_odb_step(const odb_host_callbacks& host, const std::vector<odb_step_entry>& steps);

// Hands the step's profile to the host as a layer "Profile" holding one
// trace, its arcs flattened; that layer becomes the current sub-layer. An
// empty profile makes no layer.
void emit_profile(odb_module_state& state, const std::vector<contour_vertex>& outline);

// Reads the unpacked job (reader.job_folder, inside reader.temp_folder
// when that is set) into the host: matrix, the chosen step's symbols,
// profile, EDA data, components and layers, then the step's close, the
// step-repeats and the packages and parts. True when a step was read;
// what was handed over before a failure stays with the host.
bool read_odb_job(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits = {});

// Unpacks archive into a private folder below parent (the user's temporary
// folder when empty), reads its job and removes the folder again. True
// when a step was read.
bool read_odb_archive(odb_module_state& state, const std::filesystem::path& archive,
                      const odb_unpack_limits& limits = {}, const std::filesystem::path& parent = {});

}  // namespace dova::odb
