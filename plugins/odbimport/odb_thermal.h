#pragma once

#include <cstdint>

#include "odb_state.h"
#include "odb_symbol.h"

namespace dova::odb {

// Thermal relief symbols: a dark circle, square or rectangle with clear
// spokes or corners cut out of it, defined as apertures directly from the
// name (its sizes times the symbol's scale; angles in degrees). Each
// returns the number of the last aperture it began, or -1 when it defined
// nothing. The kinds marked so add one to symbol_count.
int32_t emit_thermal_symbol(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);

int32_t emit_thermal_thr(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);
int32_t emit_thermal_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);
int32_t emit_thermal_s_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);
int32_t emit_thermal_s_tho(odb_module_state& state, const odb_symbol& symbol);
int32_t emit_thermal_sr_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);
int32_t emit_thermal_rc_ths(odb_module_state& state, const odb_symbol& symbol, int32_t& symbol_count);
int32_t emit_thermal_rc_tho(odb_module_state& state, const odb_symbol& symbol);

// The most spokes a thermal may ask for; a name asking for more defines
// nothing, so that no name can ask for millions of primitives.
inline constexpr int32_t thermal_max_spokes = 360;

}  // namespace dova::odb
