#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "cad_budget.h"
#include "cad_transform.h"
#include "common/plugin_contract.h"
#include "dx_drawing.h"
#include "round_aperture_cache.h"

// One emission pass: the kept drawing's model-space entities turned into
// host callbacks, each on the host layer of its DXF layer, block inserts
// expanded in place through the transform stack. Every drawing callback
// gets -1 as the int the host ignores and polarity 1 (dark).
namespace dova::cad {

// Inserts nested deeper than this are skipped: a chain of many distinct
// blocks would otherwise exhaust the stack.
inline constexpr std::size_t max_insert_depth = 256;
// A pass stops after this many entities and block placements: a hostile
// array of inserts would run for hours.
inline constexpr uint64_t max_pass_entities = 20'000'000;

struct cad_pass {
    cad_pass(const reader_callbacks& h, dx_drawing& d, cad_transform_stack& s, round_aperture_cache& c,
             uint64_t entity_limit = max_pass_entities, uint64_t point_limit = max_pass_points)
        : host(h), drawing(d), stack(s), cache(c), limit(entity_limit), point_limit(point_limit), block_points(d) {}

    const reader_callbacks& host;
    dx_drawing& drawing;
    cad_transform_stack& stack;
    round_aperture_cache& cache;

    std::vector<const dx_ifaceBlock*> expanding;  // blocks being expanded, outermost first
    std::vector<dx_inherited> inherited;          // what each of their inserts hands down, alike
    uint64_t sent = 0;       // entities converted and block placements so far
    uint64_t limit;
    uint64_t points_sent = 0;  // points handed to the host so far
    uint64_t point_limit;
    bool stopped = false;    // a limit was reached: nothing more is sent
    bool depth_noted = false;
    block_point_counter block_points;
    std::unordered_set<const void*> oversized_noted;  // entities over their own limit, noted once each

    // Counts one entity or placement; false (and a trace line, once) when
    // the pass has reached its limit.
    bool charge();
    // Counts points about to be handed to the host; false (and the pass
    // stops with a trace line) when they would take it past its point limit.
    bool charge_points(uint64_t count);
    // Whether count more points would still fit, without counting them;
    // false stops the pass as charge_points does.
    bool points_fit(uint64_t count);
    // What the innermost insert being expanded hands down; null in model space.
    const dx_inherited* around() const { return inherited.empty() ? nullptr : &inherited.back(); }
};

// False when the pass stopped at its entity or point limit.
bool convert_model_space(cad_pass& pass);
void convert_block(cad_pass& pass, const dx_ifaceBlock& block, void* layer);
// layer: the host layer an enclosing insert passes down, or null.
void convert_entity(cad_pass& pass, void* layer, const dxf::dxf_entity& entity);

// The host layer of an entity: its own layer's when it names one other than
// "0", else the one passed down, else the layer of its name. Null: skip the
// entity.
void* entity_layer(cad_pass& pass, void* passed, const dxf::dxf_entity_common& entity);

}  // namespace dova::cad
