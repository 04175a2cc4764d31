/*
 * Defines the conversion switches, constant-initialised to off before any dynamic initialiser can
 * read them.
 */
#include "output/calc_switches.h"

namespace dova::boardcore {

std::atomic<bool> calc_flatten_arcs{false};
std::atomic<bool> calc_square_tracks{false};
std::atomic<bool> calc_read_as_regions{false};
std::atomic<bool> calc_skip_clear_objects{false};

}  // namespace dova::boardcore
