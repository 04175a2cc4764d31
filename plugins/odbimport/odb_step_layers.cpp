/*
 * Walks the job folder for the chosen step and passes each file it finds to the matching reader.
 * User symbols, components and layer features are separate passes over the same reader record. The
 * symbols pass has to come before the features pass, which is handed the library it fills, and the
 * step name and matrix layers must be set beforehand.
 */
#include "odb_step_layers.h"

#include <filesystem>

#include "odb_archive.h"
#include "odb_features.h"
#include "odb_find.h"
#include "odb_text.h"

namespace dova::odb {
namespace {

namespace fs = std::filesystem;

// The folder that every path of the read must stay in.
fs::path private_folder(const odb_reader& reader) {
    // Without a temporary folder the job folder itself is the boundary.
    return reader.temp_folder.empty() ? fs::path(reader.job_folder) : fs::path(reader.temp_folder);
}

bool is_component_layer(const std::string& name) {
    const std::string upper = upper_copy(name);
    return upper == "COMP_+_TOP" || upper == "COMP_+_BOT";
}

}  // namespace

void read_user_symbols(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits) {
    const fs::path root = private_folder(reader);
    const fs::path job = reader.job_folder;
    const auto folder = odb_find_job_path(root, job, {"symbols"});
    if (!folder) return;
    for (const std::string& name : odb_list_folder(*folder)) {
        // A symbol's features may stand compressed alone, as a layer's do.
        const auto features = odb_job_file(state, reader, root, job, {"symbols", name, "features"}, limits);
        // A symbol whose features are missing or are not a regular file gets no library entry.
        if (!features || !fs::is_regular_file(*features)) continue;
        odb_user_symbol& symbol = reader.user_symbols.add(name);
        odb_read_user_symbol(symbol, name, *features);
    }
}

void read_components(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits) {
    const fs::path root = private_folder(reader);
    const fs::path job = reader.job_folder;
    const std::pair<int, const char*> sides[] = {{0, "comp_+_top"}, {1, "comp_+_bot"}};
    for (const auto& [side, folder] : sides) {
        const auto file = odb_job_file(state, reader, root, job, {"steps", reader.step_name, "layers", folder, "components"},
                                       limits);
        // A side without a components file is skipped, and the other is still read.
        if (file) odb_read_components(side, *file, reader.components);
    }
}

void read_layer_features(odb_module_state& state, odb_reader& reader, const odb_unpack_limits& limits) {
    const fs::path root = private_folder(reader);
    const fs::path job = reader.job_folder;
    for (const odb_matrix_layer& layer : reader.matrix_layers) {
        // Compared in upper case, so any spelling of the two component layers is kept out of this
        // pass.
        if (is_component_layer(layer.name)) continue;
        const auto file =
            odb_job_file(state, reader, root, job, {"steps", reader.step_name, "layers", layer.name, "features"}, limits);
        // A layer without a features file is still passed on, with an empty path, rather than
        // skipped.
        odb_read_layer_features(state, reader.user_symbols, layer.name, file.value_or(fs::path()));
    }
}

}  // namespace dova::odb
