#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/ini_store.h"

// Layers take their colour from the group their name belongs to: each group
// has name patterns (section "PCB_COMP_ext_<group>", keys "<group>_1" ...,
// default the group name) and one colour ("LS_COLOR_TYPE", "LAY_<group>").
// Every pattern passed is read, so missing pattern keys are stored with their
// default on the first search.

// The colour of the first group with a matching pattern, else default_colour.
int32_t LayerColourByName(CIni& settings, std::string_view layer_name, int32_t default_colour);

// Stores the colour for the first matching group; writes no colour when no
// group matches.
void StoreLayerColourByName(CIni& settings, std::string_view layer_name, int32_t colour);

// A new layer keeps the colour it was given unless another layer already
// shows it; then it takes the first colour of a fixed palette no layer uses,
// so layers stay apart while the palette lasts. With every palette colour
// taken the given colour stands.
uint32_t DistinctLayerColour(uint32_t wanted, std::span<const uint32_t> in_use);
