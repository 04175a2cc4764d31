/*
 * Drives the import of one job from archive to host. read_odb_archive unpacks and calls
 * read_odb_job, which parses the matrix, lets a step be chosen, reads it and then sends repeats
 * and packages. The matrix has to come first because it fills the list of steps to choose from.
 * The reader carries what has been parsed from one stage to the next, while the state holds the
 * host callbacks and the current sub-layer.
 */
#include "odb_job.h"

#include <limits>

#include "fs/plain_file.h"
#include "odb_archive.h"
#include "odb_eda_data.h"
#include "odb_find.h"
#include "odb_flatten.h"
#include "odb_matrix.h"
#include "odb_packages.h"
#include "odb_profile.h"
#include "odb_step_layers.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// Without a temporary folder the job folder itself is the boundary that file lookups must stay
// inside.
fs::path private_folder(const odb_reader& reader) {
    return reader.temp_folder.empty() ? fs::path(reader.job_folder) : fs::path(reader.temp_folder);
}

// A file of the step, found regardless of case inside the private folder.
std::optional<fs::path> step_file(const odb_reader& reader, std::string_view name) {
    return odb_find_job_path(private_folder(reader), reader.job_folder, {"steps", reader.step_name, name});
}

void read_step(odb_module_state& state, odb_reader& reader, odb_step_entry& step, const odb_unpack_limits& limits) {
    advance_progress(state);
    // Both names are set before anything else is read, since step_file and the EDA path below are
    // built from reader.step_name.
    reader.step_name = state.odb_step_name = step.name;
    read_user_symbols(state, reader, limits);

    if (const auto file = step_file(reader, "profile")) {
        std::vector<contour_vertex> outline;
        read_profile(*file, outline);
        emit_profile(state, outline);
    }

    const fs::path root = private_folder(reader);
    const std::vector<std::string_view> eda = {"steps", reader.step_name, "eda", "data"};
    // Once the EDA data had to be unpacked, later unpacks show 7z's progress.
    if (!odb_find_job_path(root, reader.job_folder, eda)) reader.unpack_quiet = false;
    if (const auto file = odb_job_file(state, reader, root, reader.job_folder, eda, limits)) {
        advance_progress(state);
        odb_read_eda_data(*file, reader.eda_data);
    }

    read_components(state, reader, limits);
    read_layer_features(state, reader, limits);

    if (const auto header = step_file(reader, "stephdr")) {
        advance_progress(state);
        // The step refers into reader.steps, so what is stored in it here is still there when
        // emit_step_repeats runs.
        parse_step_header(*header, step);
    }
    if (state.host.close_step) {
        // The record is a local, so the pointer given to the host is valid only during the call.
        // The step is closed even when it has no header file.
        const reader_step_record record = make_step_record(reader.step_name, step);
        state.host.close_step(state.host_context, &record);
    }
}

// Goes through the whole step list, not just the chosen step. Progress advances once per step even
// when the host takes no repeats.
void emit_step_repeats(odb_module_state& state, const odb_reader& reader) {
    for (const odb_step_entry& step : reader.steps) {
        advance_progress(state);
        if (!state.host.repeat_step) continue;
        for (const odb_step_repeat& repeat : step.step_repeats) {
            const reader_repeat_record record = make_repeat_record(step, repeat);
            state.host.repeat_step(state.host_context, &record);
        }
    }
}

}  // namespace

std::optional<std::size_t> choose_odb_step(const odb_host_callbacks& host, const std::vector<odb_step_entry>& steps) {
    if (steps.empty()) return std::nullopt;
    if (steps.size() == 1 || !host.choose_step) return 0;
    std::string names;
    // Steps "pcb" and "panel" are offered as "pcb", CR LF, "panel", CR LF. An answer of 1 then
    // picks "panel", while 2 or -1 picks nothing.
    for (const odb_step_entry& step : steps) names += step.name + "\r\n";
    const int32_t chosen = host.choose_step(names.c_str());
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= steps.size()) return std::nullopt;
    return static_cast<std::size_t>(chosen);
}

void emit_profile(odb_module_state& state, const std::vector<contour_vertex>& outline) {
    if (outline.empty() || !state.host.open_layer) return;
    // The result is stored before it is tested, so a refused layer leaves the current sub-layer
    // null.
    state.odb_current_sublayer = state.host.open_layer(state.host_context, "Profile", 0);
    if (!state.odb_current_sublayer || !state.host.add_trace) return;
    std::vector<geo_point> points = flatten_odb_path(path_of_contour(outline));
    // The host takes the count as a 32-bit integer, so a longer trace is left out rather than sent
    // with a wrong count.
    if (points.empty() || points.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return;
    state.host.add_trace(state.odb_current_sublayer, -1, 0, 1, points.data(), static_cast<int32_t>(points.size()));
}

bool read_odb_job(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits) {
    state.odb_job_folder = reader.job_folder;
    // The state can outlive one job, and parse_matrix adds to this list, so drill layers of an
    // earlier job must go first.
    state.odb_drill_layers.clear();
    const fs::path root = private_folder(reader);
    state.odb_job_name = read_job_name(root, reader.job_folder, state.odb_job_name);

    if (const auto matrix = odb_find_job_path(root, reader.job_folder, {"matrix", "matrix"})) {
        advance_progress(state);
        parse_matrix(*matrix, reader.steps, reader.matrix_layers, state.odb_drill_layers);
    }

    const auto chosen = choose_odb_step(state.host, reader.steps);
    if (chosen) read_step(state, reader, reader.steps[*chosen], limits);
    // Repeats and packages are handed over even when no step was chosen; only the return value
    // tells the difference.
    emit_step_repeats(state, reader);
    emit_packages_and_parts(state, reader);
    return chosen.has_value();
}

bool read_odb_archive(odb_module_state& state, const fs::path& archive, const odb_unpack_limits& limits,
                      const fs::path& parent) {
    // The unpacker would wait forever on a pipe or device.
    if (!platform::is_plain_file(archive)) return false;
    odb_reader reader;
    const odb_unpacked_job job = unpack_odb_archive(state, reader, archive, limits, parent);
    if (!job.ok()) return false;
    return read_odb_job(state, reader, limits);
}

}  // namespace dova::odb
