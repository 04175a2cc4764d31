/*
 * Keeps the progress count shown to the host and builds the command line for unpacking.
 */
#include "odb_state.h"

namespace dova::odb {
namespace {

constexpr int32_t progress_step = 5;
constexpr int32_t progress_full = 100;

}  // namespace

odb_host_callbacks odb_callbacks_from_table(void* const* table) { return reader_callbacks_from_table(table); }

void advance_progress(odb_module_state& state) {
    state.odb_progress += progress_step;
    // From 95 the count goes to 100, and the next call makes 105, which wraps to 5.
    if (state.odb_progress > progress_full) state.odb_progress = progress_step;
    if (state.host.progress) state.host.progress(state.odb_progress);
}

std::vector<std::string> unpack_arguments(const odb_reader& reader, const std::string& source,
                                          const std::string& output_folder) {
    std::vector<std::string> args{"x", "-o" + output_folder};
    if (reader.unpack_quiet) args.push_back("-bd");
    // "-y" answers the unpacker's questions with yes, so it doesn't wait for input.
    args.insert(args.end(), {"-y", "--", source});
    return args;
}

}  // namespace dova::odb
